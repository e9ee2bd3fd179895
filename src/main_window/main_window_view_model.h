#pragma once

#include "options/download_options_model.h"
#include "platform/user_prompts.h"
#include "platform/error.h"
#include "engine/media_details.h"
#include "engine/ytdlp_manager.h"
#include "storage/file_manager_helper.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class MainWindowViewTest;

namespace vexlo {

class AppUpdater;
struct BreakageCheck;
class ClipboardOffer;
class MediaDetailsModel;
class YtdlpManager;

// The single download of the main window: what the user entered, the log and
// progress, the start-up component check, and one download from start to
// its final message. Lives on the main thread.
class MainWindowViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString urlText READ urlText WRITE setUrlText NOTIFY urlTextChanged)
    Q_PROPERTY(QStringList logMessages READ logMessages NOTIFY logMessagesChanged)
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY downloadProgressChanged)
    Q_PROPERTY(bool isDownloading READ isDownloading NOTIFY isDownloadingChanged)
    Q_PROPERTY(bool isRetryOffered READ isRetryOffered NOTIFY isRetryOfferedChanged)
    Q_PROPERTY(QString liveStatus READ liveStatus NOTIFY liveStatusChanged)

public:
    explicit MainWindowViewModel(QObject *parent = nullptr);
    ~MainWindowViewModel() override;

    // The format, qualities, folder, playlist and connection options, shared
    // in kind with the bulk window; the view binds to it.
    DownloadOptionsModel *downloadOptions() const { return m_options; }

    QString urlText() const { return m_urlText; }
    QStringList logMessages() const { return m_logMessages; }
    double downloadProgress() const { return m_downloadProgress; }
    bool isDownloading() const { return m_isDownloading; }
    // A download broke on a changed site and a newer download component is
    // installed since: the window offers to try it again.
    bool isRetryOffered() const { return m_isRetryOffered; }
    // A stream picked for the link is no longer offered: the window offers
    // to read the link again and pick from what it offers now.
    bool isPickAgainOffered() const { return m_isPickAgainOffered; }
    void pickStreamsAgain();
    // What a live download is at instead of a percentage: "Starts in 14
    // min", "Recording 1:02:03 · 340 MB"; empty for any other download.
    QString liveStatus() const { return m_liveStatus; }
    // The file the last download saved (absolute), empty until one ends
    // well, and whether it was there already so nothing was downloaded.
    QString savedFile() const { return m_savedFile; }
    bool savedFileWasThere() const { return m_savedFileWasThere; }
    // How many files the last download saved: a playlist's several, in the
    // folder savedFile() then names.
    int savedCount() const { return m_savedCount; }

    void setUrlText(const QString &value);

    // The link offered from the clipboard (when the user opted in).
    ClipboardOffer *clipboardOffer() const { return m_clipboardOffer; }
    // The window became active with this text on the clipboard; a window
    // busy with a download offers nothing.
    void considerClipboardText(const QString &text);
    // The one press that takes the offer: the link fills the link field.
    void useOfferedLink();

    // Where alerts and open panels go; the window installs its own.
    void setUserPrompts(std::shared_ptr<UserPrompts> prompts);

    // Runs the component pass and logs around it. Started when the window
    // appears; callers need not keep or await the task.
    QCoro::Task<void> checkComponents();
    // Checks the input and starts the download task; returns at once.
    void startDownload();
    // Ends the running download and keeps its partial files: it goes to the
    // Bulk Download queue as Paused (one place keeps paused downloads
    // across restarts). A playlist's download cannot pause.
    void pauseDownload();
    bool canPause() const;
    // After a Pause, Resume stands in its place until the next download.
    bool offersResume() const { return !m_isDownloading && !m_pausedRunName.isEmpty(); }
    void resumeDownload();
    void stopDownload();
    // Starts the failed download again, with what the fields hold now.
    void retryDownload() { startDownload(); }
    // Downloads `link` again (the history asks): with `options`, what it ran
    // with (the connection options stay the window's), or with the current
    // ones when there are none. Nothing while a download runs.
    void downloadAgain(const QString &link, const std::optional<DownloadOptions> &options);
    // Closing the window while a download runs asks first: false when nothing
    // runs (the close goes on); else true, and `close` runs once the user
    // agreed and the download was stopped.
    bool askToClose(std::function<void()> close);
    void addLog(const QString &message);

    void showAlert(const QString &title, const QString &message)
    {
        m_options->showAlert(title, message);
    }

    // True from startDownload until the download task has ended, which after
    // a stop can be a little later than isDownloading turning false.
    bool isDownloadTaskRunning() const { return m_currentRun != nullptr; }

    // What the link holds, probed while the user types or pastes.
    MediaDetailsModel *mediaDetails() const { return m_mediaDetails; }
    // Asks for the playlist's chosen entries in the Bulk Download queue.
    void addChosenEntriesToQueue();

    FileManagerHelper fileManager;

signals:
    void urlTextChanged();
    void logMessagesChanged();
    void downloadProgressChanged();
    void isDownloadingChanged();
    void isRetryOfferedChanged();
    void isPickAgainOfferedChanged();
    void liveStatusChanged();
    void savedFileChanged();
    // The download task has ended, however it ended.
    void downloadTaskEnded();
    // A download ended by itself (not stopped): whether it succeeded, and
    // the folder it saved into.
    void downloadFinished(bool succeeded, const QString &savedIn);
    // These playlist entries go to the Bulk Download queue.
    void queueEntriesRequested(const QList<vexlo::PlaylistEntry> &entries);
    // A paused download goes to the queue, which keeps it across restarts;
    // Resume asks the queue to go on with it.
    void downloadPaused(const vexlo::PausedDownload &paused);
    void resumeInQueueRequested(const QString &keptRunName);
    void pauseChanged();
    // A failed YouTube download's alert asks for the readiness check with
    // its link, options and failure (and, with `copyReport`, its report).
    void youtubeReadinessRequested(const QString &link, const vexlo::DownloadOptions &options,
                                   const QString &failure, const QString &advice, bool copyReport);

private:
    // The view's tests show states a real download would reach.
    friend class ::MainWindowViewTest;
    // The README's pictures show a finished download's end.
    friend class MainWindowModelAccess;

    struct DownloadRun
    {
        bool stopped = false;
        QString keptRunName; // a Pause keeps its files under this name
        bool engineStarted = false; // from here on it may leave partial files
        bool live = false;          // it records a live stream
        bool finishing = false;     // Stop asked the recording to finish
        double recorded = 0;        // seconds of the stream recorded
    };

    QCoro::Task<void> runDownload(std::shared_ptr<DownloadRun> run);
    // Counts down to an upcoming stream's start; false when stopped meanwhile
    // or the model went.
    QCoro::Task<bool> waitForStart(std::shared_ptr<DownloadRun> run, QDateTime start);
    void setLiveStatus(const QString &value);
    void noteLiveRecording();
    void noteLiveProgress(double seconds, qint64 bytes);
    // The options checked and stored, and the window set for a download;
    // none after an alert.
    QCoro::Task<std::optional<DownloadOptions>> prepareDownload(std::shared_ptr<DownloadRun> run);
    void handleSetupFailure();
    void handleDownloadFailure(const Error &error, const BreakageCheck *check = nullptr);
    void setIsRetryOffered(bool value);
    void setIsPickAgainOffered(bool value);
    void endRun(const std::shared_ptr<DownloadRun> &run);
    void closeWhenCleared(std::function<void()> close);
    void setDownloadProgress(double value);
    void setIsDownloading(bool value);
    void setSavedFile(const QString &path, bool wasThere);
    void setSavedEntries(const QString &folder, int count);
    void setSaved(const DownloadResult &result, const QString &folder);

    QString m_urlText;
    QString m_pausedRunName;
    QStringList m_logMessages;
    double m_downloadProgress = 0;
    bool m_isDownloading = false;
    bool m_isRetryOffered = false;
    bool m_isPickAgainOffered = false;
    QString m_liveStatus;
    // A start waits for its options' checks and the proxy's passwords.
    bool m_startPending = false;
    QString m_savedFile;
    bool m_savedFileWasThere = false;
    int m_savedCount = 0;

    // Children of the model: they go with it, and the engine's download
    // children with the engine. A pass under way keeps its own installer.
    QPointer<YtdlpManager> m_ytdlpManager;
    QPointer<AppUpdater> m_appUpdater;
    MediaDetailsModel *m_mediaDetails = nullptr;
    std::optional<QCoro::Task<void>> m_downloadTask;
    std::shared_ptr<DownloadRun> m_currentRun;
    DownloadOptionsModel *m_options;
    std::shared_ptr<UserPrompts> m_prompts;
    ClipboardOffer *m_clipboardOffer;
};

} // namespace vexlo
