#include "engine/ytdlp_manager.h"

#include "engine/youtube_record.h"
#include "engine/batch_output.h"
#include "engine/download_failure.h"
#include "engine/download_journal.h"
#include "engine/download_recorder.h"
#include "engine/live_stream.h"
#include "engine/prepared_run.h"
#include "engine/run_folder.h"
#include "engine/run_secrets.h"
#include "engine/ytdlp_arguments.h"
#include "platform/child_run.h"
#include "platform/file_writer.h"
#include "platform/line_stream.h"
#include "platform/process_launcher.h"
#include "platform/sleep_inhibitor.h"
#include "storage/debug_logger.h"
#include "storage/process_output_collector.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QRegularExpression>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <memory>
#include <utility>

namespace vexlo {

namespace {

const QString downloadCategory = QStringLiteral("Download");
constexpr int outputBound = 60000;
constexpr int failureTailLength = 4000;

void logDownload(const QString &message)
{
    DebugLogger::shared().log(message, downloadCategory);
}

std::optional<double> lineProgress(QStringView line)
{
    if (!line.contains(u"[download]") || !line.contains(u'%'))
        return std::nullopt;
    qsizetype i = 0;
    const qsizetype size = line.size();
    while (i < size) {
        while (i < size && line[i].isSpace())
            ++i;
        const qsizetype begin = i;
        while (i < size && !line[i].isSpace())
            ++i;
        const QStringView piece = line.mid(begin, i - begin);
        if (piece.size() < 2 || piece.back() != u'%')
            continue;
        bool ok = false;
        const double value = piece.chopped(1).toDouble(&ok);
        // "nan%" and "inf%" read as numbers but are no percent.
        if (ok && std::isfinite(value))
            return value;
    }
    return std::nullopt;
}

} // namespace

namespace {

// The quoted or plain file name after `marker` in `line`, or empty.
QString nameAfter(QStringView line, QStringView marker)
{
    const qsizetype at = line.indexOf(marker);
    if (at < 0)
        return {};
    QStringView rest = line.mid(at + marker.size()).trimmed();
    if (rest.size() >= 2 && rest.front() == u'"' && rest.back() == u'"')
        rest = rest.mid(1, rest.size() - 2);
    return rest.toString();
}

// The files a piece of yt-dlp's output says it is creating: each stream's
// download, the merger's and the extractor's targets, thumbnails. A file
// that is there already is announced as "already been downloaded" instead.
QStringList createdFileNames(QStringView text)
{
    QStringList names;
    LineStream::forEachLine(text, [&names](QStringView line) {
        QString name;
        if (line.contains(u"Destination: "))
            name = nameAfter(line, u"Destination: ");
        else if (line.contains(u"Merging formats into "))
            name = nameAfter(line, u"Merging formats into ");
        else if (line.contains(u"Writing video thumbnail") && line.contains(u" to: "))
            name = nameAfter(line, u" to: ");
        if (!name.isEmpty())
            names << name;
    });
    return names;
}

} // namespace

namespace {

// Says once per run that its journal could not be written: a kill would
// then leave its partial files to the user.
struct JournalFailureLog
{
    QString id;
    bool said = false;

    void note(const file_writer::Written &written)
    {
        if (written.ok() || std::exchange(said, true))
            return;
        logDownload(QStringLiteral("Download %1 could not record its files: %2")
                        .arg(id, written.reason()));
    }
};

// Ended by a signal from outside (a Stop, the quit), not by a fault of its own.
bool endedFromOutside(const ChildEnding &ending)
{
    if (ending.ownerGone && !ending.succeeded())
        return true;
    if (ending.kind != ChildEnding::Kind::Signalled || ending.timedOut)
        return false;
    return ending.signal == SIGTERM || ending.signal == SIGKILL || ending.signal == SIGINT
        || ending.signal == SIGHUP;
}

// Takes the lines that begin with `marker` out of `piece`; their rest.
QStringList takeMarkedLines(QString &piece, const QString &marker)
{
    QStringList marked;
    if (!piece.contains(marker))
        return marked;
    piece = LineStream::withoutLines(piece, [&marked, &marker](QStringView line) {
        if (!line.startsWith(marker))
            return false;
        marked << line.mid(marker.size()).toString();
        return true;
    });
    return marked;
}

QCoro::Task<void> removeRunFolder(QString path)
{
    // A named future: g++ 12 mishandles temporaries inside co_await.
    QFuture<void> removing = QtConcurrent::run([path] { RunFolder::removeFolder(path); });
    co_await removing;
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QList<double> YtdlpManager::progressValues(const QString &text)
{
    QList<double> values;
    LineStream::forEachLine(text, [&](QStringView line) {
        if (const auto value = lineProgress(line))
            values.append(*value);
    });
    return values;
}

QStringList YtdlpManager::statusMessages(const QString &text)
{
    QStringList messages;
    LineStream::forEachLine(text, [&](QStringView line) {
        // Most lines are progress lines, which never give a status line;
        // a file found there already is news, though it carries the marker,
        // and so is an entry the download archive holds.
        if (line.contains(u"[download]", Qt::CaseInsensitive)) {
            if (line.contains(u"has already been downloaded"))
                messages.append(tr("This item is already downloaded."));
            else if (line.contains(u"Unable to resume"))
                messages.append(tr("The server cannot resume this download, so it starts over."));
            else if (const auto archived = archivedEntry(line.trimmed().toString()))
                messages.append(alreadyDownloadedLine(*archived));
            return;
        }
        if (auto message = statusMessage(line.toString()))
            messages.append(std::move(*message));
    });
    return messages;
}

std::optional<QString> YtdlpManager::statusMessage(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString lower = trimmed.toLower();
    const auto has = [&lower](const char *word) { return lower.contains(QLatin1String(word)); };
    if (const auto archived = archivedEntry(trimmed))
        return alreadyDownloadedLine(*archived);
    if (has("[download]"))
        return std::nullopt;
    if (has("destination:"))
        return tr("Preparing output file...");
    if (has("merging formats") || has("extracting audio") || has("post-process")
        || has("postprocess"))
        return tr("Processing media...");
    if (has("embedding") || has("thumbnail"))
        return tr("Adding media details...");
    if (has("already been downloaded"))
        return tr("This item is already downloaded.");
    // yt-dlp reading the chosen browser's store is no sign of a problem:
    // "[Cookies] Extracting cookies from firefox", "Extracted 3 cookies from chrome".
    static const QRegularExpression browserStore(QStringLiteral(
        "^(\\[cookies\\] )?extract(ing|ed \\d+) cookies from "
        "(firefox|chrome|chromium|brave|edge|opera|vivaldi|safari|whale)\\b"));
    if (browserStore.match(lower).hasMatch())
        return tr("Reading the browser's cookies...");
    if (has("sign in") || has("cookies") || has("login"))
        return tr("This item needs account access. Add a cookies.txt file and try again.");
    if (has("proxy"))
        return tr("Proxy connection failed. Please check the proxy address and try again.");
    if (has("error:") || has("unable to"))
        return errorLineMessage(trimmed);
    return std::nullopt;
}

std::optional<QString> YtdlpManager::archivedEntry(const QString &line)
{
    // "[download] <title> has already been recorded in the archive", or
    // "[<extractor>] <id>: has already ..." when the link alone names it.
    static const QLatin1String marker(" has already been recorded in the archive");
    const qsizetype at = line.indexOf(marker);
    const qsizetype close = line.indexOf(u']');
    if (at < 0 || !line.startsWith(u'[') || close < 0 || close > at)
        return std::nullopt;
    QString name = line.mid(close + 1, at - close - 1).trimmed();
    if (name.endsWith(u':'))
        name.chop(1);
    return name.trimmed();
}

QString YtdlpManager::alreadyDownloadedLine(const QString &title)
{
    return tr("Already downloaded: %1").arg(title);
}

QString YtdlpManager::errorLineMessage(const QString &line)
{
    // A full disk or a name too long is no fault of the link: said first
    // as the failure itself will say it.
    const DownloadFailure failure = classifyDownloadFailure(line);
    if (failure.kind == DownloadFailureKind::noSpaceLeft
        || failure.kind == DownloadFailureKind::fileNameTooLong)
        return failure.sentence;
    const QString lower = line.toLower();
    const auto has = [&lower](const char *word) { return lower.contains(QLatin1String(word)); };
    if (has("unsupported url"))
        return tr("This link is not supported.");
    if (has("private video") || has("unavailable"))
        return tr("This media is unavailable.");
    if (has("network") || has("timed out") || has("connection"))
        return tr("Network connection failed. Please check your connection and try again.");
    return tr("The download could not continue. Please check the link and try again.");
}

namespace {

// "[info] x: Downloading 1 format(s): 137+140" names the streams to come.
std::optional<int> announcedStreams(QStringView line)
{
    const qsizetype at = line.indexOf(u"format(s): ");
    if (at < 0 || !line.contains(u"[info]"))
        return std::nullopt;
    const QStringView formats = line.mid(at + 11).trimmed();
    if (formats.isEmpty())
        return std::nullopt;
    return int(formats.count(u'+')) + 1;
}

// A stream's percent as a part of the whole download, never lower than
// what was shown before.
double overallPercent(DownloadOutputState &state, double streamPercent)
{
    const int streams = std::max(1, state.streams);
    const int done = std::clamp(state.stream, 0, streams - 1);
    const double value = (done * 100.0 + streamPercent) / streams;
    state.overall = std::max(state.overall, std::clamp(value, 0.0, 100.0));
    return state.overall;
}

// "[download] Downloading item 2 of 3" (older releases: "video 2 of 3").
std::optional<std::pair<int, int>> playlistEntry(QStringView line)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(\[download\] Downloading (?:item|video) (\d+) of (\d+))"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return std::pair{match.captured(1).toInt(), match.captured(2).toInt()};
}

// The title in a file name the output template made: without its folder,
// extension, stream suffix (".f137") and id (" [abc]").
QString titleOfFile(const QString &path)
{
    static const QRegularExpression tail(QStringLiteral(R"((\.f\d+)?( \[[^\]]+\])?$)"));
    QString title = QFileInfo(path).completeBaseName();
    title.remove(tail);
    return title;
}

// The file an entry's line names: its first destination, or the file
// yt-dlp found there already.
QString entryFile(QStringView line)
{
    if (line.contains(u"Destination: "))
        return nameAfter(line, u"Destination: ");
    if (line.contains(u"has already been downloaded")) {
        QStringView rest = line.mid(line.indexOf(u']') + 1).trimmed();
        return rest.left(rest.indexOf(u" has already been downloaded")).toString();
    }
    return {};
}

// An entry the download archive held, or a file a post-processor writes
// (as the status lines tell them). Most lines are progress lines: each test
// is cheap for them.
void noteArchiveAndWrites(QStringView line, DownloadOutputState &state)
{
    if (line.trimmed().endsWith(u"has already been recorded in the archive")) {
        if (const auto archived = YtdlpManager::archivedEntry(line.trimmed().toString())) {
            state.archivedTitle = *archived;
            return;
        }
    }
    if (line.contains(u"[download]"))
        return;
    if (line.contains(u"destination:", Qt::CaseInsensitive)
        && !line.contains(u"[download]", Qt::CaseInsensitive))
        state.wroteFile = true;
}

} // namespace

void YtdlpManager::handleDownloadOutput(const QString &text, DownloadOutputState &state,
                                        const ProgressHandler &progressHandler,
                                        const LogHandler &logHandler)
{
    // A handler may end the engine's owner; stop as soon as that happens.
    const QPointer<YtdlpManager> self(this);
    QList<double> values;
    QStringList entryLines;
    std::optional<live_stream::Progress> live;
    LineStream::forEachLine(text, [&](QStringView line) {
        if (const auto recorded = live_stream::progressOf(line)) {
            live = recorded;
            return;
        }
        if (const auto entry = playlistEntry(line)) {
            // The next entry of a playlist counts from 0 again.
            std::tie(state.entry, state.entries) = *entry;
            state.entryNamed = false;
            state.stream = -1;
            state.overall = 0;
            state.lastLoggedProgress = -1;
            return;
        }
        if (state.entries > 0 && !state.entryNamed) {
            if (const QString file = entryFile(line); !file.isEmpty()) {
                state.entryNamed = true;
                ++state.namedEntries;
                entryLines << tr("Entry %1 of %2: %3").arg(state.entry).arg(state.entries).arg(titleOfFile(file));
            }
        }
        noteArchiveAndWrites(line, state);
        if (line.contains(u"[download]")) {
            if (line.contains(u"Destination: "))
                ++state.stream;
            if (const auto printed = lineProgress(line))
                values << overallPercent(state, std::clamp(*printed, 0.0, 100.0));
        } else if (const auto streams = announcedStreams(line)) {
            // The next item of a playlist counts from 0 again.
            if (state.stream >= 0) {
                state.stream = -1;
                state.overall = 0;
            }
            state.streams = *streams;
        }
    });
    for (const QString &line : entryLines) {
        if (logHandler)
            logHandler(line);
        if (!self)
            return;
    }
    // One report per piece: a recording prints a line or two a second.
    if (live) {
        emit liveProgress(live->seconds, live->bytes);
        if (!self)
            return;
    }
    for (const double value : values) {
        state.sawProgress = true;
        if (progressHandler)
            progressHandler(value);
        if (!self)
            return;
        const int percent = int(std::floor(value));
        if (percent == state.lastLoggedProgress)
            continue;
        if (percent <= 98 && percent % 5 != 0)
            continue;
        state.lastLoggedProgress = percent;
        if (logHandler)
            logHandler(tr("Downloading... %1%").arg(percent));
        if (!self)
            return;
    }
    for (const QString &message : statusMessages(text)) {
        // The thumbnail is fetched before anything downloads; it is added
        // to the file afterwards. A line is said once in a row.
        if (message == state.lastStatus
            || (!state.sawProgress && message == QLatin1String("Adding media details...")))
            continue;
        state.lastStatus = message;
        if (logHandler)
            logHandler(message);
        if (!self)
            return;
    }
}

YtdlpManager::YtdlpManager(QObject *parent) : QObject(parent) {}

// Running downloads name the engine as their children's owner: those
// children end with it.
YtdlpManager::~YtdlpManager() = default;

QCoro::Task<DownloadResult> YtdlpManager::downloadVideo(DownloadRequest request,
                                              ProgressHandler progressHandler,
                                              LogHandler logHandler)
{
    // The desktop stays awake until this call ends, however it ends.
    const SleepInhibitor::Hold awake = SleepInhibitor::hold();
    const QString url = request.url.trimmed();
    const QPointer<YtdlpManager> self(this);
    const QString ytDlpPath = fileManager.ytDlpPath;
    const QString versionText = ytDlpDescription(ytDlpPath);
    // However it ends, the download leaves its records for the history.
    const QString marker = DownloadRecorder::randomMarker();
    DownloadRecorder recorder(request, url, marker, versionText);
    const auto recordEnd = [&recorder](const Error &error) {
        recorder.finish(error == makeError(YtdlpError::downloadStopped)
                                || error == makeError(YtdlpError::downloadPaused)
                            ? DownloadRecord::Outcome::stopped
                            : DownloadRecord::Outcome::failed,
                        error.description());
        return error;
    };
    QCoro::Task<std::shared_ptr<PreparedRun>> preparing =
        prepareRun(fileManager, request, RunKind::download, QPointer<QObject>(this), downloadCategory);
    std::shared_ptr<PreparedRun> prepared;
    try {
        prepared = co_await std::move(preparing);
    } catch (const Error &error) {
        throw recordEnd(error);
    }
    if (!self)
        throw recordEnd(makeError(YtdlpError::downloadStopped));
    const QString id = prepared->id;
    const std::shared_ptr<bool> pauseFlag = watchForPause();
    RunFolder runFolder(request.outputPath, request.keptRunName);
    if (runFolder.path().isEmpty()) {
        logDownload(QStringLiteral("Download %1 could not make its folder in %2: %3")
                        .arg(id, request.outputPath, errnoText(runFolder.error())));
        throw recordEnd(Error::storageWrite(runFolder.error()));
    }
    if (!request.keptRunName.isEmpty()) {
        QFuture<RunFolder::Leftover> taking =
            QtConcurrent::run([&runFolder] { return runFolder.takeLeftover(); });
        const RunFolder::Leftover leftover = co_await taking;
        if (!self)
            throw recordEnd(makeError(YtdlpError::downloadStopped));
        if (leftover != RunFolder::Leftover::none)
            logDownload(QStringLiteral("Download %1 goes on from a paused run (%2).")
                            .arg(id, leftover == RunFolder::Leftover::same ? QStringLiteral("its files")
                                                                          : QStringLiteral("changed files removed")));
        if (leftover == RunFolder::Leftover::changed && logHandler)
            logHandler(tr("The partial file changed while the download was paused, so it starts over."));
        else if (leftover == RunFolder::Leftover::same && logHandler)
            logHandler(tr("Resuming the download..."));
        if (!self)
            throw recordEnd(makeError(YtdlpError::downloadStopped));
    }
    const QString savedMarker = BatchOutput::randomWord() + QStringLiteral(" saved ");
    QStringList arguments = prepared->arguments;
    arguments << ytdlp_arguments::runFolder(runFolder, savedMarker);
    if (!request.playlistItems.isEmpty())
        arguments << QStringLiteral("--playlist-items") << request.playlistItems;
    // Said before anything downloads: whether this run records a live stream.
    const QString liveMarker = BatchOutput::randomWord() + QStringLiteral(" live ");
    arguments << ytdlp_arguments::liveStatusReport(liveMarker)
              << ytdlp_arguments::live(request.liveFromStart, request.waitForStart);
    arguments << DownloadRecorder::arguments(marker) << QStringLiteral("--") << url;
    ++m_downloadsStarted;

    logDownload(QStringLiteral("Starting download %1. Output folder: %2").arg(id, request.outputPath));
    youtube_record::noteLink(url);
    logDownload(QStringLiteral("Download %1 arguments: %2").arg(id, run_secrets::redactedArguments(arguments)));

    // This run's own state: a stopped run still reporting back touches
    // nothing of the next one.
    ProcessOutputCollector collector(QStringLiteral("DownloadOutput"), outputBound);
    DownloadOutputState state;
    DownloadResult result;
    // What this run creates outlives an application killed meanwhile.
    DownloadJournal journal(fileManager.tempFolderPath, runFolder.path());
    JournalFailureLog journalLog{id};
    int skippedCookieLines = 0;
    int moveError = 0;
    const auto fileFinished = [&runFolder, &result, &moveError, &logHandler, &recorder, id,
                               outputFolder = QDir(request.outputPath)](const QString &file) {
        const RunFolder::Moved moved = runFolder.moveOut(file);
        recorder.fileMoved(moved);
        if (moved.error != 0) {
            logDownload(QStringLiteral("Download %1 could not move %2 into the output folder: %3")
                            .arg(id, file, errnoText(moved.error)));
            moveError = moved.error;
            return;
        }
        if (moved.path.isEmpty())
            return;
        const QString path = outputFolder.absoluteFilePath(QFileInfo(moved.path).fileName());
        result.alreadyThere = moved.wasAlreadyThere && (result.savedFiles.isEmpty() || result.alreadyThere);
        if (!result.savedFiles.contains(path))
            result.savedFiles << path;
        // The user's file of that name stays as it was.
        if (moved.wasAlreadyThere && logHandler)
            logHandler(tr("This item is already downloaded."));
    };
    const auto deliver = [self, &collector, &state, &progressHandler, &logHandler,
                          &journal, &journalLog, &savedMarker, &liveMarker, &fileFinished,
                          &skippedCookieLines, &recorder](const QString &output) {
        // yt-dlp quotes every cookies line it cannot read; a file chosen by
        // mistake (notes with a password) must not reach the log that way.
        QString piece = run_secrets::withoutCookieWarnings(output, skippedCookieLines);
        for (const QString &status : takeMarkedLines(piece, liveMarker)) {
            if (status != QLatin1String("is_live"))
                continue;
            // A kill of the application now leaves a recording worth keeping.
            journalLog.note(journal.markLive());
            if (self)
                emit self->liveRecordingStarted();
        }
        const QStringList finished = takeMarkedLines(piece, savedMarker);
        for (const QString &file : finished)
            fileFinished(file);
        piece = recorder.take(piece);
        if (piece.isEmpty())
            return;
        collector.append(piece);
        const QStringList created = createdFileNames(piece);
        if (!created.isEmpty())
            journalLog.note(journal.add(created));
        if (self)
            self->handleDownloadOutput(piece, state, progressHandler, logHandler);
    };

    ChildRun run = prepared->childRun(fileManager, arguments, request.outputPath);
    run.onStandardOutput = deliver;
    run.onStandardError = deliver;
    run.owner = this;
    QCoro::Task<ChildEnding> running = runChild(std::move(run));
    const ChildEnding ending = co_await std::move(running);
    // From here on the engine may be gone: only locals are used.
    if (skippedCookieLines > 0)
        logDownload(QStringLiteral("Download %1: yt-dlp skipped %2 cookie lines.")
                        .arg(id)
                        .arg(skippedCookieLines));

    // A Pause keeps the partial files of a kept folder for the next run.
    if (*pauseFlag && endedFromOutside(ending) && !request.keptRunName.isEmpty()) {
        QFuture<void> keeping = QtConcurrent::run([&runFolder] { runFolder.keepPaused(); });
        co_await keeping;
        logDownload(QStringLiteral("Download %1 was paused at %2%.").arg(id).arg(state.overall, 0, 'f', 1));
        throw recordEnd(makeError(YtdlpError::downloadPaused));
    }
    // Whatever else the ending, what is left in the run's folder is partial.
    QCoro::Task<void> removing = removeRunFolder(runFolder.path());
    co_await std::move(removing);

    if (ending.kind == ChildEnding::Kind::FailedToStart) {
        const Error error = Error::posix(ending.startErrno);
        logDownload(QStringLiteral("Download %1 (%2) failed to start: %3").arg(id, versionText, error.description()));
        throw recordEnd(error);
    }
    if (endedFromOutside(ending)) {
        logDownload(QStringLiteral("Download %1 was stopped. Last output: %2")
                        .arg(id, collector.lastCharacters(failureTailLength)));
        throw recordEnd(makeError(YtdlpError::downloadStopped));
    }
    if (!ending.succeeded()) {
        const int status = ending.kind == ChildEnding::Kind::Signalled ? ending.signal
                                                                       : ending.exitStatus;
        logDownload(QStringLiteral("Download %1 (%2) failed with status %3. Last output: %4")
                        .arg(id, versionText)
                        .arg(status)
                        .arg(collector.lastCharacters(failureTailLength)));
        // A stop (a signal) is no news about the link; an exit tells why.
        if (ending.kind == ChildEnding::Kind::Signalled)
            throw recordEnd(makeError(YtdlpError::downloadFailed));
        // The output reached the collector with the request's secrets redacted.
        const DownloadFailure failure = request.picks.isEmpty()
            ? classifyDownloadFailure(collector.output())
            : classifyPickedDownloadFailure(collector.output());
        youtube_record::noteFailure(url, failure);
        logDownload(QStringLiteral("Download %1 failure: %2%3")
                        .arg(id, downloadFailureKindName(failure.kind),
                             failure.matchedLine.isEmpty()
                                 ? QString()
                                 : QStringLiteral(" (") + failure.matchedLine + QLatin1Char(')')));
        // A partial file on a full disk took no more room than until the
        // run's folder went, above.
        throw recordEnd(failure.toError());
    }
    if (ending.ownerGone)
        throw recordEnd(makeError(YtdlpError::downloadStopped));
    if (moveError != 0)
        throw recordEnd(Error::storageWrite(moveError));
    logDownload(QStringLiteral("Download %1 completed successfully.").arg(id));
    recorder.finish(DownloadRecord::Outcome::saved);
    if (!state.wroteFile)
        result.archivedTitle = state.archivedTitle;
    co_return result;
}

QCoro::Task<BatchEnding> YtdlpManager::downloadBatch(DownloadRequest request, QStringList links,
                                                     QStringList extraArguments,
                                                     BatchHandlers handlers)
{
    const SleepInhibitor::Hold awake = SleepInhibitor::hold();
    const QPointer<YtdlpManager> self(this);
    const QString ytDlpPath = fileManager.ytDlpPath;
    QCoro::Task<std::shared_ptr<PreparedRun>> preparing =
        prepareRun(fileManager, request, RunKind::download, QPointer<QObject>(this), downloadCategory);
    const std::shared_ptr<PreparedRun> prepared = co_await std::move(preparing);
    if (!self)
        throw makeError(YtdlpError::downloadStopped);
    const QString id = prepared->id;
    const std::shared_ptr<bool> pauseFlag = watchForPause();
    RunFolder runFolder(request.outputPath, request.keptRunName);
    if (runFolder.path().isEmpty()) {
        logDownload(QStringLiteral("Download %1 could not make its folder in %2: %3")
                        .arg(id, request.outputPath, errnoText(runFolder.error())));
        throw Error::storageWrite(runFolder.error());
    }

    // Each item keeps its own output, so its failure is told from what
    // yt-dlp printed for it alone; the run's tail below copies every line
    // to the debug log once.
    struct Item
    {
        Item() : collector(QStringLiteral("DownloadOutput"), outputBound, false) {}
        ProcessOutputCollector collector;
        DownloadOutputState state;
        QStringList createdFiles;
        std::optional<DownloadRecorder> recorder;
    };
    std::vector<std::unique_ptr<Item>> items;
    const QString marker = DownloadRecorder::randomMarker();
    const QString versionText = ytDlpDescription(ytDlpPath);
    for (qsizetype i = 0; i < links.size(); ++i) {
        items.push_back(std::make_unique<Item>());
        items.back()->recorder.emplace(request, links.at(i), marker, versionText);
    }
    DownloadJournal journal(fileManager.tempFolderPath, runFolder.path());

    BatchOutput::Handlers mapped;
    mapped.started = [&handlers](int item) {
        if (handlers.started)
            handlers.started(item);
    };
    JournalFailureLog journalLog{id};
    mapped.line = [self, &items, &handlers, &journal, &journalLog](int item, const QString &line) {
        Item &state = *items[size_t(item)];
        if (state.recorder->takeLine(line))
            return;
        state.collector.append(line + u'\n');
        const QStringList created = createdFileNames(line);
        if (!created.isEmpty()) {
            state.createdFiles << created;
            journalLog.note(journal.add(created));
        }
        if (!self)
            return;
        const ProgressHandler progress = [&handlers, item](double value) {
            if (handlers.progress)
                handlers.progress(item, value);
        };
        const LogHandler log = [&handlers, item](const QString &text) {
            if (handlers.log)
                handlers.log(item, text);
        };
        self->handleDownloadOutput(line, state.state, progress, log);
    };
    mapped.ended = [&items, &handlers, &journal, &journalLog, &runFolder, &links, id](int item, bool failed,
                                                                                    const QString &file) {
        Item &state = *items[size_t(item)];
        BatchHandlers::ItemEnd end;
        if (failed) {
            const DownloadFailure found = classifyDownloadFailure(state.collector.output());
            youtube_record::noteFailure(links.value(item), found);
            logDownload(QStringLiteral("Download %1 item %2 failure: %3").arg(id).arg(item + 1)
                            .arg(downloadFailureKindName(found.kind)));
            end.failure = found.toError();
            // Its partial files stay in the run's folder until the run ends;
            // on a full disk they go at once.
            if (found.kind == DownloadFailureKind::noSpaceLeft) {
                QFuture<void> removing = QtConcurrent::run([folder = runFolder.path(), created = state.createdFiles] {
                    removePartialFiles(folder, created);
                });
                Q_UNUSED(removing);
            }
            state.recorder->finish(DownloadRecord::Outcome::failed, end.failure->description());
        } else {
            // Final now: before anyone can call the entry Completed, no
            // sweep may take its file any more.
            journalLog.note(journal.finish(state.createdFiles));
            const RunFolder::Moved moved = runFolder.moveOut(file);
            if (moved.error != 0) {
                logDownload(QStringLiteral("Download %1 item %2 could not move %3 into the output folder: %4")
                                .arg(id).arg(item + 1).arg(file, errnoText(moved.error)));
                end.failure = Error::storageWrite(moved.error);
            }
            if (!moved.path.isEmpty())
                end.result.savedFiles << moved.path;
            end.result.alreadyThere = moved.wasAlreadyThere;
            if (!state.state.wroteFile)
                end.result.archivedTitle = state.state.archivedTitle;
            // The user's file of that name stays as it was.
            if (moved.wasAlreadyThere && handlers.log)
                handlers.log(item, tr("This item is already downloaded."));
            state.recorder->fileMoved(moved);
            if (end.failure)
                state.recorder->finish(DownloadRecord::Outcome::failed, end.failure->description());
            else
                state.recorder->finish(DownloadRecord::Outcome::saved);
        }
        if (handlers.ended)
            handlers.ended(item, end);
    };
    BatchOutput output(links, std::move(mapped), BatchOutput::randomWord());

    QStringList arguments = prepared->arguments;
    // The record lines come first, so each is the item's before its end marker.
    arguments << ytdlp_arguments::runFolderHome(runFolder) << DownloadRecorder::arguments(marker) << QStringLiteral("--ignore-errors")
              << output.markerArguments() << extraArguments
              << QStringLiteral("--");
    for (const QString &link : std::as_const(links))
        arguments << link.trimmed();
    logDownload(QStringLiteral("Starting download %1 of %2 links with %3. Output folder: %4")
                    .arg(id)
                    .arg(links.size())
                    .arg(ytDlpDescription(ytDlpPath), request.outputPath));
    logDownload(QStringLiteral("Download %1 arguments: %2").arg(id, run_secrets::redactedArguments(arguments)));

    ProcessOutputCollector tail(QStringLiteral("DownloadOutput"), failureTailLength);
    ChildRun run = prepared->childRun(fileManager, arguments, request.outputPath);
    // One pipe keeps yt-dlp's errors in order with its markers.
    run.mergeStandardError = true;
    run.onStandardOutput = [&output, &tail](const QString &piece) {
        tail.append(piece);
        output.feed(piece);
    };
    run.owner = this;
    output.start();
    QCoro::Task<ChildEnding> running = runChild(std::move(run));
    const ChildEnding ending = co_await std::move(running);
    BatchEnding result;
    result.item = output.current();
    // A Pause keeps the running item's partial files in a kept folder.
    const bool paused = *pauseFlag && endedFromOutside(ending);
    if (paused && !request.keptRunName.isEmpty()) {
        QFuture<void> keeping = QtConcurrent::run([&runFolder] { runFolder.keepPaused(); });
        co_await keeping;
    } else {
        QCoro::Task<void> removing = removeRunFolder(runFolder.path());
        co_await std::move(removing);
    }

    if (ending.kind == ChildEnding::Kind::FailedToStart) {
        const Error error = Error::posix(ending.startErrno);
        logDownload(QStringLiteral("Download %1 failed to start: %2").arg(id, error.description()));
        throw error;
    }
    const bool wentThrough = ending.kind == ChildEnding::Kind::Exited
        && (ending.exitStatus == 0 || ending.exitStatus == 1) && !ending.ownerGone;
    if (wentThrough) {
        output.finishAll();
        result.item = -1;
        logDownload(QStringLiteral("Download %1 went through its links (status %2).")
                        .arg(id).arg(ending.exitStatus));
        co_return result;
    }
    logDownload(QStringLiteral("Download %1 ended at item %2. Last output: %3")
                    .arg(id).arg(result.item + 1).arg(tail.lastCharacters(failureTailLength)));
    if (endedFromOutside(ending)) {
        result.kind = paused ? BatchEnding::Kind::paused : BatchEnding::Kind::stopped;
        if (result.item >= 0)
            items[size_t(result.item)]->recorder->finish(DownloadRecord::Outcome::stopped,
                                                         makeError(YtdlpError::downloadStopped).description());
        co_return result;
    }
    result.kind = BatchEnding::Kind::died;
    if (ending.kind == ChildEnding::Kind::Signalled) {
        result.reason = makeError(YtdlpError::downloadFailed);
    } else {
        const QString output = result.item >= 0 ? items[size_t(result.item)]->collector.output()
                                                : tail.output();
        result.reason = classifyDownloadFailure(output).toError();
    }
    if (result.item >= 0)
        items[size_t(result.item)]->recorder->finish(DownloadRecord::Outcome::failed,
                                                     result.reason->description());
    co_return result;
}

void YtdlpManager::cancelActiveDownloads()
{
    // This engine's own downloads only (and the ffmpeg each one runs, which
    // is in its group): the other windows' work goes on.
    logDownload(QStringLiteral("Cancelling active download processes."));
    ProcessLauncher::signalGroupsOf(this, {ChildTool::YtDlp, ChildTool::Ffmpeg}, SIGTERM);
}

void YtdlpManager::finishLiveRecording()
{
    logDownload(QStringLiteral("Finishing the live recording."));
    // yt-dlp answers SIGINT by sending ffmpeg "q" and waiting for it, and
    // keeps the file of a live stream. ffmpeg, in its group, gets the signal
    // too, but a first one only ends it between packets: one still waiting
    // on a stalled stream (where "q" also waits unread) gets a second, to it
    // alone, which ends the read. It still finishes the file, less what it
    // was reading.
    ProcessLauncher::signalGroupsOf(this, {ChildTool::YtDlp}, SIGINT);
    const quint64 download = m_downloadsStarted;
    QTimer::singleShot(liveStallGrace, this, [this, download] {
        if (m_downloadsStarted == download)
            ProcessLauncher::signalGroupFollowersOf(this, {ChildTool::YtDlp}, SIGINT);
    });
    QTimer::singleShot(liveFinishGrace, this, [this, download] {
        if (m_downloadsStarted != download)
            return;
        logDownload(QStringLiteral("The live recording did not finish in time; stopping it."));
        ProcessLauncher::signalGroupsOf(this, {ChildTool::YtDlp}, SIGTERM);
    });
}

std::shared_ptr<bool> YtdlpManager::watchForPause()
{
    std::erase_if(m_pauseFlags, [](const std::weak_ptr<bool> &flag) { return flag.expired(); });
    auto flag = std::make_shared<bool>(false);
    m_pauseFlags.push_back(flag);
    return flag;
}

void YtdlpManager::pauseActiveDownloads()
{
    logDownload(QStringLiteral("Pausing active download processes."));
    for (const std::weak_ptr<bool> &watched : m_pauseFlags) {
        if (const std::shared_ptr<bool> flag = watched.lock())
            *flag = true;
    }
    ProcessLauncher::signalGroupsOf(this, {ChildTool::YtDlp, ChildTool::Ffmpeg}, SIGTERM);
}

void YtdlpManager::discardKeptRun(const QString &outputFolder, const QString &keptRunName)
{
    const QString path = RunFolder::keptPath(outputFolder, keptRunName);
    if (!path.isEmpty())
        RunFolder::removeFolder(path);
}

void YtdlpManager::cancelAllDownloads()
{
    logDownload(QStringLiteral("Cancelling every download process."));
    ProcessLauncher::signalGroups({ChildTool::YtDlp, ChildTool::Ffmpeg}, SIGTERM);
}

} // namespace vexlo
