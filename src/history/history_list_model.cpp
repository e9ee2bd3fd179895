/*
 * Serves a table view from a full list of row ids and a cache of pages that fills on demand. A
 * search replaces the ids and empties the cache; when the view then asks for a cell whose page is
 * not there, data() returns nothing, queues one read of that page, and dataChanged makes the view
 * ask again. The reads are coroutines that can outlast the model or the listing they began under,
 * so after each wait they check a guarded pointer, and the query or generation, before touching
 * any member.
 */
#include "history/history_list_model.h"

#include "history/history_store.h"

#include <QLocale>
#include <QMetaObject>

namespace vexlo {

HistoryListModel::HistoryListModel(HistoryStore *store, QObject *parent)
    : QAbstractTableModel(parent), m_store(store)
{
    connect(store, &HistoryStore::changed, this, [this] {
        // A QCoro task starts running at once and goes on when its handle is destroyed, so
        // dropping it here does not cancel the read.
        QCoro::Task<void> reading = refresh();
        Q_UNUSED(reading);
    });
}

int HistoryListModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so any valid parent gets none.
    return parent.isValid() ? 0 : int(m_ids.size());
}

int HistoryListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant HistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case titleColumn:
        return tr("Title");
    case dateColumn:
        return tr("Date");
    case sizeColumn:
        return tr("Size");
    case outcomeColumn:
        return tr("Outcome");
    }
    return {};
}

QString HistoryListModel::outcomeText(const HistoryEntry &entry)
{
    // A missing file takes precedence over the stored outcome, so a saved row whose file is gone
    // does not read as saved.
    if (entry.fileMissing)
        return tr("File missing");
    switch (entry.record.outcome) {
    case DownloadRecord::Outcome::saved:
        return tr("Saved");
    case DownloadRecord::Outcome::alreadyThere:
        return tr("Already there");
    case DownloadRecord::Outcome::failed:
        return tr("Failed");
    case DownloadRecord::Outcome::stopped:
        return tr("Stopped");
    }
    return {};
}

QString HistoryListModel::sizeText(qint64 bytes)
{
    // Zero or less counts as an unknown size and leaves the cell blank.
    return bytes > 0 ? QLocale().formattedDataSize(bytes) : QString();
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_ids.size())
        return {};
    const std::optional<HistoryEntry> entry = entryAt(index.row());
    if (!entry) {
        const int page = index.row() / pageSize;
        // The view asks for many cells and roles before a page arrives; the set lets just the
        // first of them start a read.
        if (!m_requestedPages.contains(page)) {
            m_requestedPages.insert(page);
            // Read after this call: the view is asking, not changing.
            auto *self = const_cast<HistoryListModel *>(this);
            // The model is the context object, so the queued call is dropped if the model is
            // destroyed first.
            QMetaObject::invokeMethod(self, [self, page] {
                QCoro::Task<void> reading = self->loadPage(page);
                Q_UNUSED(reading);
            }, Qt::QueuedConnection);
        }
        return {};
    }
    const DownloadRecord &record = entry->record;
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case titleColumn:
            return record.title.isEmpty() ? record.link : record.title;
        case dateColumn:
            return QLocale().toString(record.ended.toLocalTime(), QLocale::ShortFormat);
        case sizeColumn:
            return sizeText(entry->totalSize());
        case outcomeColumn:
            return outcomeText(*entry);
        }
    } else if (role == Qt::ToolTipRole) {
        if (index.column() == outcomeColumn && !record.reason.isEmpty())
            return record.reason;
        if (index.column() == titleColumn) {
            QStringList lines{record.link};
            if (!record.uploader.isEmpty())
                lines.prepend(record.uploader);
            return lines.join(u'\n');
        }
    } else if (role == Qt::TextAlignmentRole && index.column() == sizeColumn) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

std::optional<HistoryEntry> HistoryListModel::entryAt(int row) const
{
    if (row < 0 || row >= m_ids.size())
        return std::nullopt;
    // With 200 rows a page, row 450 is entry 50 of page 2.
    const auto page = m_pages.constFind(row / pageSize);
    if (page == m_pages.cend() || row % pageSize >= page->size())
        return std::nullopt;
    const HistoryEntry &entry = page->at(row % pageSize);
    // A row that was gone when its page was read is held as a blank entry with id 0; the mismatch
    // makes it count as not loaded.
    if (entry.id != m_ids.at(row))
        return std::nullopt;
    return entry;
}

void HistoryListModel::setQuery(const HistoryQuery &query)
{
    m_query = query;
    QCoro::Task<void> reading = refresh();
    Q_UNUSED(reading);
}

QCoro::Task<void> HistoryListModel::refresh()
{
    QPointer<HistoryListModel> self(this);
    if (!m_store)
        co_return;
    // Copied before the wait, since setQuery() may change m_query meanwhile; the copy is what the
    // result is compared with.
    const HistoryQuery query = m_query;
    // Asking for pageSize first rows makes them exactly page 0 of the cache.
    QCoro::Task<std::optional<HistoryResults>> searching = m_store->search(query, pageSize);
    const std::optional<HistoryResults> results = co_await std::move(searching);
    // A later search replaces this one.
    if (!self || !results || !(self->m_query == query))
        co_return;
    self->beginResetModel();
    self->m_ids = results->ids;
    self->m_pages.clear();
    self->m_requestedPages.clear();
    // Page reads still under way belong to the old ids; the new number makes loadPage() discard
    // them instead of caching them under the new rows.
    ++self->m_generation;
    if (!results->firstRows.isEmpty()) {
        self->m_pages.insert(0, results->firstRows);
        // Marked as requested too, so that data() does not read page 0 again for a blank row in
        // it.
        self->m_requestedPages.insert(0);
    }
    self->endResetModel();
    emit self->listed();
}

QCoro::Task<void> HistoryListModel::loadPage(int page)
{
    QPointer<HistoryListModel> self(this);
    if (!m_store)
        co_return;
    const quint64 generation = m_generation;
    // The last page can be shorter: of 450 ids, page 2 gets the 50 from row 400 on.
    const QList<qint64> ids = m_ids.mid(qsizetype(page) * pageSize, pageSize);
    QCoro::Task<QList<HistoryEntry>> reading = m_store->entries(ids);
    QList<HistoryEntry> entries = co_await std::move(reading);
    if (!self || self->m_generation != generation)
        co_return;
    // A row removed meanwhile keeps its place empty until the next listing.
    QList<HistoryEntry> placed;
    placed.reserve(ids.size());
    // The entries come in the order of the ids with some perhaps left out, so one forward pass
    // matches them. For ids 9, 8, 7 and entries 9, 7, the middle place stays blank and 7 keeps its
    // row.
    qsizetype next = 0;
    for (qint64 id : ids) {
        if (next < entries.size() && entries.at(next).id == id)
            placed << entries.at(next++);
        else
            placed << HistoryEntry{};
    }
    self->m_pages.insert(page, placed);
    const int first = page * pageSize;
    emit self->dataChanged(self->index(first, 0),
                           self->index(first + int(ids.size()) - 1, columnCount_ - 1));
    emit self->pageLoaded();
}

QCoro::Task<std::optional<HistoryEntry>> HistoryListModel::loadEntry(int row)
{
    QPointer<HistoryListModel> self(this);
    if (const auto known = entryAt(row))
        co_return known;
    if (row < 0 || row >= m_ids.size())
        co_return std::nullopt;
    QCoro::Task<void> reading = loadPage(row / pageSize);
    // The model may be destroyed during this wait, so entryAt() is reached through the guarded
    // pointer.
    co_await std::move(reading);
    if (!self)
        co_return std::nullopt;
    co_return self->entryAt(row);
}

} // namespace vexlo
