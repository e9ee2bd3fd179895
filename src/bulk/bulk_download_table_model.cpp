/*
 * Holds the bulk queue and tells views and other listeners what changed in it. Changes inside an
 * entry look up its row by id, note the id for takeChanged() and emit signals for just the cells
 * concerned. Changes of which entries there are, or of their order, give the table a new shape and
 * forget the noted ids, as the whole queue has to be taken again then. The id lookup and the
 * counts per status are kept beside the list and must be updated with it, before listeners are
 * told.
 */
#include "bulk/bulk_download_table_model.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>

namespace vexlo {

namespace {

// Shared by all tables and atomic, so two tables never get the same number, even when made on
// different threads. The first is 1; 0 is never given out.
quint64 freshShape()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

} // namespace

BulkDownloadTableModel::BulkDownloadTableModel(QObject *parent)
    : QAbstractTableModel(parent), m_shape(freshShape())
{
}

// Compare shape() with the last one seen before relying on this: after a new shape, earlier
// changes are no longer listed and items() has to be taken whole. The answer holds copies as they
// are now, so an entry changed five times appears once.
QList<BulkDownloadItem> BulkDownloadTableModel::takeChanged()
{
    QList<BulkDownloadItem> changed;
    changed.reserve(m_changed.size());
    for (const QUuid &id : std::as_const(m_changed)) {
        if (const BulkDownloadItem *item = find(id))
            changed.append(*item);
    }
    m_changed.clear();
    return changed;
}

void BulkDownloadTableModel::reshaped()
{
    m_shape = freshShape();
    m_changed.clear();
}

// The pointer goes into the list itself and holds only until the queue next changes; do not keep
// it.
const BulkDownloadItem *BulkDownloadTableModel::find(const QUuid &id) const
{
    const qsizetype position = positionOf(id);
    return position < 0 ? nullptr : &m_items.at(position);
}

void BulkDownloadTableModel::setItems(QList<BulkDownloadItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    // The lookup, counts and shape have to be right before endResetModel(), since views read the
    // model again from there.
    reindex();
    reshaped();
    endResetModel();
    emit itemsChanged();
}

void BulkDownloadTableModel::append(const QList<BulkDownloadItem> &items)
{
    // beginInsertRows() needs at least one row: its last row may not lie before its first.
    if (items.isEmpty())
        return;
    // Taken before the list grows: three entries added to five are rows 5 to 7.
    const int first = int(m_items.size());
    beginInsertRows({}, first, first + int(items.size()) - 1);
    m_items.append(items);
    // Earlier rows keep their positions, so only the new ones are indexed and counted; no full
    // reindex() is needed.
    for (qsizetype i = first; i < m_items.size(); ++i) {
        m_positions.insert(m_items.at(i).id, i);
        ++m_statusCounts[int(m_items.at(i).status)];
    }
    reshaped();
    endInsertRows();
    emit itemsChanged();
}

bool BulkDownloadTableModel::setStatus(const QUuid &id, DownloadStatus status, double progress)
{
    const qsizetype row = positionOf(id);
    if (row < 0)
        return false;
    BulkDownloadItem &item = m_items[row];
    // With the same status only the progress can differ, so this becomes a progress tick: one cell
    // is repainted, and neither statusChanged nor itemsChanged is sent.
    if (item.status == status)
        return setProgress(id, progress);
    // Has to run before item.status is overwritten, as the old status names the count to lower.
    --m_statusCounts[int(item.status)];
    ++m_statusCounts[int(status)];
    item.status = status;
    item.progress = progress;
    m_changed.insert(id);
    emit dataChanged(index(int(row), 0), index(int(row), columnCount_ - 1));
    emit statusChanged(id);
    emit itemsChanged();
    return true;
}

bool BulkDownloadTableModel::setProgress(const QUuid &id, double progress)
{
    const qsizetype row = positionOf(id);
    if (row < 0)
        return false;
    // Still true: the answer says that the entry exists, not that something changed. The other
    // setters answer the same way.
    if (m_items.at(row).progress == progress)
        return true;
    m_items[row].progress = progress;
    m_changed.insert(id);
    progressCellChanged(row);
    return true;
}

bool BulkDownloadTableModel::setTitle(const QUuid &id, const QString &title)
{
    const qsizetype row = positionOf(id);
    if (row < 0)
        return false;
    if (m_items.at(row).title != title) {
        m_items[row].title = title;
        m_changed.insert(id);
        rowChanged(row);
    }
    return true;
}

bool BulkDownloadTableModel::setDetail(const QUuid &id, const QString &detail)
{
    const qsizetype row = positionOf(id);
    if (row < 0)
        return false;
    if (m_items.at(row).detail == detail)
        return true;
    m_items[row].detail = detail;
    m_changed.insert(id);
    // The whole row, not only the details cell: data() gives the detail as the tooltip of every
    // cell in the row.
    rowChanged(row);
    return true;
}

bool BulkDownloadTableModel::setKeptIn(const QUuid &id, const QString &folder, const QString &name)
{
    const qsizetype row = positionOf(id);
    if (row < 0)
        return false;
    if (m_items.at(row).keptIn == folder && m_items.at(row).keptName == name)
        return true;
    m_items[row].keptIn = folder;
    m_items[row].keptName = name;
    m_changed.insert(id);
    // No cell shows the folder or its name, so there is no dataChanged; listeners to the queue
    // still hear of it.
    emit itemsChanged();
    return true;
}

// Each position counts in the queue as it stands after the entries before it went in, so they must
// come in ascending order to land where they were. With A C E left of A B C D E, (1, B) gives A B
// C E and (3, D) then gives A B C D E; the other way round, D would end up last. The work is done
// on a copy, and setItems() then shows it as one reset.
void BulkDownloadTableModel::insertAt(const QList<QPair<qsizetype, BulkDownloadItem>> &entries)
{
    QList<BulkDownloadItem> items = m_items;
    bool any = false;
    for (const auto &[position, item] : entries) {
        if (m_positions.contains(item.id))
            continue;
        items.insert(std::clamp<qsizetype>(position, 0, items.size()), item);
        any = true;
    }
    if (any)
        setItems(std::move(items));
}

// The answer lists every entry that matched, also those that already had this status and progress;
// these are not noted as changed and send no statusChanged. `matches` is called in the middle of
// the loop and must not change the table.
QList<QUuid> BulkDownloadTableModel::setStatusWhere(
    const std::function<bool(const BulkDownloadItem &)> &matches, DownloadStatus status,
    double progress)
{
    QList<QUuid> changed;
    QList<QUuid> statusChangedIds;
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        BulkDownloadItem &item = m_items[row];
        if (!matches(item))
            continue;
        changed.append(item.id);
        if (item.status == status && item.progress == progress)
            continue;
        statusChangedIds.append(item.id);
        m_changed.insert(item.id);
        // Where only the progress differs, the two lines cancel out and the count stays.
        --m_statusCounts[int(item.status)];
        ++m_statusCounts[int(status)];
        item.status = status;
        item.progress = progress;
        if (first < 0)
            first = row;
        last = row;
    }
    if (first >= 0) {
        // One range for all: changes in rows 2, 5 and 9 repaint rows 2 to 9. Signals wait until
        // the loop is over, so listeners see the finished change and cannot alter the list while
        // it is being walked.
        emit dataChanged(index(int(first), 0), index(int(last), columnCount_ - 1));
        for (const QUuid &id : std::as_const(statusChangedIds))
            emit statusChanged(id);
        emit itemsChanged();
    }
    return changed;
}

void BulkDownloadTableModel::remove(const QSet<QUuid> &ids)
{
    if (ids.isEmpty())
        return;
    // Ids that are not queued are passed over; when none is, views are spared a reset and the
    // shape stays.
    bool any = false;
    for (const QUuid &id : ids)
        any = any || m_positions.contains(id);
    if (!any)
        return;
    beginResetModel();
    m_items.removeIf([&ids](const BulkDownloadItem &item) { return ids.contains(item.id); });
    reindex();
    reshaped();
    endResetModel();
    emit itemsChanged();
}

void BulkDownloadTableModel::clear()
{
    setItems({});
}

// Rebuilds both the lookup and the counts from m_items. Needed after any change that moves or
// drops rows, because the stored positions would then point at other entries.
void BulkDownloadTableModel::reindex()
{
    m_positions.clear();
    m_positions.reserve(m_items.size());
    // One slot for each status, indexed by its enum value; a new status needs a larger array.
    std::fill(std::begin(m_statusCounts), std::end(m_statusCounts), 0);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        m_positions.insert(m_items.at(i).id, i);
        ++m_statusCounts[int(m_items.at(i).status)];
    }
}

void BulkDownloadTableModel::rowChanged(qsizetype row)
{
    emit dataChanged(index(int(row), 0), index(int(row), columnCount_ - 1));
    emit itemsChanged();
}

// Sends progressChanged instead of itemsChanged, so frequent ticks do not set off work meant for
// changes of the queue. The roles are named so that views can skip the rest.
void BulkDownloadTableModel::progressCellChanged(qsizetype row)
{
    const QModelIndex cell = index(int(row), progressColumn);
    emit dataChanged(cell, cell, {Qt::DisplayRole, progressRole});
    emit progressChanged(m_items.at(row).id);
}

// The stored queue keeps the statuses in English; the table says them in
// the user's language.
QString BulkDownloadTableModel::shownStatus(DownloadStatus status)
{
    switch (status) {
    case DownloadStatus::pending:
        return tr("Pending");
    case DownloadStatus::downloading:
        return tr("Downloading");
    case DownloadStatus::completed:
        return tr("Completed");
    case DownloadStatus::failed:
        return tr("Failed");
    case DownloadStatus::cancelled:
        return tr("Cancelled");
    case DownloadStatus::paused:
        return tr("Paused");
    }
    return {};
}

// The stored value stays in English; only these three words are translated. Others, such as
// "1080p", are shown as they are.
QString BulkDownloadTableModel::shownQuality(const QString &value)
{
    if (value == QLatin1String("Best"))
        return tr("Best");
    if (value == QLatin1String("Highest Available"))
        return tr("Highest Available");
    if (value == QLatin1String("Lowest Available"))
        return tr("Lowest Available");
    return value;
}

QString BulkDownloadTableModel::columnTitle(int column)
{
    switch (column) {
    case urlColumn:
        return tr("URL");
    case titleColumn:
        return tr("Title");
    case formatColumn:
        return tr("Format");
    case qualityColumn:
        return tr("Quality");
    case statusColumn:
        return tr("Status");
    case progressColumn:
        return tr("Progress");
    case detailColumn:
        return tr("Details");
    default:
        return {};
    }
}

QString BulkDownloadTableModel::progressText(double progress)
{
    // Truncated, not rounded, so 99.9 reads 99% and 100% appears only when it is reached. Infinity
    // and NaN become 0 first, as converting them to an integer is undefined.
    const double whole = std::isfinite(progress) ? std::trunc(progress) : 0;
    return QString::number(qint64(whole)) + QLatin1Char('%');
}

int BulkDownloadTableModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so any valid parent has no rows; columnCount() does the
    // same.
    return parent.isValid() ? 0 : int(m_items.size());
}

int BulkDownloadTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columnCount_);
}

QVariant BulkDownloadTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const BulkDownloadItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::ToolTipRole:
        // The whole reason, whichever cell of a row that has one.
        if (!item.detail.isEmpty())
            return item.detail;
        // A row without a detail shows the cell's own text as its tooltip, which helps where the
        // column is too narrow for it.
        [[fallthrough]];
    case Qt::DisplayRole:
        switch (index.column()) {
        case urlColumn:
            return item.url;
        case titleColumn:
            return item.title;
        case formatColumn:
            return item.format;
        case qualityColumn:
            return shownQuality(item.shownQuality());
        case statusColumn:
            return shownStatus(item.status);
        case progressColumn:
            return progressText(item.progress);
        case detailColumn:
            return item.detail;
        }
        return {};
    case idRole:
        return item.id;
    case statusRole:
        return int(item.status);
    // The plain number with its fraction, unlike the text of the progress column.
    case progressRole:
        return item.progress;
    default:
        return {};
    }
}

QVariant BulkDownloadTableModel::headerData(int section, Qt::Orientation orientation,
                                            int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columnTitle(section);
    return {};
}

} // namespace vexlo
