/*
 * Holds a playlist's entries and, beside them, one flag per row for whether it is chosen.
 * setEntries replaces everything inside a model reset; later changes go through setChosen or
 * chooseAll, which keep the flags and the running count in step and announce both dataChanged for
 * views and selectionChanged for summaries. The remaining methods read the flags to give
 * durations, entries or an item list for the download.
 */
#include "main_window/playlist_entries_model.h"

#include <QLocale>

#include <algorithm>

namespace vexlo {

PlaylistEntriesModel::PlaylistEntriesModel(QObject *parent) : QAbstractListModel(parent) {}

void PlaylistEntriesModel::setEntries(QList<PlaylistEntry> entries, int listed)
{
    beginResetModel();
    m_entries = std::move(entries);
    // Keeps m_listed from falling below the rows held, so the default of 0 means "not shortened":
    // 100 entries with 0 listed give 100, with 250 listed they give 250.
    m_listed = std::max(listed, int(m_entries.size()));
    // m_chosen must stay as long as m_entries, since the same row indexes both.
    m_chosen = QList<bool>(m_entries.size(), true);
    m_chosenCount = int(m_entries.size());
    endResetModel();
    emit selectionChanged();
}

int PlaylistEntriesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows hang from the invalid root index, and an entry has no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant PlaylistEntriesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const PlaylistEntry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        // The url stands in for a missing title, and the row's number for both: the third entry
        // with neither reads "3. Entry 3".
        QString title = entry.title.isEmpty() ? entry.url : entry.title;
        if (title.isEmpty())
            title = tr("Entry %1").arg(index.row() + 1);
        const QString number = QString::number(index.row() + 1) + QStringLiteral(". ");
        if (entry.duration)
            return number + title + QStringLiteral(" (")
                + media_details::durationText(*entry.duration) + u')';
        return number + title;
    }
    case Qt::ToolTipRole:
        return entry.url;
    case Qt::CheckStateRole:
        return m_chosen.at(index.row()) ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool PlaylistEntriesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_entries.size())
        return false;
    // Anything but Checked, a partial check included, counts as not chosen.
    setChosen(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags PlaylistEntriesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

void PlaylistEntriesModel::setChosen(int row, bool chosen)
{
    // A row already in the wanted state must stop here, or m_chosenCount would drift away from the
    // flags.
    if (row < 0 || row >= m_chosen.size() || m_chosen.at(row) == chosen)
        return;
    m_chosen[row] = chosen;
    m_chosenCount += chosen ? 1 : -1;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::CheckStateRole});
    emit selectionChanged();
}

void PlaylistEntriesModel::chooseAll(bool chosen)
{
    // With no rows the range below would end at row -1.
    if (m_entries.isEmpty())
        return;
    m_chosen.fill(chosen);
    m_chosenCount = chosen ? int(m_entries.size()) : 0;
    // One signal covers the whole range, where calling setChosen per row would send two for each
    // changed row.
    emit dataChanged(index(0), index(int(m_entries.size()) - 1), {Qt::CheckStateRole});
    emit selectionChanged();
}

double PlaylistEntriesModel::chosenDuration() const
{
    double total = 0;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_chosen.at(i))
            total += m_entries.at(i).duration.value_or(0);
    }
    return total;
}

QList<PlaylistEntry> PlaylistEntriesModel::chosenEntries() const
{
    QList<PlaylistEntry> chosen;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_chosen.at(i))
            chosen.append(m_entries.at(i));
    }
    return chosen;
}

QString PlaylistEntriesModel::shortenedNote() const
{
    if (!isShortened())
        return {};
    // Grouped as people read long counts.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return tr("Showing the first %1 of %2 entries")
        .arg(english.toString(qlonglong(m_entries.size())), english.toString(qlonglong(m_listed)));
}

QString PlaylistEntriesModel::chosenItemsText() const
{
    // The entries beyond those shown come with all of them.
    if (isShortened() && m_chosenCount == m_entries.size())
        return {};
    // Runs as ranges: "1-3,5" stays short for thousands of entries.
    QStringList items;
    const qsizetype size = m_entries.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (!m_chosen.at(i))
            continue;
        // With rows 0, 1, 2 and 4 chosen, the run from 0 ends at 2 and gives "1-3"; i then jumps
        // to 2, row 3 is skipped, and row 4 gives "5".
        qsizetype last = i;
        while (last + 1 < size && m_chosen.at(last + 1))
            ++last;
        items.append(last > i ? QStringLiteral("%1-%2").arg(i + 1).arg(last + 1)
                              : QString::number(i + 1));
        i = last;
    }
    // Nothing chosen also gives an empty text, so chosenCount is what tells that apart from the
    // whole playlist.
    return items.join(u',');
}

} // namespace vexlo
