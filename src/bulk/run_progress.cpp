/*
 * Follows the table's signals to keep a count of ended entries and the shares of those
 * downloading. start() fixes which entries belong to the run, entryChanged() moves one entry
 * between states, and a model reset rebuilds both totals from the table.
 */
#include "bulk/run_progress.h"

#include "bulk/bulk_download_table_model.h"

namespace vexlo {

RunProgress::RunProgress(const BulkDownloadTableModel *table, QObject *parent)
    : QObject(parent), m_table(table)
{
    connect(table, &BulkDownloadTableModel::statusChanged, this, &RunProgress::entryChanged);
    connect(table, &BulkDownloadTableModel::progressChanged, this, &RunProgress::entryChanged);
    // Deletes, clears and undos reshape the table: rare, so counted afresh.
    connect(table, &QAbstractItemModel::modelReset, this, &RunProgress::recount);
}

void RunProgress::start(const QList<QUuid> &order)
{
    m_states.clear();
    m_states.reserve(order.size());
    for (const QUuid &id : order)
        m_states.insert(id, State::waiting);
    recount();
}

double RunProgress::fraction() const
{
    if (m_states.isEmpty())
        return 0;
    // With four entries, one ended and one at 50 percent, this gives (1 + 0.5) / 4 = 0.375.
    double done = m_ended;
    for (const double share : m_running)
        done += share;
    return done / double(m_states.size());
}

RunProgress::State RunProgress::stateOf(const QUuid &id) const
{
    const BulkDownloadItem *item = m_table ? m_table->find(id) : nullptr;
    // An entry that left the queue counts as ended, as does each one once the table is gone, so
    // the fraction can still reach 1.
    if (!item)
        return State::ended;
    switch (item->status) {
    case DownloadStatus::completed:
    case DownloadStatus::failed:
    case DownloadStatus::cancelled:
    case DownloadStatus::paused:
        return State::ended;
    case DownloadStatus::downloading:
        return State::downloading;
    case DownloadStatus::pending:
        break;
    }
    return State::waiting;
}

void RunProgress::entryChanged(const QUuid &id)
{
    const auto found = m_states.find(id);
    // The table also reports entries outside this run; they must not change its totals.
    if (found == m_states.end())
        return;
    const State now = stateOf(id);
    // The old state leaves the count before the new one enters, so a repeated signal for an ended
    // entry changes nothing.
    if (*found == State::ended)
        --m_ended;
    if (now == State::ended)
        ++m_ended;
    *found = now;
    // stateOf() answers downloading only for an entry it found, so find() is not null here. A
    // progress of 45 is stored as 0.45.
    if (now == State::downloading)
        m_running.insert(id, qBound(0.0, m_table->find(id)->progress / 100, 1.0));
    else
        m_running.remove(id);
}

void RunProgress::recount()
{
    m_ended = 0;
    m_running.clear();
    for (auto it = m_states.begin(); it != m_states.end(); ++it) {
        // Reset first, because entryChanged() would otherwise subtract an entry already marked
        // ended from a count that has just been zeroed.
        it.value() = State::waiting;
        entryChanged(it.key());
    }
}

} // namespace vexlo
