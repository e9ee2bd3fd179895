#include "bulk/bulk_title_probes.h"

#include "bulk/bulk_download_table_model.h"
#include "engine/media_details.h"
#include "engine/media_details_fetcher.h"

namespace vexlo {

BulkTitleProbes::BulkTitleProbes(BulkDownloadTableModel *table, QObject *parent)
    : QObject(parent), m_table(table), m_fetcher(new MediaDetailsFetcher(this))
{
}

void BulkTitleProbes::enqueue(const QList<QUuid> &ids)
{
    for (const QUuid &id : ids) {
        if (!m_queued.contains(id) && !m_running.contains(id)) {
            m_queued.insert(id);
            m_waiting.push_back(id);
        }
    }
    startNext();
}

void BulkTitleProbes::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    if (paused) {
        // Stopped probes go back to the front, in the order they started.
        const QList<QUuid> stopped = m_running.keys();
        for (const QUuid &id : stopped) {
            m_fetcher->cancel(m_running.value(id));
            if (!m_queued.contains(id)) {
                m_queued.insert(id);
                m_waiting.push_front(id);
            }
        }
    }
    startNext();
}

void BulkTitleProbes::startNext()
{
    // A probe that fails at once (no yt-dlp) ends inside the loop below and
    // calls back here: the loop that is already running starts the next
    // one, so the stack stays flat however many links wait.
    if (m_starting)
        return;
    m_starting = true;
    while (m_enabled && !m_paused && m_table && m_running.size() < maxRunning && !m_waiting.empty()) {
        const QUuid id = m_waiting.front();
        m_waiting.pop_front();
        m_queued.remove(id);
        if (m_running.contains(id)) {
            // Its stopped probe has not ended yet: it starts once that has.
            m_queued.insert(id);
            m_waiting.push_back(id);
            break;
        }
        const BulkDownloadItem *entry = m_table->find(id);
        if (!entry || !entry->title.isEmpty())
            continue;
        m_running.insert(id, entry->ytDlpLink());
        QCoro::Task<void> running = probe(id, entry->ytDlpLink());
        Q_UNUSED(running);
    }
    m_starting = false;
    if (m_running.isEmpty() && m_waiting.empty())
        emit idle();
}

QCoro::Task<void> BulkTitleProbes::probe(QUuid id, QString url)
{
    const QPointer<BulkTitleProbes> self(this);
    const DownloadRequest connection =
        DownloadRequest::of(url, m_options ? m_options() : DownloadOptions{});
    QCoro::Task<MediaDetailsOutcome> fetching = m_fetcher->fetchMediaDetails(url, connection);
    const MediaDetailsOutcome outcome = co_await std::move(fetching);
    if (!self)
        co_return;
    self->m_running.remove(id);
    if (outcome.details && self->m_table) {
        const QString title = media_details::oneLine(outcome.details->title);
        const BulkDownloadItem *entry = self->m_table->find(id);
        if (!title.isEmpty() && entry && entry->title.isEmpty() && entry->ytDlpLink() == url) {
            self->m_table->setTitle(id, title);
            emit self->titleFound(id);
        }
    }
    self->startNext();
}

} // namespace vexlo
