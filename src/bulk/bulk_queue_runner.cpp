#include "bulk/bulk_queue_runner.h"

#include "bulk/bulk_download_table_model.h"
#include "engine/ytdlp_manager.h"
#include "platform/error.h"
#include "storage/debug_logger.h"

namespace vexlo {

namespace {

void logBulk(const QString &message)
{
    DebugLogger::shared().log(message, QStringLiteral("BulkDownload"));
}

} // namespace

BulkQueueRunner::BulkQueueRunner(BulkDownloadTableModel *queue, QObject *parent)
    : QObject(parent), m_queue(queue), m_engine(new YtdlpManager(this))
{
}

BulkQueueRunner::~BulkQueueRunner() = default;

QUuid BulkQueueRunner::currentId() const
{
    return m_run ? m_run->current : QUuid();
}

QCoro::Task<BulkQueueRunner::Outcome> BulkQueueRunner::run(QList<QUuid> order,
                                                            RequestTemplate request)
{
    QPointer<BulkQueueRunner> self(this);
    auto run = std::make_shared<Run>();
    m_run = run;

    for (const QUuid &id : order) {
        BulkDownloadTableModel *queue = self ? self->m_queue.data() : nullptr;
        if (!queue)
            break;
        const BulkDownloadItem *entry = queue->find(id);
        if (!entry || entry->status == DownloadStatus::completed || run->skipped.contains(id))
            continue;
        if (run->stopped) {
            queue->setStatus(id, DownloadStatus::cancelled, 0);
            break;
        }
        queue->setStatus(id, DownloadStatus::downloading, entry->progress);
        run->current = id;
        co_await self->downloadItem(id, run, request());
        run->current = QUuid();
    }

    if (self && self->m_run == run)
        self->m_run.reset();
    co_return run->outcome;
}

QCoro::Task<void> BulkQueueRunner::downloadItem(QUuid id, std::shared_ptr<Run> run,
                                               DownloadRequest request)
{
    QPointer<BulkQueueRunner> self(this);
    QPointer<YtdlpManager> engine(m_engine);
    const BulkDownloadItem entry = *m_queue->find(id);
    request.url = entry.url;
    request.format = entry.format;
    request.videoQuality = entry.videoQuality;
    request.audioQuality = entry.audioQuality;
    request.downloadPlaylists = false;

    // A stopped entry keeps its Cancelled and 0%, whatever arrives late.
    const auto isLive = [self, id] {
        const BulkDownloadItem *now = self && self->m_queue ? self->m_queue->find(id) : nullptr;
        return now && now->status == DownloadStatus::downloading;
    };
    ProgressHandler onProgress = [self, id, isLive](double value) {
        if (isLive())
            self->m_queue->setProgress(id, value);
    };
    const QString prefix = QStringLiteral("Bulk item ") + entry.idText() + QStringLiteral(": ");
    LogHandler onLog = [prefix](const QString &line) { logBulk(prefix + line); };

    std::optional<Error> failure;
    try {
        co_await engine->downloadVideo(request, onProgress, onLog);
    } catch (const Error &error) {
        failure = error;
    } catch (const std::exception &error) {
        failure = Error(ErrorDomain::Application, -1, QString::fromUtf8(error.what()));
    }
    if (!self || !self->m_queue)
        co_return;

    BulkDownloadTableModel *queue = self->m_queue;
    const BulkDownloadItem *now = queue->find(id);
    const bool stoppedByUser = now && now->status == DownloadStatus::cancelled;
    if (!failure) {
        queue->setStatus(id, DownloadStatus::completed, 100);
        ++run->outcome.completed;
        logBulk(QStringLiteral("Bulk item completed: ") + entry.url);
    } else if (stoppedByUser || (!now && run->stopped)) {
        // The user ended it: Cancelled stays, and it is no failure.
    } else if (isError(*failure, YtdlpError::downloadStopped)) {
        // Ended from outside (the quit, a signal), not by its own failure.
        logBulk(QStringLiteral("Bulk item stopped: ") + entry.url);
        queue->setStatus(id, DownloadStatus::cancelled, 0);
    } else {
        logBulk(QStringLiteral("Bulk item failed: ") + entry.url + QStringLiteral(": ")
                + failure->description());
        queue->setStatus(id, DownloadStatus::failed, 0);
        ++run->outcome.failed;
    }
    emit self->outcomeRecorded();
}

void BulkQueueRunner::stopAll()
{
    if (m_run)
        m_run->stopped = true;
    m_engine->cancelActiveDownloads();
}

void BulkQueueRunner::skipEntries(const QSet<QUuid> &ids)
{
    if (!m_run)
        return;
    m_run->skipped.unite(ids);
}

} // namespace vexlo
