#include "bulk/bulk_queue_runner.h"

#include "bulk/bulk_download_table_model.h"
#include "engine/download_failure.h"
#include "engine/ytdlp_manager.h"
#include "platform/error.h"
#include "storage/debug_logger.h"

namespace vexlo {

namespace {

void logBulk(const QString &message)
{
    DebugLogger::shared().log(message, QStringLiteral("BulkDownload"));
}

bool isRateLimited(const Error &error)
{
    const std::optional<DownloadFailure> failure = downloadFailureOf(error);
    return failure && failure->kind == DownloadFailureKind::rateLimited;
}

} // namespace

BulkQueueRunner::BulkQueueRunner(BulkDownloadTableModel *queue, QObject *parent)
    : QObject(parent), m_queue(queue), m_engine(new YtdlpManager(this)),
      m_wait(new QueueWait(this))
{
}

BulkQueueRunner::~BulkQueueRunner() = default;

QUuid BulkQueueRunner::currentId() const
{
    return m_run ? m_run->current : QUuid();
}

const BulkDownloadItem *BulkQueueRunner::startable(const QUuid &id, const Run &run) const
{
    const BulkDownloadItem *entry = m_queue ? m_queue->find(id) : nullptr;
    if (!entry || entry->status == DownloadStatus::completed || run.skipped.contains(id))
        return nullptr;
    return entry;
}

QCoro::Task<BulkQueueRunner::Outcome> BulkQueueRunner::run(QList<QUuid> order,
                                                            RequestTemplate request)
{
    QPointer<BulkQueueRunner> self(this);
    auto run = std::make_shared<Run>();
    m_run = run;
    m_wait->reset();
    bool startedOne = false;

    for (const QUuid &id : order) {
        if (!self || !self->m_queue)
            break;
        const BulkDownloadItem *entry = self->startable(id, *run);
        if (!entry)
            continue;
        if (startedOne && !run->stopped) {
            const bool goOn = co_await self->waitBetweenEntries(entry->url);
            if (!self || !self->m_queue)
                break;
            if (!goOn)
                run->stopped = true;
            entry = self->startable(id, *run);
            if (!entry)
                continue;
        }
        // A rate limit puts the entry back; it is tried again after the pause.
        while (entry) {
            if (run->stopped) {
                self->m_queue->setStatus(id, DownloadStatus::cancelled, 0);
                break;
            }
            self->m_queue->setStatus(id, DownloadStatus::downloading, entry->progress);
            self->m_queue->setDetail(id, QString());
            run->current = id;
            startedOne = true;
            const QString url = entry->url;
            const ItemEnd end = co_await self->downloadItem(id, run, request());
            run->current = QUuid();
            if (end != ItemEnd::rateLimited || !self)
                break;
            if (!co_await self->pauseForRateLimit(url))
                run->stopped = true;
            if (!self || !self->m_queue)
                break;
            entry = self->startable(id, *run);
        }
        if (run->stopped)
            break;
    }

    if (self && self->m_run == run)
        self->m_run.reset();
    co_return run->outcome;
}

QCoro::Task<bool> BulkQueueRunner::waitBetweenEntries(QString url)
{
    const std::chrono::milliseconds length = m_politeness.waitBefore(url);
    if (length.count() > 0) {
        logBulk(QStringLiteral("Waiting %1 s before the next YouTube entry.")
                    .arg(double(length.count()) / 1000, 0, 'f', 1));
    }
    QCoro::Task<bool> waiting = m_wait->wait(length);
    co_return co_await std::move(waiting);
}

QCoro::Task<bool> BulkQueueRunner::pauseForRateLimit(QString url)
{
    QPointer<BulkQueueRunner> self(this);
    const auto length = std::chrono::milliseconds(qint64(m_politeness.pauseSeconds * 1000));
    m_pausedUntil = QDateTime::currentDateTime().addMSecs(length.count());
    m_pauseMessage = pausedMessage(m_pausedUntil, isYouTubeLink(url));
    logBulk(m_pauseMessage + QStringLiteral(" (after ") + url + QLatin1Char(')'));
    emit pauseChanged();
    QCoro::Task<bool> waiting = m_wait->wait(length);
    const bool goOn = co_await std::move(waiting);
    if (!self)
        co_return false;
    m_pausedUntil = QDateTime();
    m_pauseMessage.clear();
    emit pauseChanged();
    co_return goOn;
}

void BulkQueueRunner::resumeNow()
{
    m_wait->resumeNow();
}

QCoro::Task<BulkQueueRunner::ItemEnd> BulkQueueRunner::downloadItem(QUuid id, std::shared_ptr<Run> run,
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
    auto lines = std::make_shared<DownloadLines>();
    LogHandler onLog = [prefix, lines](const QString &line) {
        lines->note(line);
        logBulk(prefix + line);
    };

    // A file that was there already is no fresh download; the entry says so.
    bool alreadyThere = false;
    const QMetaObject::Connection savedWatch = connect(
        engine.data(), &YtdlpManager::downloadSaved, this,
        [&alreadyThere](const QString &, bool wasAlreadyThere) { alreadyThere = wasAlreadyThere; });
    std::optional<Error> failure;
    try {
        co_await engine->downloadVideo(request, onProgress, onLog);
    } catch (const Error &error) {
        failure = error;
    } catch (const std::exception &error) {
        failure = Error(ErrorDomain::Application, -1, QString::fromUtf8(error.what()));
    }
    QObject::disconnect(savedWatch);
    if (!self || !self->m_queue)
        co_return ItemEnd::stopped;

    BulkDownloadTableModel *queue = self->m_queue;
    const BulkDownloadItem *now = queue->find(id);
    const bool stoppedByUser = now && now->status == DownloadStatus::cancelled;
    ItemEnd end = ItemEnd::failed;
    if (!failure) {
        queue->setStatus(id, DownloadStatus::completed, 100);
        QString detail = alreadyThere ? QStringLiteral("Already downloaded") : QString();
        if (lines->onlyAlreadyDownloaded()) {
            // Skipped by the archive: the line names what was already saved.
            detail = now && !now->title.isEmpty() ? YtdlpManager::alreadyDownloadedLine(now->title)
                                                  : lines->alreadyDownloaded;
        }
        queue->setDetail(id, detail);
        ++run->outcome.completed;
        logBulk(QStringLiteral("Bulk item completed: ") + entry.url);
        end = ItemEnd::completed;
    } else if (stoppedByUser || (!now && run->stopped)) {
        // The user ended it: Cancelled stays, and it is no failure.
        end = ItemEnd::stopped;
    } else if (isError(*failure, YtdlpError::downloadStopped)) {
        // Ended from outside (the quit, a signal), not by its own failure.
        logBulk(QStringLiteral("Bulk item stopped: ") + entry.url);
        queue->setStatus(id, DownloadStatus::cancelled, 0);
        queue->setDetail(id, failure->description());
        end = ItemEnd::stopped;
    } else if (now && isRateLimited(*failure)) {
        // Not the entry's fault: it waits out the pause, stored as Pending.
        logBulk(QStringLiteral("Bulk item rate-limited: ") + entry.url);
        queue->setStatus(id, DownloadStatus::pending, 0);
        end = ItemEnd::rateLimited;
    } else {
        logBulk(QStringLiteral("Bulk item failed: ") + entry.url + QStringLiteral(": ")
                + failure->description());
        queue->setStatus(id, DownloadStatus::failed, 0);
        queue->setDetail(id, failure->description());
        ++run->outcome.failed;
    }
    emit self->outcomeRecorded();
    co_return end;
}

void BulkQueueRunner::stopAll()
{
    if (m_run)
        m_run->stopped = true;
    m_wait->stop();
    m_engine->cancelActiveDownloads();
}

void BulkQueueRunner::skipEntries(const QSet<QUuid> &ids)
{
    if (!m_run)
        return;
    m_run->skipped.unite(ids);
}

} // namespace vexlo
