/*
 * Runs the main window's single download from the link field to its outcome and keeps the state
 * the window shows on the way. startDownload launches the runDownload coroutine, which passes
 * through prepareDownload, the component pass, an optional wait for an upcoming stream and the
 * engine call, then sorts the result into saved, stopped, paused or failed. One DownloadRun,
 * shared by the coroutine, its handlers and m_currentRun, carries the flags by which stopDownload
 * and the live signals reach a run in progress. The model can be destroyed during a co_await, so
 * the coroutines look at a QPointer to it before they touch it again. endRun announces the end of
 * a run, which a pending close of the window waits for.
 */
#include "main_window/main_window_view_model.h"

#include "main_window/clipboard_offer.h"

#include "storage/log_line.h"
#include "components/app_updater.h"
#include "engine/connection_check.h"
#include "engine/download_failure.h"
#include "engine/live_stream.h"
#include "engine/youtube_record.h"
#include "engine/ytdlp_manager.h"
#include "main_window/media_details_model.h"
#include "main_window/playlist_entries_model.h"
#include "platform/app_paths.h"
#include "platform/incoming_links.h"
#include "platform/observable.h"
#include "storage/debug_logger.h"

#include <QDir>
#include <QTimer>
#include <QUuid>

#include <QCoroTimer>

#include <chrono>

namespace vexlo {

namespace {

// The handler holds a QPointer rather than the model itself, so a line that arrives after the
// model has gone is dropped instead of reaching a dead object.
StatusHandler logInto(QPointer<MainWindowViewModel> model)
{
    return [model](const QString &line) {
        if (model)
            model->addLog(line);
    };
}

} // namespace

MainWindowViewModel::MainWindowViewModel(QObject *parent)
    : QObject(parent),
      m_ytdlpManager(new YtdlpManager(this)),
      m_appUpdater(new AppUpdater(ComponentServices::fromSettings(), this)),
      m_options(new DownloadOptionsModel({QStringLiteral("main")}, this)),
      m_clipboardOffer(new ClipboardOffer(this))
{
    m_mediaDetails = new MediaDetailsModel(this);
    // The link is passed on its own, so the request is built with an empty one and carries just
    // the options as they stand at that moment.
    connect(this, &MainWindowViewModel::urlTextChanged, m_mediaDetails, [this] {
        m_mediaDetails->setLink(m_urlText, DownloadRequest::of({}, m_options->options()));
    });
    fileManager.createDirectories();
    // Neither live signal says which download it belongs to; the two slots apply it to
    // m_currentRun and check that run's flags first.
    connect(m_ytdlpManager, &YtdlpManager::liveRecordingStarted, this,
            &MainWindowViewModel::noteLiveRecording);
    connect(m_ytdlpManager, &YtdlpManager::liveProgress, this,
            &MainWindowViewModel::noteLiveProgress);
    // The window's log is where it says what went wrong.
    connect(m_options, &DownloadOptionsModel::saveProblemChanged, this, [this] {
        // The signal also fires when a problem goes away, and the empty text it leaves then must
        // not become a blank log line.
        if (!m_options->saveProblem().isEmpty())
            addLog(m_options->saveProblem());
    });
}

MainWindowViewModel::~MainWindowViewModel() = default;

void MainWindowViewModel::setUrlText(const QString &value)
{
    assignAndNotify(this, m_urlText, value, &MainWindowViewModel::urlTextChanged);
}

void MainWindowViewModel::considerClipboardText(const QString &text)
{
    // While a download runs the clipboard text is passed over.
    if (!m_isDownloading)
        m_clipboardOffer->consider(text, m_urlText);
}

void MainWindowViewModel::useOfferedLink()
{
    // The link is read before the offer is cleared. The offer goes even when a running download
    // keeps the link from being used.
    const QString link = m_clipboardOffer->link();
    m_clipboardOffer->clear();
    if (link.isEmpty() || m_isDownloading)
        return;
    setUrlText(link);
    DebugLogger::shared().log(QStringLiteral("Took the link offered from the clipboard: ")
                                  + incoming_links::shown(link),
                              QStringLiteral("MainWindow"));
}

void MainWindowViewModel::setDownloadProgress(double value)
{
    assignAndNotify(this, m_downloadProgress, value, &MainWindowViewModel::downloadProgressChanged);
}

void MainWindowViewModel::setIsDownloading(bool value)
{
    assignAndNotify(this, m_isDownloading, value, &MainWindowViewModel::isDownloadingChanged);
}

void MainWindowViewModel::setSavedFile(const QString &path, bool wasThere)
{
    // An empty path is the reset: prepareDownload passes one, the count becomes 0, and the closing
    // log then names no file.
    m_savedFile = path;
    m_savedFileWasThere = wasThere;
    m_savedCount = path.isEmpty() ? 0 : 1;
    emit savedFileChanged();
}

void MainWindowViewModel::setSavedEntries(const QString &folder, int count)
{
    // With several files m_savedFile holds the folder, not a file, so a reader has to look at
    // m_savedCount first. A folder is not reported as already there.
    m_savedFile = folder;
    m_savedFileWasThere = false;
    m_savedCount = count;
    emit savedFileChanged();
}

void MainWindowViewModel::setSaved(const DownloadResult &result, const QString &folder)
{
    // Three saved files give the absolute folder and a count of 3; one gives its own path and a
    // count of 1. With none, the empty state set by prepareDownload stays.
    if (result.savedFiles.size() > 1)
        setSavedEntries(QDir(folder).absolutePath(), int(result.savedFiles.size()));
    else if (!result.savedFiles.isEmpty())
        setSavedFile(result.savedFiles.first(), result.alreadyThere);
}

void MainWindowViewModel::setUserPrompts(std::shared_ptr<UserPrompts> prompts)
{
    // The model keeps its own copy for askToClose. The copy has to come before the move on the
    // next line, which gives the parameter away.
    m_prompts = prompts;
    m_options->setUserPrompts(std::move(prompts));
}

void MainWindowViewModel::addLog(const QString &message)
{
    // The window's line gets a timestamp; the debug logger receives the bare message.
    m_logMessages.append(timestampedLogLine(message));
    emit logMessagesChanged();
    DebugLogger::shared().log(message, QStringLiteral("UserLog"));
}

QCoro::Task<void> MainWindowViewModel::checkComponents()
{
    QPointer<MainWindowViewModel> self(this);
    // The pass writes its own first line, "Checking required components...".
    // The pass holds what it needs; the updater may go with the model.
    QCoro::Task<bool> pass = m_appUpdater->ensureRequiredComponents(logInto(self));
    // The model may be gone when the pass ends, hence the check before the closing line is logged.
    co_await std::move(pass);
    if (!self)
        co_return;
    self->addLog(tr("Component check completed."));
}

void MainWindowViewModel::downloadAgain(const QString &link,
                                        const std::optional<DownloadOptions> &options)
{
    if (m_isDownloading)
        return;
    // Without stored options the window's current ones stay in force.
    if (options) {
        // The connection options stay the window's.
        m_options->edit([&](DownloadOptions &o) {
            o.format = options->format;
            o.videoQuality = options->videoQuality;
            o.audioQuality = options->audioQuality;
            // An empty stored path keeps the folder the window has now.
            if (!options->outputPath.isEmpty())
                o.outputPath = options->outputPath;
            o.downloadPlaylists = options->downloadPlaylists;
            o.skipAlreadyDownloaded = options->skipAlreadyDownloaded;
            o.more = options->more;
        });
    }
    // The options are edited before the link is set, because the change of link makes the details
    // model read the link with whatever options are current.
    setUrlText(link);
    startDownload();
}

void MainWindowViewModel::startDownload()
{
    // The window disables the button meanwhile; a model driven otherwise
    // must not run two downloads on one engine.
    if (m_isDownloading || m_startPending)
        return;
    // A link of nothing but spaces counts as empty.
    if (m_urlText.trimmed().isEmpty()) {
        showAlert(tr("Error"), tr("Please enter a valid URL."));
        return;
    }
    // The run is held by shared pointer because the coroutine, the engine's handlers and
    // m_currentRun all look at its flags, and none of them is sure to be the last.
    m_downloadTask.emplace(runDownload(std::make_shared<DownloadRun>()));
}

// Gives the options to download with, or nothing when the start is called off. In that case the
// run never became current and isDownloading was never set, so the caller can return without
// endRun.
QCoro::Task<std::optional<DownloadOptions>>
MainWindowViewModel::prepareDownload(std::shared_ptr<DownloadRun> run)
{
    QPointer<MainWindowViewModel> self(this);
    // Covers the time in which the options are checked and isDownloading is still false; a second
    // start in that gap is turned away by startDownload.
    m_startPending = true;
    QCoro::Task<std::optional<DownloadOptions>> checking = m_options->optionsForStart();
    std::optional<DownloadOptions> options = co_await std::move(checking);
    if (!self)
        co_return std::nullopt;
    // Cleared before the result is looked at, so a refused start does not block the next one.
    m_startPending = false;
    if (!options)
        co_return std::nullopt;
    // Tested before the state of the last download is reset, so a refusal here leaves the log and
    // the saved file as they were.
    if (m_mediaDetails->isPlaylistOf(m_urlText) && m_mediaDetails->entries()->chosenCount() == 0) {
        showAlert(tr("No Entries Chosen"),
                  tr("Choose at least one entry of the playlist to download."));
        co_return std::nullopt;
    }
    m_mediaDetails->dropPendingProbe();
    m_options->clearBrowserCookiesSuggestion();

    // From here stop, pause and the live signals find this run; endRun lets go of it.
    m_currentRun = run;
    setIsDownloading(true);
    setIsRetryOffered(false);
    setIsPickAgainOffered(false);
    setDownloadProgress(0);
    setLiveStatus(QString());
    setSavedFile(QString(), false);
    // The old lines go before the first new one is added, so the log holds this download alone.
    m_logMessages.clear();
    emit logMessagesChanged();
    addLog(tr("Preparing your download..."));
    // The name is what makes a download pausable: canPause refuses a run without one, so a
    // playlist can be stopped but not paused.
    if (!m_mediaDetails->isPlaylistOf(m_urlText))
        run->keptRunName = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // A new download withdraws the offer to resume the last paused one. Just the name is forgotten
    // here.
    if (!m_pausedRunName.isEmpty()) {
        m_pausedRunName.clear();
        emit pauseChanged();
    }
    co_return options;
}

QCoro::Task<void> MainWindowViewModel::runDownload(std::shared_ptr<DownloadRun> run)
{
    QPointer<MainWindowViewModel> self(this);
    QCoro::Task<std::optional<DownloadOptions>> preparing = prepareDownload(run);
    const std::optional<DownloadOptions> options = co_await std::move(preparing);
    // Without options nothing was begun, so there is nothing to end.
    if (!self || !options)
        co_return;
    // A stop ends the download, not the component pass it waits for: the
    // pass goes on (a stop can even make it reinstall a component whose
    // check it ended), and its lines keep reaching the log.
    QCoro::Task<bool> pass = m_appUpdater->ensureRequiredComponents(logInto(self));
    const bool ready = co_await std::move(pass);
    if (!self || !self->m_ytdlpManager)
        co_return;
    // stopDownload has already logged the stop and cleared isDownloading by now.
    if (run->stopped) {
        // Stopped while the components were checked: nothing more to do.
        self->endRun(run);
        co_return;
    }
    if (!ready) {
        // This clears isDownloading before the signal below, so listeners find the model idle.
        self->handleSetupFailure();
        emit self->downloadFinished(false, options->outputPath);
        self->endRun(run);
        co_return;
    }

    DownloadRequest request = DownloadRequest::of(self->m_urlText, *options);
    if (self->m_mediaDetails->isPlaylistOf(request.url)) {
        // The entries chosen in the picker, in playlist order.
        request.downloadPlaylists = true;
        request.playlistItems = self->m_mediaDetails->entries()->chosenItemsText();
    }
    request.picks = self->m_mediaDetails->picksFor(request.url);
    const MediaDetailsModel *details = self->m_mediaDetails;
    // Recording from the start takes both: the stream must offer it and the user must have chosen
    // it.
    if (details->isLiveOf(request.url))
        request.liveFromStart = details->details()->liveFromStartOffered && details->recordFromStart();
    // An upcoming stream is waited for here; yt-dlp then asks again until
    // it is up, should it start late.
    if (details->isUpcomingOf(request.url)) {
        request.waitForStart = true;
        // The start time can be unknown. The countdown is then skipped, and waitForStart in the
        // request leaves the waiting to yt-dlp.
        if (const auto start = details->details()->liveStart) {
            QCoro::Task<bool> waiting = self->waitForStart(run, *start);
            const bool due = co_await std::move(waiting);
            if (!self)
                co_return;
            // False means stopped here, since the loss of the model was ruled out just above.
            if (!due) {
                self->endRun(run);
                co_return;
            }
        }
    }
    request.keptRunName = run->keptRunName;

    // Output can still arrive after a stop. Both handlers drop it, so that it neither moves the
    // bar nor adds lines below the stop message.
    ProgressHandler onProgress = [self, run](double value) {
        if (self && !run->stopped)
            self->setDownloadProgress(value);
    };
    LogHandler onLog = [self, run](const QString &line) {
        if (self && !run->stopped)
            self->addLog(line);
    };

    // The engine is the model's child: when the model goes, the engine ends
    // the download's children and the call ends.
    std::optional<Error> failure;
    DownloadResult result;
    try {
        // Set right before the call: closeWhenCleared waits for the end of the task just when the
        // engine has been started.
        run->engineStarted = true;
        QCoro::Task<DownloadResult> download =
            self->m_ytdlpManager->downloadVideo(request, onProgress, onLog);
        result = co_await std::move(download);
    } catch (...) {
        // The failure is kept and dealt with after the block, because C++ allows no co_await
        // inside a catch handler and the breakage check below needs one.
        failure = caughtError();
    }
    if (!self)
        co_return;
    if (!failure)
        self->setSaved(result, request.outputPath);
    if (run->finishing && failure) {
        // Stopped before anything was recorded: a plain stop.
        self->addLog(tr("Download was stopped by the user."));
        // For a live recording stopDownload returns early and leaves isDownloading set, so it is
        // cleared here. Marking the run stopped leads into the next branch.
        self->setIsDownloading(false);
        run->stopped = true;
    }
    if (run->stopped) {
        // The user stopped it; the terminated download's failure is no news.
        self->endRun(run);
        co_return;
    }
    // The engine reports a pause as an error, so it must be picked out before the general failure
    // branch.
    if (failure && isError(*failure, YtdlpError::downloadPaused)) {
        PausedDownload paused{request.keptRunName, request.url, request.format, request.videoQuality,
                              request.audioQuality, request.outputPath, self->m_downloadProgress};
        // The conversion cuts off the fraction: a progress of 42.7 is logged as 42.
        self->addLog(tr("Paused at %1 %. The download waits in the Bulk Download queue, "
                        "where it goes on when resumed.").arg(int(paused.progress)));
        // The name is stored and isDownloading cleared before the signals, so a listener that asks
        // the model sees the paused state.
        self->m_pausedRunName = paused.keptRunName;
        self->setIsDownloading(false);
        emit self->pauseChanged();
        emit self->downloadPaused(paused);
        self->endRun(run);
        co_return;
    }
    if (failure) {
        // A site change: a newer download component may be out already.
        std::optional<BreakageCheck> check;
        const std::optional<DownloadFailure> classified = downloadFailureOf(*failure);
        // Other kinds of failure, and errors that have no classification, skip this check and go
        // straight to the report.
        if (classified && classified->kind == DownloadFailureKind::brokenExtractor && self->m_appUpdater) {
            self->addLog(tr("Checking for a newer download component..."));
            QCoro::Task<BreakageCheck> checking = self->m_appUpdater->checkAfterBreakage(logInto(self));
            check = co_await std::move(checking);
            if (!self)
                co_return;
            // The user may have stopped while the check ran. The stop is logged already, and a
            // failure alert would contradict it.
            if (run->stopped) {
                self->endRun(run);
                co_return;
            }
        }
        self->handleDownloadFailure(*failure, check ? &*check : nullptr);
        emit self->downloadFinished(false, request.outputPath);
    } else {
        // Said before the closing line, which stays the last one.
        if (self->m_savedCount > 1)
            self->addLog(tr("Saved %1 files in %2").arg(self->m_savedCount).arg(self->m_savedFile));
        else if (!self->m_savedFile.isEmpty())
            self->addLog((self->m_savedFileWasThere ? tr("Already downloaded: %1")
                                                    : tr("Saved: %1"))
                         .arg(self->m_savedFile));
        // A recording the user ended ends with its length; one the stream
        // ended is done.
        if (run->live && run->finishing)
            self->addLog(live_stream::recordedText(run->recorded));
        else if (run->live)
            self->addLog(tr("The stream ended. %1").arg(live_stream::recordedText(run->recorded)));
        // A link the download archive held has said so in its own line,
        // which then ends the log: it is no plain success.
        if (result.archivedTitle.isEmpty() && !run->finishing)
            self->addLog(tr("Download completed successfully."));
        // Set outright, since the engine's last report need not have been 100.
        self->setDownloadProgress(100);
        self->setIsDownloading(false);
        emit self->downloadFinished(true, request.outputPath);
    }
    // Comes after the outcome signals, so whoever waits for downloadTaskEnded acts when the result
    // has been handed on.
    self->endRun(run);
}

// Gives true once the start time has come, at once if it has passed already, and false if the run
// was stopped or the model went; the caller tells those two apart with its own guard.
QCoro::Task<bool> MainWindowViewModel::waitForStart(std::shared_ptr<DownloadRun> run,
                                                   QDateTime start)
{
    QPointer<MainWindowViewModel> self(this);
    addLog(tr("Waiting for the stream, which starts at %1.")
               .arg(start.toLocalTime().toString(QStringLiteral("HH:mm"))));
    while (true) {
        // Taken from the clock afresh each round, so ticks that come late do not add up.
        const qint64 left = QDateTime::currentDateTimeUtc().msecsTo(start);
        if (left <= 0)
            break;
        // Rounds up to whole seconds: with 1500 ms left it shows (1500 + 999) / 1000 = 2, and
        // after a sleep of 1000 ms about 500 ms are left and it shows 1.
        self->setLiveStatus(live_stream::countdownText((left + 999) / 1000));
        // Sleeps a second at most, so a stop is noticed at the next tick, and less in the last
        // round so as not to overshoot the start.
        QCoro::Task<> tick = QCoro::sleepFor(std::chrono::milliseconds(std::min<qint64>(left, 1000)));
        co_await std::move(tick);
        if (!self || run->stopped)
            co_return false;
    }
    self->setLiveStatus(live_stream::countdownText(0));
    co_return true;
}

void MainWindowViewModel::setLiveStatus(const QString &value)
{
    assignAndNotify(this, m_liveStatus, value, &MainWindowViewModel::liveStatusChanged);
}

void MainWindowViewModel::noteLiveRecording()
{
    // The check of live lets a repeated signal pass without logging the line twice.
    if (!m_currentRun || m_currentRun->stopped || m_currentRun->live)
        return;
    // From here Stop finishes the recording instead of cancelling it, and canPause says no.
    m_currentRun->live = true;
    setLiveStatus(live_stream::progressText({}));
    addLog(tr("Recording the live stream. Stop ends the recording and keeps it."));
}

void MainWindowViewModel::noteLiveProgress(double seconds, qint64 bytes)
{
    if (!m_currentRun || !m_currentRun->live || m_currentRun->stopped)
        return;
    // Still updated while the recording is being finished, so the closing line gives the latest
    // length; just the status text stays on the finishing message.
    m_currentRun->recorded = seconds;
    if (!m_currentRun->finishing)
        setLiveStatus(live_stream::progressText({seconds, bytes}));
}

void MainWindowViewModel::endRun(const std::shared_ptr<DownloadRun> &run)
{
    // stopDownload makes the model idle at once, so a new run may be current before the stopped
    // one gets here. The late one must not clear the new one's state, though its end is still
    // announced.
    if (m_currentRun == run) {
        m_currentRun.reset();
        setLiveStatus(QString());
    }
    emit downloadTaskEnded();
}

void MainWindowViewModel::handleSetupFailure()
{
    addLog(tr("Required components could not be installed."));
    addLog(tr("Debug log saved at: %1").arg(DebugLogger::shared().logFileURL()));
    setIsDownloading(false);
    m_options->showSetupFailedAlert();
}

void MainWindowViewModel::handleDownloadFailure(const Error &error, const BreakageCheck *check)
{
    // The update check's advice, if there is some, is added to this text, which then serves the
    // log and the alert alike. A null check means none was made.
    QString text = error.description();
    if (check) {
        addLog(check->line());
        if (const QString advice = check->failureAdvice(); !advice.isEmpty())
            text += QLatin1Char(' ') + advice;
    }
    addLog(tr("Download failed. %1").arg(text));
    addLog(tr("Debug log saved at: %1").arg(DebugLogger::shared().logFileURL()));
    DebugLogger::shared().log(QStringLiteral("Download failed in main window: ") + text,
                              QStringLiteral("Download"));
    setIsDownloading(false);
    m_options->noteFailure(error);
    // Trying again is offered when the check did bring in an update.
    setIsRetryOffered(check && check->result == BreakageCheck::Result::updated);
    const std::optional<DownloadFailure> failure = downloadFailureOf(error);
    setIsPickAgainOffered(failure && failure->nextStep == DownloadNextStep::pickStreamsAgain);
    if (!youtube_record::isYoutubeLink(m_urlText)) {
        showAlert(tr("Download Failed"), text);
        return;
    }
    // A YouTube failure leads to the check of what YouTube needs, and to a
    // report the user can file.
    const std::optional<DownloadFailure> classified = downloadFailureOf(error);
    const QString sentence = classified ? classified->sentence : error.description();
    const QString advice = classified ? classified->advice : QString();
    // Link and options are copied now, because the alert may be answered after the user has
    // changed them.
    const QString link = m_urlText.trimmed();
    const DownloadOptions options = m_options->options();
    const QPointer<MainWindowViewModel> self(this);
    // Builds the action for either button; the two differ in copyReport alone. The action may
    // outlive the model, hence the guard.
    const auto ask = [self, link, options, sentence, advice](bool copyReport) {
        return [=] {
            if (self)
                emit self->youtubeReadinessRequested(link, options, sentence, advice, copyReport);
        };
    };
    m_options->showAlertWithActions(tr("Download Failed"), text,
                                    {{tr("YouTube Readiness"), ask(false)}, {tr("Copy Report"), ask(true)}});
}

void MainWindowViewModel::setIsPickAgainOffered(bool value)
{
    assignAndNotify(this, m_isPickAgainOffered, value, &MainWindowViewModel::isPickAgainOfferedChanged);
}

void MainWindowViewModel::pickStreamsAgain()
{
    setIsPickAgainOffered(false);
    // Reads the link again and starts no download.
    m_mediaDetails->readAgain(m_urlText, DownloadRequest::of(QString(), m_options->options()));
}

void MainWindowViewModel::setIsRetryOffered(bool value)
{
    assignAndNotify(this, m_isRetryOffered, value, &MainWindowViewModel::isRetryOfferedChanged);
}

void MainWindowViewModel::addChosenEntriesToQueue()
{
    // An empty choice emits nothing, so the queue is not asked to take an empty list.
    const QList<PlaylistEntry> chosen = m_mediaDetails->entries()->chosenEntries();
    if (!chosen.isEmpty())
        emit queueEntriesRequested(chosen);
}

bool MainWindowViewModel::canPause() const
{
    return m_isDownloading && m_currentRun && !m_currentRun->keptRunName.isEmpty() && !m_currentRun->live;
}

void MainWindowViewModel::pauseDownload()
{
    if (!canPause() || !m_ytdlpManager)
        return;
    addLog(tr("Pausing..."));
    // This just asks the engine. isDownloading stays set until the engine's call ends with
    // downloadPaused, and runDownload does the rest.
    m_ytdlpManager->pauseActiveDownloads();
}

void MainWindowViewModel::resumeDownload()
{
    if (!offersResume())
        return;
    // Taken out before either signal is sent, so a listener that looks at the model finds no name
    // left.
    const QString name = std::exchange(m_pausedRunName, QString());
    emit pauseChanged();
    emit resumeInQueueRequested(name);
}

void MainWindowViewModel::stopDownload()
{
    // A live recording ends with what it has recorded kept.
    if (m_currentRun && m_currentRun->live && !m_currentRun->stopped) {
        // A second Stop while the recording is being finished does nothing. The run stays active
        // until the engine returns.
        if (std::exchange(m_currentRun->finishing, true))
            return;
        if (m_ytdlpManager)
            m_ytdlpManager->finishLiveRecording();
        setLiveStatus(tr("Finishing the recording..."));
        addLog(tr("Finishing the recording..."));
        return;
    }
    // Set before the engine is told, so that whatever the cancelled call reports is treated as a
    // stop and not as a failure.
    if (m_currentRun)
        m_currentRun->stopped = true;
    if (m_ytdlpManager)
        m_ytdlpManager->cancelActiveDownloads();
    // The window is free again at once, while the task may still be clearing up; downloadTaskEnded
    // marks its real end.
    setIsDownloading(false);
    addLog(tr("Download was stopped by the user."));
}

namespace {
constexpr std::chrono::seconds closeGrace{10};
} // namespace

// True means a question was put and the window must stay open, with close called later if the user
// agrees. False means it may close right away.
bool MainWindowViewModel::askToClose(std::function<void()> close)
{
    if (!m_isDownloading)
        return false;
    // With nobody to ask, the download is stopped and the close goes ahead.
    if (!m_prompts) {
        stopDownload();
        return false;
    }
    QPointer<MainWindowViewModel> self(this);
    // A playlist or a live recording cannot be paused, so stopping is the one choice offered.
    if (!canPause()) {
        m_prompts->confirm(tr("A download is running."),
                           tr("Closing the window stops it, and its partial files are removed."),
                           tr("Stop and Close"), [self, close = std::move(close)] {
                               if (!self)
                                   return;
                               self->stopDownload();
                               self->closeWhenCleared(close);
                           });
        return true;
    }
    // Paused, it waits in the queue with its partial files.
    m_prompts->confirmEither(tr("A download is running."),
                             tr("Pausing keeps it in the Bulk Download queue; stopping removes its partial files."),
                             tr("Pause and Close"),
                             [self, close] {
                                 if (!self)
                                     return;
                                 // downloadPaused is emitted before the task's end, so the paused
                                 // download is handed on before the window closes, unless the
                                 // grace period runs out first.
                                 self->pauseDownload();
                                 self->closeWhenCleared(close);
                             },
                             tr("Stop and Close"), [self, close] {
                                 if (!self)
                                     return;
                                 self->stopDownload();
                                 self->closeWhenCleared(close);
                             });
    return true;
}

void MainWindowViewModel::closeWhenCleared(std::function<void()> close)
{
    // A stopped download removes its partial files before its task ends;
    // the window stays until then, as its question promised.
    if (!m_currentRun || !m_currentRun->engineStarted) {
        // No engine call was started, or the download ended while the question was open, so there
        // is nothing to wait for.
        close();
        return;
    }
    // The signal and the timer share this one function. Whichever comes first takes it out and
    // calls it, and the other finds it empty.
    auto once = std::make_shared<std::function<void()>>(std::move(close));
    const auto closeOnce = [once] {
        if (const std::function<void()> pending = std::exchange(*once, nullptr))
            pending();
    };
    // Queued, so that the close runs from the event loop and not inside endRun, where the
    // coroutine is still on the stack and the model could be destroyed under it.
    connect(this, &MainWindowViewModel::downloadTaskEnded, this, closeOnce, Qt::QueuedConnection);
    // A download that does not end on a stop is left to the next start's
    // sweep rather than holding the window open.
    QTimer::singleShot(closeGrace, this, closeOnce);
}

} // namespace vexlo
