/*
 * Turns filter choices and row numbers into queries and store calls, and asks before anything that
 * destroys data. Each change of text or filter rebuilds the whole query and hands it to the list
 * model. Row numbers are resolved to ids or entries at once, because rows may move before an
 * answer or a worker finishes. Answers and coroutines come back later, so they hold guarded
 * pointers and check them before touching an object.
 */
#include "history/history_view_model.h"

#include "history/history_list_model.h"
#include "storage/debug_logger.h"

#include <QCoroFuture>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <array>

namespace vexlo {

namespace {

using Outcome = DownloadRecord::Outcome;
// The position is the filter index the view passes in, so the order must match
// outcomeFilterNames(): index 3 is "Failed" and selects Outcome::failed. The empty first value
// sets no condition on the outcome.
const std::array<std::optional<Outcome>, 5> outcomeFilters{
    std::nullopt, Outcome::saved, Outcome::alreadyThere, Outcome::failed, Outcome::stopped};
// Days back from now; 0: any date.
const std::array<int, 5> dateFilterDays{0, 1, 7, 30, 365};

} // namespace

HistoryViewModel::HistoryViewModel(HistoryStore *store, QObject *parent)
    : QObject(parent), m_store(store), m_rows(new HistoryListModel(store, this))
{
    connect(store, &HistoryStore::problemChanged, this, &HistoryViewModel::problemChanged);
    applyQuery();
}

QStringList HistoryViewModel::outcomeFilterNames()
{
    return {tr("All Outcomes"), tr("Saved"), tr("Already There"), tr("Failed"), tr("Stopped")};
}

// Runs parallel to dateFilterDays: index 2, "Last 7 Days", picks 7 there, and index 4 picks 365.
QStringList HistoryViewModel::dateFilterNames()
{
    return {tr("Any Date"), tr("Today"), tr("Last 7 Days"), tr("Last 30 Days"), tr("Last 12 Months")};
}

void HistoryViewModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
    applyQuery();
}

// The index is clamped because at() throws outside the array. A combo box with nothing chosen
// reports -1, which becomes 0, the unfiltered entry.
void HistoryViewModel::setOutcomeFilter(int index)
{
    m_outcomeFilter = qBound(0, index, int(outcomeFilters.size()) - 1);
    applyQuery();
}

void HistoryViewModel::setDateFilter(int index)
{
    m_dateFilter = qBound(0, index, int(dateFilterDays.size()) - 1);
    applyQuery();
}

// The current day counts as one of the days, hence 1 - days. On 10 June, 7 gives 4 June and 1
// gives 10 June itself. The start is taken in local time and then converted to UTC; for "Any Date"
// no start is set.
void HistoryViewModel::applyQuery()
{
    HistoryQuery query;
    query.text = m_searchText;
    query.outcome = outcomeFilters.at(size_t(m_outcomeFilter));
    if (const int days = dateFilterDays.at(size_t(m_dateFilter)); days > 0) {
        // "Today" starts at local midnight; the others count whole days back.
        const QDate first = QDate::currentDate().addDays(1 - days);
        query.since = first.startOfDay().toUTC();
    }
    m_rows->setQuery(query);
}

QString HistoryViewModel::problem() const
{
    return m_store ? m_store->problem() : QString();
}

// Rows without an id (0) are skipped. The task is dropped on purpose: it has already started and
// runs on without its handle.
void HistoryViewModel::removeFromHistory(const QList<int> &rows)
{
    QList<qint64> ids;
    for (int row : rows) {
        if (const qint64 id = m_rows->idAt(row))
            ids << id;
    }
    if (m_store && !ids.isEmpty()) {
        QCoro::Task<void> removing = m_store->remove(ids);
        Q_UNUSED(removing);
    }
}

// Deletes the files of one row after a confirmation and leaves the row itself alone. The file list
// is copied first, so the answer applies to the files asked about even if the rows change
// meanwhile.
void HistoryViewModel::deleteFile(int row)
{
    const std::optional<HistoryEntry> entry = m_rows->entryAt(row);
    if (!entry || entry->record.files.isEmpty() || !m_prompts)
        return;
    const QStringList files = entry->record.files;
    QPointer<HistoryViewModel> self(this);
    m_prompts->confirm(
        tr("Delete the file?"),
        tr("%1 is deleted from the disk. The row stays in the history.").arg(files.first()),
        tr("Delete File"), [self, files] {
            if (!self)
                return;
            // Removing a large file can take a moment on some file systems.
            QFuture<bool> removing = QtConcurrent::run([files] {
                bool all = true;
                // The removal stands before "&& all" so that one failure does not stop the rest
                // from being tried. A file that is already gone counts as removed: with one locked
                // and one missing file the result is false, because of the locked one alone.
                for (const QString &file : files)
                    all = (QFile::remove(file) || !QFile::exists(file)) && all;
                return all;
            });
            QCoro::Task<void> telling = self->takeDeletion(removing, files.first());
            Q_UNUSED(telling);
        });
}

// The arguments are taken by value, since the caller returns at the first wait and references
// would dangle. The view model may be destroyed during that wait, so afterwards members are
// reached only through the checked pointer; the outcome is logged either way.
QCoro::Task<void> HistoryViewModel::takeDeletion(QFuture<bool> removal, QString shown)
{
    QPointer<HistoryViewModel> self(this);
    const bool removed = co_await removal;
    DebugLogger::shared().log(removed ? QStringLiteral("Deleted the file of a history row.")
                                      : QStringLiteral("Could not delete the file of a history row."),
                              QStringLiteral("History"));
    if (!self)
        co_return;
    emit self->fileDeleted(shown, removed);
    QCoro::Task<void> reading = self->m_rows->refresh();
    co_await std::move(reading);
}

void HistoryViewModel::downloadAgain(int row, bool withCurrentOptions)
{
    const std::optional<HistoryEntry> entry = m_rows->entryAt(row);
    if (!entry || entry->record.link.isEmpty())
        return;
    emit downloadAgainRequested(entry->record.link, entry->record.options, withCurrentOptions);
}

// The callback holds the store rather than this object, so a confirmed clearing still runs if the
// view model is gone by then.
void HistoryViewModel::clearHistory()
{
    if (!m_prompts || !m_store)
        return;
    QPointer<HistoryStore> store(m_store);
    m_prompts->confirm(tr("Clear the history?"),
                       tr("Every row is removed from the history. The downloaded files stay where "
                          "they are."),
                       tr("Clear History"), [store] {
                           if (store) {
                               QCoro::Task<void> clearing = store->clear();
                               Q_UNUSED(clearing);
                           }
                       });
}

HistoryStore::Retention HistoryViewModel::retention() const
{
    return m_store ? m_store->retention() : HistoryStore::Retention{};
}

// Only a change to 0 is asked about: 30 to 0 asks, while 0 to 30 or 0 to 0 goes straight to the
// store. retentionChanged follows only once the store has been given the value, so after a refusal
// there is no signal and the old retention stands.
void HistoryViewModel::setRetention(HistoryStore::Retention retention)
{
    if (!m_store)
        return;
    if (retention.days != 0 || !m_prompts || retention == m_store->retention()) {
        m_store->setRetention(retention);
        emit retentionChanged();
        return;
    }
    // Keeping nothing removes every row: asked like Clear History.
    QPointer<HistoryViewModel> self(this);
    m_prompts->confirm(tr("Stop keeping a history?"),
                       tr("Every row is removed from the history and new downloads are not added. "
                          "The downloaded files stay where they are."),
                       tr("Stop Keeping History"), [self, retention] {
                           if (self && self->m_store) {
                               self->m_store->setRetention(retention);
                               emit self->retentionChanged();
                           }
                       });
}

} // namespace vexlo
