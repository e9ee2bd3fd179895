#pragma once

#include "engine/download_request.h"
#include "engine/download_result.h"
#include "engine/ytdlp_error.h"
#include "platform/child_run.h"
#include "storage/file_manager_helper.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vexlo {

// Receives percent values (0 to 100, as yt-dlp prints them) on the main thread.
using ProgressHandler = std::function<void(double)>;
// Receives short lines for the user, without timestamps, on the main thread.
using LogHandler = std::function<void(const QString &)>;

// What one download's output handling remembers from piece to piece; it lives
// in the download's call, so a stopped run that still reports cannot touch
// the next run's lines.
struct DownloadOutputState
{
    int lastLoggedProgress = -1; // whole percent of the last progress line
    // One overall percent over the streams of a split download: yt-dlp
    // counts each stream from 0 again.
    int streams = 1;            // from "Downloading N format(s): a+b"
    int stream = -1;            // the stream being downloaded, from its destination line
    double overall = 0;         // never goes back
    bool sawProgress = false;
    QString lastStatus;         // a status line is not repeated
    // A playlist: the entry yt-dlp is on, of how many ("Downloading item
    // 2 of 3"), whether its line was said, and how many entries had a file.
    int entry = 0;
    int entries = 0;
    bool entryNamed = false;
    int namedEntries = 0;
    // The download archive's last entry that was there already, and
    // whether anything was written: a download of archived entries alone
    // saves nothing.
    QString archivedTitle;
    bool wroteFile = false;
};

// What one yt-dlp that downloads several links in turn reports, by the
// link's position in the list; on the main thread.
struct BatchHandlers
{
    std::function<void(int item)> started;
    std::function<void(int item, double percent)> progress;
    std::function<void(int item, const QString &line)> log;
    struct ItemEnd
    {
        std::optional<Error> failure; // none: the item is done
        DownloadResult result;        // its file, when yt-dlp named it
    };
    std::function<void(int item, const ItemEnd &end)> ended;
};

// How a batch's yt-dlp ended.
struct BatchEnding
{
    enum class Kind {
        finished, // it went through every link; each item has ended
        stopped,  // a termination signal ended it (a Stop, the quit)
        paused,   // a Pause ended it; with a kept run folder the running item's files stay
        died,     // it ended any other way before the last link
    };
    Kind kind = Kind::finished;
    int item = -1;            // stopped or died: the item that was running, or -1
    std::optional<Error> reason; // died: what to tell the user
};

// The download engine: turns a request into yt-dlp's command line, runs it,
// and reports progress and phase lines. Its owners start one download at a
// time; a download's state lives in its call, and an engine that goes away
// ends the children of its running calls.
class YtdlpManager : public QObject
{
    Q_OBJECT
public:
    explicit YtdlpManager(QObject *parent = nullptr);
    ~YtdlpManager() override;

    // Runs one download. Returns what it saved when yt-dlp exited with
    // status 0; throws an Error (a YtdlpError case, or the platform's error
    // for the output folder or the process start) otherwise. Every progress
    // value and log line is delivered before it returns.
    QCoro::Task<DownloadResult> downloadVideo(DownloadRequest request, ProgressHandler progressHandler,
                                    LogHandler logHandler);

    // Downloads `links` with one yt-dlp, one after another, with the
    // request's options and yt-dlp's `extraArguments` (its sleeps). An item's
    // failure does not end the run. Throws what downloadVideo throws before
    // yt-dlp starts.
    QCoro::Task<BatchEnding> downloadBatch(DownloadRequest request, QStringList links,
                                           QStringList extraArguments, BatchHandlers handlers);

    // Stops this engine's running download (yt-dlp and the ffmpeg it runs);
    // the downloads of other engines, in other windows, go on. The stopped
    // call throws downloadStopped after removing its partial files.
    void cancelActiveDownloads();
    // Stops every yt-dlp and ffmpeg the application started, in any window.
    static void cancelAllDownloads();
    // Ends this engine's running download as a Pause: a download with a
    // kept run folder leaves its partial files there, and the call throws
    // downloadPaused (a batch ends as paused). Without a kept folder it is
    // a Stop.
    void pauseActiveDownloads();
    // Removes a paused download's kept run folder and what it holds
    // (a Stop of a paused entry). Blocking file work.
    static void discardKeptRun(const QString &outputFolder, const QString &keptRunName);

    // Ends this engine's live recording with its file kept: yt-dlp, told as
    // a terminal's Ctrl+C tells it, has its ffmpeg finish the file, fixes
    // the container and exits well, so the call returns as done. A recording
    // still running after `liveFinishGrace` is stopped like any download.
    void finishLiveRecording();
    std::chrono::milliseconds liveFinishGrace{30000};
    // How long a recorder waiting on a stalled stream is given to finish
    // by itself before its read is ended.
    std::chrono::milliseconds liveStallGrace{4000};

    // Output parsing, one chunk or line at a time.
    static QList<double> progressValues(const QString &text);
    static QStringList statusMessages(const QString &text);
    static std::optional<QString> statusMessage(const QString &line);
    // The title (or id) in yt-dlp's line for an entry its download archive
    // already holds, or none for any other line.
    static std::optional<QString> archivedEntry(const QString &line);
    // The status line for such an entry: "Already downloaded: <title>".
    static QString alreadyDownloadedLine(const QString &title);
    static QString errorLineMessage(const QString &line);

    // Hands the percent values of a piece of whole output lines, bounded to
    // 0..100, to `progressHandler` and then its status lines to `logHandler`,
    // with a "Downloading... <N>%" line for 0, 5, ..., 95 and each whole
    // percent above 98, never twice in a row within one `state`. Used for
    // every piece of a download's output; public for the benchmark.
    void handleDownloadOutput(const QString &text, DownloadOutputState &state,
                              const ProgressHandler &progressHandler,
                              const LogHandler &logHandler);

    const FileManagerHelper fileManager;

signals:
    // The running download records a live stream (yt-dlp says so before it
    // starts recording).
    void liveRecordingStarted();
    // How much of the stream a recording holds, and its size so far.
    void liveProgress(double seconds, qint64 bytes);

private:
    quint64 m_downloadsStarted = 0; // tells a finishing recording from the next one
    // A flag for one running call that pauseActiveDownloads sets.
    std::shared_ptr<bool> watchForPause();

    std::vector<std::weak_ptr<bool>> m_pauseFlags;
};

} // namespace vexlo
