#pragma once

#include "ui/user_prompts.h"
#include "platform/error.h"
#include "engine/media_details.h"
#include "storage/file_manager_helper.h"

#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

class MainWindowViewTest;

namespace vexlo {

class AppUpdater;
class MediaDetailsModel;
class YtdlpManager;

// The single download of the main window: what the user entered, the log and
// progress, the start-up component check, and one download from start to
// its final message. Lives on the main thread.
class MainWindowViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString urlText READ urlText WRITE setUrlText NOTIFY urlTextChanged)
    Q_PROPERTY(QString selectedFormat READ selectedFormat WRITE setSelectedFormat NOTIFY
                   selectedFormatChanged)
    Q_PROPERTY(QString selectedVideoQuality READ selectedVideoQuality WRITE
                   setSelectedVideoQuality NOTIFY selectedVideoQualityChanged)
    Q_PROPERTY(QString selectedMp3Quality READ selectedMp3Quality WRITE setSelectedMp3Quality
                   NOTIFY selectedMp3QualityChanged)
    Q_PROPERTY(QString outputPath READ outputPath WRITE setOutputPath NOTIFY outputPathChanged)
    Q_PROPERTY(QStringList logMessages READ logMessages NOTIFY logMessagesChanged)
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY downloadProgressChanged)
    Q_PROPERTY(bool isDownloading READ isDownloading NOTIFY isDownloadingChanged)
    Q_PROPERTY(bool downloadPlaylists READ downloadPlaylists WRITE setDownloadPlaylists NOTIFY
                   downloadPlaylistsChanged)
    Q_PROPERTY(bool useProxy READ useProxy WRITE setUseProxy NOTIFY useProxyChanged)
    Q_PROPERTY(QString proxyURL READ proxyURL WRITE setProxyURL NOTIFY proxyURLChanged)
    Q_PROPERTY(bool useCookies READ useCookies WRITE setUseCookies NOTIFY useCookiesChanged)
    Q_PROPERTY(QString cookiesFilePath READ cookiesFilePath WRITE setCookiesFilePath NOTIFY
                   cookiesFilePathChanged)

public:
    explicit MainWindowViewModel(QObject *parent = nullptr);
    ~MainWindowViewModel() override;

    static constexpr const char *useProxyKey = "mainUseProxy";
    static constexpr const char *proxyURLKey = "mainProxyURL";
    static constexpr const char *useCookiesKey = "mainUseCookies";
    static constexpr const char *cookiesFilePathKey = "mainCookiesFilePath";

    QString urlText() const { return m_urlText; }
    QString selectedFormat() const { return m_selectedFormat; }
    QString selectedVideoQuality() const { return m_selectedVideoQuality; }
    QString selectedMp3Quality() const { return m_selectedMp3Quality; }
    QString outputPath() const { return m_outputPath; }
    QStringList logMessages() const { return m_logMessages; }
    double downloadProgress() const { return m_downloadProgress; }
    bool isDownloading() const { return m_isDownloading; }
    bool downloadPlaylists() const { return m_downloadPlaylists; }
    bool useProxy() const { return m_useProxy; }
    QString proxyURL() const { return m_proxyURL; }
    bool useCookies() const { return m_useCookies; }
    QString cookiesFilePath() const { return m_cookiesFilePath; }

    void setUrlText(const QString &value);
    void setSelectedFormat(const QString &value);
    void setSelectedVideoQuality(const QString &value);
    void setSelectedMp3Quality(const QString &value);
    void setOutputPath(const QString &value);
    void setDownloadPlaylists(bool value);
    void setUseProxy(bool value);
    void setProxyURL(const QString &value);
    void setUseCookies(bool value);
    void setCookiesFilePath(const QString &value);

    // Where alerts and open panels go; the window installs its own.
    void setUserPrompts(std::shared_ptr<UserPrompts> prompts);

    // Runs the component pass and logs around it. Started when the window
    // appears; callers need not keep or await the task.
    QCoro::Task<void> checkComponents();
    // Checks the input and starts the download task; returns at once.
    void startDownload();
    void stopDownload();
    void chooseOutputFolder();
    void chooseCookiesFile();
    void addLog(const QString &message);

    void setDefaultOutputPath();
    void loadConnectionSettings();
    void saveConnectionSettings();
    bool validateConnectionOptions();
    void showAlert(const QString &title, const QString &message);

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
    void selectedFormatChanged();
    void selectedVideoQualityChanged();
    void selectedMp3QualityChanged();
    void outputPathChanged();
    void logMessagesChanged();
    void downloadProgressChanged();
    void isDownloadingChanged();
    void downloadPlaylistsChanged();
    void useProxyChanged();
    void proxyURLChanged();
    void useCookiesChanged();
    void cookiesFilePathChanged();
    // The download task has ended, however it ended.
    void downloadTaskEnded();
    // These playlist entries go to the Bulk Download queue.
    void queueEntriesRequested(const QList<vexlo::PlaylistEntry> &entries);

private:
    // The view's tests show states a real download would reach.
    friend class ::MainWindowViewTest;

    struct DownloadRun
    {
        bool stopped = false;
    };

    QCoro::Task<void> runDownload(std::shared_ptr<DownloadRun> run);
    void handleSetupFailure();
    void handleDownloadFailure(const Error &error);
    void endRun(const std::shared_ptr<DownloadRun> &run);
    void setDownloadProgress(double value);
    void setIsDownloading(bool value);

    QString m_urlText;
    QString m_selectedFormat = QStringLiteral("MP3");
    QString m_selectedVideoQuality = QStringLiteral("1080p");
    QString m_selectedMp3Quality = QStringLiteral("192k");
    QString m_outputPath;
    QStringList m_logMessages;
    double m_downloadProgress = 0;
    bool m_isDownloading = false;
    bool m_downloadPlaylists = false;
    bool m_useProxy = false;
    QString m_proxyURL;
    bool m_useCookies = false;
    QString m_cookiesFilePath;

    // Children of the model: they go with it, and the engine's download
    // children with the engine. A pass under way keeps its own installer.
    QPointer<YtdlpManager> m_ytdlpManager;
    QPointer<AppUpdater> m_appUpdater;
    MediaDetailsModel *m_mediaDetails = nullptr;
    QSettings m_userDefaults;
    std::optional<QCoro::Task<void>> m_downloadTask;
    std::shared_ptr<DownloadRun> m_currentRun;
    std::shared_ptr<UserPrompts> m_prompts;
};

} // namespace vexlo
