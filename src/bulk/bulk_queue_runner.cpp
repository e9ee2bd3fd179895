/*
 * Works through the queue's entries with download engines, on several hosts side by side if
 * allowed. The ids are split into one group per host, and lanes, coroutines with an engine and a
 * wait of their own, take groups until none is left. A group goes entry by entry or, in batch
 * mode, as series handed to one process that reports back through handlers. The lanes share one
 * Run with the stop and pause flags, the skipped and ended ids and the counts. Control calls set
 * those flags and signal engines and waits; the lanes act on them when they wake, and look up
 * runner and entry again after a suspension.
 */
#include "bulk/bulk_queue_runner.h"

#include "bulk/bulk_download_table_model.h"
#include "engine/download_failure.h"
#include "engine/ytdlp_manager.h"
#include "platform/error.h"
#include "storage/debug_logger.h"

#include <QHash>
#include <QUrl>

#include <vector>

namespace vexlo {

namespace {

void logBulk(const QString &message)
{
    DebugLogger::shared().log(message, QStringLiteral("BulkDownload"));
}

// What a completed entry's Details column says: a file that was there
// already, or what the download archive held instead of a download.
QString completedDetail(const BulkDownloadItem *entry, const DownloadResult &result)
{
    // The entry's own title is preferred; the archive's title serves when the entry has none or
    // has left the queue, which is why entry may be null.
    if (!result.archivedTitle.isEmpty())
        return YtdlpManager::alreadyDownloadedLine(entry && !entry->title.isEmpty() ? entry->title
                                                                                   : result.archivedTitle);
    return result.alreadyThere ? BulkQueueRunner::tr("Already downloaded") : QString();
}

bool isRateLimited(const Error &error)
{
    const std::optional<DownloadFailure> failure = downloadFailureOf(error);
    return failure && failure->kind == DownloadFailureKind::rateLimited;
}

bool isSiteChange(const Error &error)
{
    const std::optional<DownloadFailure> failure = downloadFailureOf(error);
    return failure && failure->kind == DownloadFailureKind::brokenExtractor;
}

// The entry's own codec preference and audio language, not the window's
// now: a run does not change what was chosen when it was added.
void keepTrackChoice(DownloadRequest &request, const BulkDownloadItem &entry)
{
    // An entry without a codec preference gets the first of the known values, so the request never
    // carries an empty one from here.
    request.codecPreference = entry.codecPreference.isEmpty() ? download_values::codecPreferences().first()
                                                              : entry.codecPreference;
    request.preferredAudioLanguage = entry.audioLanguage;
}

QString withAdvice(const QString &text, const std::optional<BreakageCheck> &check)
{
    // No check yet and a check without advice are treated alike: the text comes back unchanged.
    const QString advice = check ? check->failureAdvice() : QString();
    return advice.isEmpty() ? text : text + QLatin1Char(' ') + advice;
}

} // namespace

// The engine and the wait made here last as long as the runner. Each run lends them to its first
// lane and makes further ones for the other lanes.
BulkQueueRunner::BulkQueueRunner(BulkDownloadTableModel *queue, QObject *parent,
                                 const QueueEngineMaker &makeEngine)
    : QObject(parent), m_queue(queue), m_makeEngine(makeEngine), m_engine(makeEngine(this)),
      m_wait(new QueueWait(this))
{
}

void BulkQueueRunner::setUpdater(std::shared_ptr<AppUpdater> updater)
{
    if (!updater) {
        // An empty function switches the feature off: recordFailure then never marks a check as
        // due.
        m_breakageCheck = {};
        return;
    }
    // The lambda holds the shared pointer, so the updater lives at least as long as this function
    // or a copy of it.
    m_breakageCheck = [updater](StatusHandler status) {
        return updater->checkAfterBreakage(std::move(status));
    };
}

BulkQueueRunner::~BulkQueueRunner() = default;

QUuid BulkQueueRunner::currentId() const
{
    const QList<QUuid> running = runningIds();
    // With several lanes running this is the entry of the first busy lane, in lane order; a null
    // id means that nothing is downloading.
    return running.isEmpty() ? QUuid() : running.first();
}

QList<QUuid> BulkQueueRunner::runningIds() const
{
    QList<QUuid> running;
    if (m_run) {
        for (const std::shared_ptr<Lane> &lane : m_run->lanes) {
            if (!lane->current.isNull())
                running.append(lane->current);
        }
    }
    return running;
}

QString BulkQueueRunner::hostKey(const QString &url)
{
    if (isYouTubeLink(url))
        return QStringLiteral("youtube");
    const QUrl link(url.trimmed());
    QString host = link.host().toLower();
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(4);
    return link.port() < 0 ? host : host + u':' + QString::number(link.port());
}

// Decides whether this run may take the entry now; pending, failed, cancelled and paused ones all
// pass. The result points into the queue, so callers ask again after a suspension, when the entry
// may have been removed, completed or skipped.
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
    // The runner can be destroyed while this coroutine is suspended. After an await, members are
    // reached through this guarded pointer; Run and Lane are held by shared pointers and stay
    // valid without the runner.
    QPointer<BulkQueueRunner> self(this);
    auto run = std::make_shared<Run>();
    m_run = run;
    // This wait is kept from run to run and stopAll or pauseAll may have stopped it, so it is
    // reset before it is used again.
    m_wait->reset();
    // One group per host, in the order of each host's first entry.
    if (m_parallelHosts <= 1) {
        // A single group keeps the given order across hosts, whereas grouping would move later
        // entries of a host forward.
        run->groups.append(order);
    } else {
        QHash<QString, qsizetype> groupOf;
        for (const QUuid &id : std::as_const(order)) {
            const BulkDownloadItem *entry = m_queue ? m_queue->find(id) : nullptr;
            const QString host = entry ? hostKey(entry->url) : QString();
            // An unknown host gets the index one past the end, which the next test recognises as a
            // new group. The order a, b, a gives the groups [1st, 3rd] and [2nd]. Ids no longer in
            // the queue share the empty key and are passed over later by startable.
            const qsizetype group = groupOf.value(host, run->groups.size());
            if (group == run->groups.size()) {
                groupOf.insert(host, group);
                run->groups.append(QList<QUuid>());
            }
            run->groups[group].append(id);
        }
    }
    // There are no more lanes than groups: a limit of 4 with 2 hosts gives 2 lanes. A limit of 3
    // with 5 hosts gives 3, and the two groups left over go to whichever lanes finish first.
    const qsizetype laneCount = std::min<qsizetype>(m_parallelHosts, std::max<qsizetype>(1, run->groups.size()));
    for (qsizetype i = 0; i < laneCount; ++i) {
        auto lane = std::make_shared<Lane>();
        lane->engine = i == 0 ? m_engine : m_makeEngine(this);
        lane->wait = i == 0 ? m_wait : new QueueWait(this);
        run->lanes.append(lane);
    }
    // Each lane starts at once and runs until its first wait.
    std::vector<QCoro::Task<void>> lanes;
    for (const std::shared_ptr<Lane> &lane : std::as_const(run->lanes))
        lanes.push_back(runLane(run, lane, request));
    // The lanes are already under way, so awaiting them one after another does not put them in
    // sequence; the loop ends when the slowest is done.
    for (QCoro::Task<void> &lane : lanes)
        co_await std::move(lane);
    if (self) {
        // Engines and waits made for this run go with it; the first lane's belong to the runner
        // and must be spared.
        for (const std::shared_ptr<Lane> &lane : std::as_const(run->lanes)) {
            if (lane->engine && lane->engine != self->m_engine)
                lane->engine->deleteLater();
            if (lane->wait && lane->wait != self->m_wait)
                lane->wait->deleteLater();
        }
        // Another run may have taken the place of this one in the meantime, and its state must not
        // be dropped.
        if (self->m_run == run)
            self->m_run.reset();
    }
    // Read from the shared Run, so the counts can be returned even if the runner is gone.
    co_return run->outcome;
}

QCoro::Task<void> BulkQueueRunner::runLane(std::shared_ptr<Run> run, std::shared_ptr<Lane> lane,
                                           RequestTemplate request)
{
    QPointer<BulkQueueRunner> self(this);
    while (self && self->m_queue && !run->groups.isEmpty()) {
        // The group leaves the shared list before this lane suspends, so no second lane can pick
        // it up and one host stays with one lane.
        QList<QUuid> group = run->groups.takeFirst();
        if (self->m_batchMode) {
            QCoro::Task<void> running = self->runBatches(std::move(group), run, lane, request);
            co_await std::move(running);
        } else {
            QCoro::Task<void> running = self->runEachEntry(std::move(group), run, lane, request);
            co_await std::move(running);
        }
    }
}

QCoro::Task<void> BulkQueueRunner::runEachEntry(QList<QUuid> order, std::shared_ptr<Run> run,
                                                std::shared_ptr<Lane> lane, RequestTemplate request)
{
    QPointer<BulkQueueRunner> self(this);
    bool startedOne = false;

    for (const QUuid &id : order) {
        if (!self || !self->m_queue)
            break;
        const BulkDownloadItem *entry = self->startable(id, *run);
        if (!entry)
            continue;
        // The wait belongs between two downloads: there is none before the first entry this call
        // starts, and passed-over entries do not count as started.
        if (startedOne && !run->stopped) {
            const bool goOn = co_await self->waitBetweenEntries(entry->url, lane->wait);
            if (!self || !self->m_queue)
                break;
            if (!goOn)
                run->stopped = true;
            // Looked up afresh, since the entry may have been removed, completed or skipped during
            // the wait.
            entry = self->startable(id, *run);
            if (!entry)
                continue;
        }
        // A rate limit puts the entry back; it is tried again after the pause.
        while (entry) {
            // A Stop marks the entry the lane had reached as Cancelled and leaves the ones after
            // it in the group as they are. After a Pause of everything this one keeps its status
            // too.
            if (run->stopped) {
                if (!run->pausedAll)
                    self->m_queue->setStatus(id, DownloadStatus::cancelled, 0);
                break;
            }
            // Must be read before the status is overwritten below: only a paused entry may go on
            // in the folder kept from its earlier run.
            const bool goesOn = entry->status == DownloadStatus::paused;
            // The old progress is carried over, so an entry paused at 40 % goes on showing 40
            // until the engine reports a new value.
            self->m_queue->setStatus(id, DownloadStatus::downloading, entry->progress);
            self->m_queue->setDetail(id, QString());
            lane->current = id;
            startedOne = true;
            // Copied because the entry may have left the queue by the time the rate-limit pause
            // needs its link.
            const QString url = entry->url;
            const ItemEnd end = co_await self->downloadItem(id, run, lane, request(), goesOn);
            // The id is set only around the download, since pauseEntry and stopEntry find their
            // engine by it. The lane is shared, so clearing it needs no living runner.
            lane->current = QUuid();
            if (!self || !self->m_queue)
                break;
            // The failed entry waits here for the check. If that installed a newer yt-dlp, the
            // entry is Pending again and this loop takes it a second time; otherwise its failure
            // stands and the next entry follows.
            if (end == ItemEnd::broken && run->breakageCheckDue && !run->stopped) {
                if (!co_await self->checkAfterBreakage(run) || !self)
                    break;
                entry = self->startable(id, *run);
                continue;
            }
            if (end != ItemEnd::rateLimited)
                break;
            // A stopped pause does not leave the loop here: the next turn sees the flag and
            // settles the entry's status.
            if (!co_await self->pauseForRateLimit(url, lane->wait))
                run->stopped = true;
            if (!self || !self->m_queue)
                break;
            entry = self->startable(id, *run);
        }
        if (run->stopped)
            break;
    }

}

// Returns false when the wait was stopped or is gone, which the caller treats as a stop of the
// whole run. The length depends on the link and can be zero.
QCoro::Task<bool> BulkQueueRunner::waitBetweenEntries(QString url, QPointer<QueueWait> wait)
{
    const std::chrono::milliseconds length = m_politeness.waitBefore(url);
    if (length.count() > 0) {
        logBulk(QStringLiteral("Waiting %1 s before the next YouTube entry.")
                    .arg(double(length.count()) / 1000, 0, 'f', 1));
    }
    if (!wait)
        co_return false;
    QCoro::Task<bool> waiting = wait->wait(length);
    co_return co_await std::move(waiting);
}

// Waits out a rate limit in one lane and shows it to the user. The end time and the message are
// shared by the lanes, so a later pause replaces those of an earlier one. False means that the
// wait was stopped, or that the wait or the runner is gone.
QCoro::Task<bool> BulkQueueRunner::pauseForRateLimit(QString url, QPointer<QueueWait> wait)
{
    QPointer<BulkQueueRunner> self(this);
    if (!wait)
        co_return false;
    ++m_pausedLanes;
    // Fractions of a second survive down to the millisecond: 1.5 becomes 1500 ms.
    const auto length = std::chrono::milliseconds(qint64(m_politeness.pauseSeconds * 1000));
    m_pausedUntil = QDateTime::currentDateTime().addMSecs(length.count());
    m_pauseMessage = pausedMessage(m_pausedUntil, isYouTubeLink(url));
    logBulk(m_pauseMessage + QStringLiteral(" (after ") + url + QLatin1Char(')'));
    emit pauseChanged();
    QCoro::Task<bool> waiting = wait->wait(length);
    const bool goOn = co_await std::move(waiting);
    if (!self)
        co_return false;
    // The line stays while another host's lane still waits.
    if (--self->m_pausedLanes == 0) {
        self->m_pausedUntil = QDateTime();
        self->m_pauseMessage.clear();
    }
    emit self->pauseChanged();
    co_return goOn;
}

// Cuts short the polite wait between entries as well as a rate-limit pause, because both run on
// the lane's one wait object.
void BulkQueueRunner::resumeNow()
{
    m_wait->resumeNow();
    if (m_run) {
        for (const std::shared_ptr<Lane> &lane : std::as_const(m_run->lanes)) {
            if (lane->wait)
                lane->wait->resumeNow();
        }
    }
}

// Downloads one entry and turns the way it ended into a status, a detail and a count. The caller
// must have set the entry to Downloading, or its progress is ignored, and must have found the id
// in the queue just before, as the lookup below is not tested.
QCoro::Task<BulkQueueRunner::ItemEnd> BulkQueueRunner::downloadItem(QUuid id, std::shared_ptr<Run> run,
                                                                    std::shared_ptr<Lane> lane,
                                                                    DownloadRequest request, bool goesOn)
{
    QPointer<BulkQueueRunner> self(this);
    QPointer<QueueEngine> engine(lane->engine);
    if (!engine)
        co_return ItemEnd::stopped;
    // A copy, because the queue can change or lose the entry while the download is suspended.
    const BulkDownloadItem entry = *m_queue->find(id);
    request.url = entry.ytDlpLink();
    request.format = entry.format;
    request.videoQuality = entry.videoQuality;
    request.audioQuality = entry.audioQuality;
    keepTrackChoice(request, entry);
    request.downloadPlaylists = false;
    if (isYouTubeLink(entry.url))
        request.sleepRequestsSeconds = m_politeness.sleepRequestsSeconds;
    // Its partial files wait in a run folder of its own: a Pause, or the
    // application's end, leaves them for the next run, in the same folder.
    request.keptRunName = entry.idText();
    // Both parts are needed to find the earlier files. The stored folder also overrides the
    // request's, which may point elsewhere by now.
    if (goesOn && !entry.keptIn.isEmpty() && !entry.keptName.isEmpty()) {
        request.outputPath = entry.keptIn;
        request.keptRunName = entry.keptName;
    }
    // Stored before the download begins, so the queue already knows where the partial files are if
    // the application ends midway.
    m_queue->setKeptIn(id, request.outputPath, request.keptRunName);
    emit entryStarted();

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
    DownloadResult result;
    try {
        QCoro::Task<DownloadResult> downloading = engine->download(request, onProgress, onLog);
        result = co_await std::move(downloading);
    } catch (...) {
        // The exception becomes a value, so that the chain below can weigh it against what the
        // user did in the meantime.
        failure = caughtError();
    }
    if (!self || !self->m_queue)
        co_return ItemEnd::stopped;

    BulkDownloadTableModel *queue = self->m_queue;
    const BulkDownloadItem *now = queue->find(id);
    const bool stoppedByUser = now && now->status == DownloadStatus::cancelled;
    ItemEnd end = ItemEnd::failed;
    // The order of these tests matters. A pause is recognised by its own error and keeps the
    // progress reached, where a stop sets it back to 0.
    if (failure && now && isError(*failure, YtdlpError::downloadPaused)) {
        logBulk(QStringLiteral("Bulk item paused: ") + entry.url);
        queue->setStatus(id, DownloadStatus::paused, now->progress);
        queue->setDetail(id, pausedDetail(now->progress));
        end = ItemEnd::paused;
    } else if (!failure) {
        // Tested before the user's stop, so a download that got through all the same counts as
        // completed, even over a Cancelled status.
        queue->setStatus(id, DownloadStatus::completed, 100);
        queue->setDetail(id, completedDetail(now, result));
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
        // Only a site change gives the end that makes the caller check for a newer yt-dlp; other
        // failures keep the initial value, failed.
        if (self->recordFailure(id, *failure, *run))
            end = ItemEnd::broken;
    }
    emit self->outcomeRecorded();
    co_return end;
}

// Records a failure for both ways of running and tells whether a site change caused it. Advice is
// added at once if the run already has a check result; if not, checkAfterBreakage adds it later to
// the entries remembered in run.broken.
bool BulkQueueRunner::recordFailure(const QUuid &id, const Error &failure, Run &run)
{
    const bool siteChanged = isSiteChange(failure);
    m_queue->setStatus(id, DownloadStatus::failed, 0);
    m_queue->setDetail(id, siteChanged ? withAdvice(failure.description(), run.breakage)
                                       : failure.description());
    ++run.outcome.failed;
    if (siteChanged) {
        run.broken.append(id);
        // Due only if a check can be made and this run has no result yet, so later site changes
        // rely on the first answer.
        run.breakageCheckDue = m_breakageCheck && !run.breakage;
    }
    emit entryFailed(id, failure);
    return siteChanged;
}

// Looks for a newer yt-dlp and returns true if at least one failed entry may be tried again.
QCoro::Task<bool> BulkQueueRunner::checkAfterBreakage(std::shared_ptr<Run> run)
{
    QPointer<BulkQueueRunner> self(this);
    // Cleared before the suspension, so that another lane does not act on the same request while
    // the check is running.
    run->breakageCheckDue = false;
    // A copy, since setUpdater may replace the member during the check.
    const BreakageCheckRun checkRun = m_breakageCheck;
    if (!checkRun || run->breakage)
        co_return false;
    logBulk(QStringLiteral("Checking for a newer download component after a site change."));
    QCoro::Task<BreakageCheck> checking = checkRun([](const QString &line) { logBulk(line); });
    const BreakageCheck check = co_await std::move(checking);
    if (!self || !self->m_queue)
        co_return false;
    run->breakage = check;
    logBulk(check.line());
    int retried = 0;
    for (const QUuid &id : std::as_const(run->broken)) {
        const BulkDownloadItem *entry = self->m_queue->find(id);
        // An entry that was removed, skipped or given another status during the check is left
        // alone.
        if (!entry || entry->status != DownloadStatus::failed || run->skipped.contains(id))
            continue;
        if (check.result == BreakageCheck::Result::updated) {
            // Tried again in this run, with the yt-dlp just installed.
            self->m_queue->setStatus(id, DownloadStatus::pending, 0);
            self->m_queue->setDetail(id, QString());
            // Without this nextBatch would pass the entry over as done. The failure is taken back
            // as well: with 3 broken entries of which 1 was skipped, an update lowers the failed
            // count from 3 to 1 and returns true.
            run->ended.remove(id);
            --run->outcome.failed;
            ++retried;
        } else {
            // The detail was written without advice, because no result existed then, so it is
            // added only now.
            self->m_queue->setDetail(id, withAdvice(entry->detail, check));
        }
    }
    // Emptied so that a failure is neither taken back nor given its advice twice.
    run->broken.clear();
    emit self->outcomeRecorded();
    emit self->breakageChecked(check, retried);
    co_return retried > 0;
}

// Sets no entry's status itself: the lanes do that as their waits and engines return. The runner's
// own engine and wait are stopped even when no run is active.
void BulkQueueRunner::stopAll()
{
    m_wait->stop();
    m_engine->stop();
    if (!m_run)
        return;
    m_run->stopped = true;
    for (const std::shared_ptr<Lane> &lane : std::as_const(m_run->lanes)) {
        if (lane->wait)
            lane->wait->stop();
        if (lane->engine && lane->engine != m_engine)
            lane->engine->stop();
    }
}

// The entry turns Paused only when its engine reports back. In batch mode the pause ends the
// shared process, and the entries after this one go into a new batch.
void BulkQueueRunner::pauseEntry(const QUuid &id)
{
    if (!m_run || id.isNull())
        return;
    for (const std::shared_ptr<Lane> &lane : std::as_const(m_run->lanes)) {
        if (lane->current == id && lane->engine)
            lane->engine->pause();
    }
}

void BulkQueueRunner::pauseAll()
{
    if (!m_run)
        return;
    m_run->stopped = true;
    // Both flags are set before a lane is woken, because a waking lane reads them to decide
    // whether its entry becomes Cancelled or keeps its status.
    m_run->pausedAll = true;
    m_wait->stop();
    for (const std::shared_ptr<Lane> &lane : std::as_const(m_run->lanes)) {
        if (lane->wait)
            lane->wait->stop();
        // A lane that is only waiting has no download to pause; stopping its wait is enough.
        if (!lane->current.isNull() && lane->engine)
            lane->engine->pause();
    }
}

QString BulkQueueRunner::pausedDetail(double progress)
{
    // The cast drops the fraction, so 42.9 shows as 42.
    return tr("Paused at %1 %").arg(int(progress));
}

// Lets batch mode finish a paused entry through downloadItem, which can reuse the entry's own kept
// folder, as a batch with its single new folder cannot.
QCoro::Task<void> BulkQueueRunner::resumeAlone(QUuid id, std::shared_ptr<Run> run,
                                               std::shared_ptr<Lane> lane, DownloadRequest request)
{
    QPointer<BulkQueueRunner> self(this);
    // Marked as ended at the outset: if it is paused again, its status would otherwise make
    // nextBatch offer it over and over in the same run.
    run->ended.insert(id);
    const BulkDownloadItem *entry = m_queue->find(id);
    m_queue->setStatus(id, DownloadStatus::downloading, entry->progress);
    m_queue->setDetail(id, QString());
    lane->current = id;
    QCoro::Task<ItemEnd> downloading = downloadItem(id, run, lane, std::move(request), true);
    co_await std::move(downloading);
    if (self)
        lane->current = QUuid();
}

// Signals only the engine that runs this entry. In a batch, batchEnded recognises the user's stop
// by the entry no longer reading Downloading.
void BulkQueueRunner::stopEntry(const QUuid &id)
{
    if (!m_run || id.isNull())
        return;
    for (const std::shared_ptr<Lane> &lane : std::as_const(m_run->lanes)) {
        if (lane->current == id && lane->engine)
            lane->engine->stop();
    }
}

void BulkQueueRunner::skipEntries(const QSet<QUuid> &ids)
{
    if (!m_run)
        return;
    // The set lives in the Run, so the ids are passed over until this run ends and no longer. A
    // download already going is not interrupted.
    m_run->skipped.unite(ids);
}

} // namespace vexlo

namespace vexlo {

namespace {

// Entries one yt-dlp can take together: the same options on yt-dlp's
// command line, and the same politeness (YouTube's sleeps or none).
struct BatchKey
{
    QString format;
    QString quality;
    QString codecPreference;
    QString audioLanguage;
    bool youtube = false;

    // One request, built from the first entry, serves the whole batch, so an option that
    // downloadBatch reads from that entry must take part in this comparison.
    static BatchKey of(const BulkDownloadItem &entry)
    {
        return {entry.format, entry.shownQuality(), entry.codecPreference, entry.audioLanguage,
                isYouTubeLink(entry.url)};
    }
    bool operator==(const BatchKey &) const = default;
};

// The command line stays far below the system's limit.
constexpr qsizetype maximumBatchCharacters = 256 * 1024;

QString seconds(double value)
{
    // Gives the short form with a decimal point whatever the locale: 2.5 stays "2.5" and 3.0
    // becomes "3".
    return QString::number(value, 'g', 6);
}

} // namespace

// Collects the next run of neighbouring entries that fit together, scanning from the start each
// time and leaving out what has ended. The order is never changed: the formats A, A, B, A give
// three batches, of 2, 1 and 1.
QList<QUuid> BulkQueueRunner::nextBatch(const QList<QUuid> &order, const Run &run) const
{
    QList<QUuid> batch;
    std::optional<BatchKey> key;
    qsizetype characters = 0;
    for (const QUuid &id : order) {
        const BulkDownloadItem *entry = startable(id, run);
        if (!entry || run.ended.contains(id))
            continue;
        // A paused entry goes on alone, from its own kept files.
        if (entry->status == DownloadStatus::paused) {
            // Taken only as the first and sole member; otherwise the batch closes before it and
            // the next call returns it alone.
            if (batch.isEmpty())
                batch.append(id);
            break;
        }
        // The limits are tested only once a key exists, so the first entry is accepted whatever
        // its length and the caller always moves on. After 200000 characters a link of 70000 would
        // pass 262144 and opens the next batch.
        if (key && (!(BatchKey::of(*entry) == *key) || batch.size() >= maximumBatchSize
                    || characters + entry->url.size() > maximumBatchCharacters))
            break;
        key = BatchKey::of(*entry);
        characters += entry->url.size();
        batch.append(id);
    }
    return batch;
}

QStringList BulkQueueRunner::sleepArguments(const QueuePoliteness &politeness, bool youtube)
{
    // The waits between YouTube entries become yt-dlp's own sleeps.
    QStringList arguments;
    if (!youtube)
        return arguments;
    // The upper bound switches this sleep on; with 0 the lower one is ignored too. The larger of
    // the two is passed as maximum, so 5 and 3 give 5 and 5, never a maximum below the minimum.
    if (politeness.maxWaitSeconds > 0) {
        arguments << QStringLiteral("--sleep-interval") << seconds(politeness.minWaitSeconds)
                  << QStringLiteral("--max-sleep-interval")
                  << seconds(std::max(politeness.minWaitSeconds, politeness.maxWaitSeconds));
    }
    if (politeness.sleepRequestsSeconds > 0)
        arguments << QStringLiteral("--sleep-requests") << seconds(politeness.sleepRequestsSeconds);
    return arguments;
}

// Takes batches until nextBatch finds nothing more. That works because a finished entry is either
// Completed or in run.ended, while one put back to Pending is offered again.
QCoro::Task<void> BulkQueueRunner::runBatches(QList<QUuid> order, std::shared_ptr<Run> run,
                                              std::shared_ptr<Lane> lane, RequestTemplate request)
{
    QPointer<BulkQueueRunner> self(this);
    while (self && self->m_queue) {
        // Entries added meanwhile are not in `order`: they wait for the next run.
        const QList<QUuid> batch = self->nextBatch(order, *run);
        if (batch.isEmpty())
            break;
        if (run->stopped) {
            // Of the entries left, only the next in line is marked Cancelled, and not even that
            // one after a Pause of everything.
            if (!run->pausedAll)
                self->m_queue->setStatus(batch.first(), DownloadStatus::cancelled, 0);
            break;
        }
        if (self->m_queue->find(batch.first())->status == DownloadStatus::paused) {
            QCoro::Task<void> resuming = self->resumeAlone(batch.first(), run, lane, request());
            co_await std::move(resuming);
            continue;
        }
        // Copied now, since the entry may be gone when the pause after the batch needs a link.
        const QString firstUrl = self->m_queue->find(batch.first())->url;
        QCoro::Task<BatchEnd> downloading = self->downloadBatch(batch, run, lane, request());
        const BatchEnd end = co_await std::move(downloading);
        if (!self || !self->m_queue || end == BatchEnd::died)
            break;
        if (run->breakageCheckDue && !run->stopped) {
            // The result is not needed here: entries to be retried are no longer marked as ended,
            // so the next call of nextBatch finds them.
            co_await self->checkAfterBreakage(run);
            if (!self)
                break;
        }
        if (end == BatchEnd::rateLimited) {
            // The entry went back to Pending; the rest follow it after the pause.
            const bool goOn = co_await self->pauseForRateLimit(firstUrl, lane->wait);
            if (!self)
                break;
            if (!goOn)
                run->stopped = true;
        }
    }
}

// Runs one process over the given ids and turns its reports into statuses through the handlers.
// The ids must come straight from nextBatch, because the lookups below are not tested.
QCoro::Task<BulkQueueRunner::BatchEnd> BulkQueueRunner::downloadBatch(QList<QUuid> ids,
                                                                      std::shared_ptr<Run> run,
                                                                      std::shared_ptr<Lane> lane,
                                                                      DownloadRequest request)
{
    QPointer<BulkQueueRunner> self(this);
    QPointer<QueueEngine> engine(lane->engine);
    if (!engine)
        co_return BatchEnd::died;
    QStringList links;
    // The handlers get an item's position, so the links must stay in the same order as ids, one
    // for each.
    for (const QUuid &id : std::as_const(ids))
        links << m_queue->find(id)->ytDlpLink();
    const BulkDownloadItem first = *m_queue->find(ids.first());
    request.url.clear();
    request.format = first.format;
    request.videoQuality = first.videoQuality;
    request.audioQuality = first.audioQuality;
    keepTrackChoice(request, first);
    request.downloadPlaylists = false;
    // Left over from the last batch, this flag would make batchItemStarted ignore the entries of
    // the new one.
    lane->endingBatch = false;
    lane->rateLimited = QUuid();
    logBulk(QStringLiteral("Starting one download process for %1 entries.").arg(ids.size()));

    BatchHandlers handlers;
    // The handlers share ownership of the run and the lane and copy the ids, so a late call still
    // finds them; only the runner and its queue have to be tested.
    handlers.started = [self, run, lane, ids](int item) {
        if (self && self->m_queue)
            self->batchItemStarted(ids.at(item), *run, *lane);
    };
    handlers.progress = [self, lane, ids](int item, double value) {
        const QUuid &id = ids.at(item);
        // Progress counts only for the entry the lane is on, so a late value cannot move one that
        // has ended.
        if (!self || !self->m_queue || lane->current != id)
            return;
        const BulkDownloadItem *now = self->m_queue->find(id);
        if (now && now->status == DownloadStatus::downloading)
            self->m_queue->setProgress(id, value);
    };
    handlers.log = [ids](int item, const QString &line) {
        logBulk(QStringLiteral("Bulk item ") + ids.at(item).toString(QUuid::WithoutBraces).toUpper()
                + QStringLiteral(": ") + line);
    };
    // The batch's run folder has a name the queue keeps: a Pause, or the
    // application's end, leaves the running entry's files there.
    request.keptRunName = QStringLiteral("batch-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Put in the lane before the process starts, because batchItemStarted stores both with each
    // entry as it begins.
    lane->outputPath = request.outputPath;
    lane->batchName = request.keptRunName;
    handlers.ended = [self, run, lane, ids](int item, const BatchHandlers::ItemEnd &end) {
        if (self && self->m_queue)
            self->batchItemEnded(ids.at(item), *run, *lane, end);
    };

    BatchEnding ending;
    std::optional<Error> setupFailure;
    try {
        QCoro::Task<BatchEnding> running =
            engine->downloadBatch(request, links, sleepArguments(m_politeness, BatchKey::of(first).youtube),
                                  std::move(handlers));
        ending = co_await std::move(running);
    } catch (...) {
        setupFailure = caughtError();
    }
    if (!self || !self->m_queue)
        co_return BatchEnd::died;
    if (setupFailure) {
        // As each entry's own run would have failed before yt-dlp started.
        for (const QUuid &id : std::as_const(ids)) {
            // The start has to come first: batchItemEnded ignores an id that is not the lane's
            // current one. This way status, counts and signals take the usual path.
            self->batchItemStarted(id, *run, *lane);
            self->batchItemEnded(id, *run, *lane, {setupFailure, {}});
        }
        co_return BatchEnd::goOn;
    }
    co_return self->batchEnded(ending, *run, *lane);
}

void BulkQueueRunner::batchItemStarted(const QUuid &id, Run &run, Lane &lane)
{
    // Cleared even if the start is refused below, so that later reports cannot be charged to the
    // entry before.
    lane.current = QUuid();
    // The process may still begin an entry before the stop reaches it; that entry is not touched
    // and stays for the next batch.
    if (lane.endingBatch)
        return;
    const BulkDownloadItem *entry = startable(id, run);
    if (!entry || run.stopped) {
        // Cancelled after the batch began: yt-dlp must not fetch it, so this
        // batch ends here and a new one takes the entries after it.
        endBatchEarly(lane);
        return;
    }
    m_queue->setStatus(id, DownloadStatus::downloading, entry->progress);
    lane.current = id;
    m_queue->setKeptIn(id, lane.outputPath, lane.batchName);
    emit entryStarted();
}

// Settles one entry while the process goes on with the next. What ends for good goes into
// run.ended; a rate-limited entry stays out of it, so that nextBatch offers it again after the
// pause.
void BulkQueueRunner::batchItemEnded(const QUuid &id, Run &run, Lane &lane,
                                     const BatchHandlers::ItemEnd &end)
{
    const std::optional<Error> &failure = end.failure;
    // An empty list gives an empty string here, and the log line then leaves the file out.
    const QString file = end.result.savedFiles.value(0);
    const BulkDownloadItem *entry = m_queue->find(id);
    // Only the entry this run started counts; a Stop keeps its Cancelled.
    if (lane.current != id || !entry || entry->status != DownloadStatus::downloading)
        return;
    lane.current = QUuid();
    const QString url = entry->url;
    if (!failure) {
        m_queue->setStatus(id, DownloadStatus::completed, 100);
        m_queue->setDetail(id, completedDetail(entry, end.result));
        ++run.outcome.completed;
        run.ended.insert(id);
        logBulk(QStringLiteral("Bulk item completed: ") + url
                + (file.isEmpty() ? QString() : QStringLiteral(" (") + file + u')'));
    } else if (isRateLimited(*failure)) {
        // Not the entry's fault: it waits out the pause, stored as Pending,
        // and the rest of the batch waits with it.
        logBulk(QStringLiteral("Bulk item rate-limited: ") + url);
        m_queue->setStatus(id, DownloadStatus::pending, 0);
        // Tells batchEnded that the early end was due to a rate limit, so that runBatches pauses
        // before the next batch.
        lane.rateLimited = id;
        endBatchEarly(lane);
    } else {
        logBulk(QStringLiteral("Bulk item failed: ") + url + QStringLiteral(": ")
                + failure->description());
        // Entered before the failure is recorded; if the later check brings an update,
        // checkAfterBreakage takes the id out again.
        run.ended.insert(id);
        // The rest of the batch waits for the check: the same yt-dlp would
        // most likely fail them the same way.
        if (recordFailure(id, *failure, run) && run.breakageCheckDue)
            endBatchEarly(lane);
    }
    emit outcomeRecorded();
}

// Judges why the process ended and settles an entry whose own end was never reported. The tests go
// from the most specific cause to the least: pause, rate limit, normal finish, our own stop, and
// last a death of the process.
BulkQueueRunner::BatchEnd BulkQueueRunner::batchEnded(const BatchEnding &ending, Run &run, Lane &lane)
{
    const QUuid running = lane.current;
    lane.current = QUuid();
    const BulkDownloadItem *entry = running.isNull() ? nullptr : m_queue->find(running);
    const bool stillRunning = entry && entry->status == DownloadStatus::downloading;
    // True if this side caused the end: an early end of the batch, a stop of the run, or a current
    // entry that no longer reads Downloading.
    const bool ours = lane.endingBatch || run.stopped || (entry && !stillRunning);
    if (ending.kind == BatchEnding::Kind::paused && stillRunning) {
        logBulk(QStringLiteral("Bulk item paused: ") + entry->url);
        m_queue->setStatus(running, DownloadStatus::paused, entry->progress);
        m_queue->setDetail(running, pausedDetail(entry->progress));
        run.ended.insert(running);
        emit outcomeRecorded();
        return BatchEnd::goOn;
    }
    if (!lane.rateLimited.isNull()) {
        // An entry begun between the rate limit and the stop is not at fault either and goes back
        // to Pending.
        if (stillRunning)
            m_queue->setStatus(running, DownloadStatus::pending, 0);
        return BatchEnd::rateLimited;
    }
    if (ending.kind == BatchEnding::Kind::finished)
        return BatchEnd::goOn;
    if (ours) {
        // A Stop of this entry (it stays Cancelled) or of the whole run, or
        // the runner's own end of the batch: an entry it had just begun is
        // taken again by the next batch.
        if (entry && !stillRunning)
            run.ended.insert(running);
        else if (stillRunning)
            m_queue->setStatus(running, DownloadStatus::pending, 0);
        return BatchEnd::goOn;
    }
    // yt-dlp died on its own: the entry it ran failed, the rest stay
    // Pending and the next Start All goes on from there.
    const Error reason = ending.reason.value_or(makeError(YtdlpError::downloadFailed));
    if (stillRunning) {
        logBulk(QStringLiteral("Bulk item failed: ") + entry->url + QStringLiteral(": ")
                + reason.description());
        m_queue->setStatus(running, DownloadStatus::failed, 0);
        m_queue->setDetail(running, reason.description());
        ++run.outcome.failed;
        run.ended.insert(running);
        emit outcomeRecorded();
    }
    logBulk(QStringLiteral("The download process ended unexpectedly; the run stops."));
    // Makes runBatches leave this group instead of starting another process for it.
    return BatchEnd::died;
}

void BulkQueueRunner::endBatchEarly(Lane &lane)
{
    // Only the first call stops the engine; later reasons to end the same batch add nothing.
    if (lane.endingBatch)
        return;
    // Set before the stop, so that whatever the engine reports because of it is already taken as
    // our own doing.
    lane.endingBatch = true;
    if (lane.engine)
        lane.engine->stop();
}

} // namespace vexlo
