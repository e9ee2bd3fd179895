#pragma once

#include "engine/browser_profiles.h"
#include "engine/download_options.h"
#include "platform/error.h"
#include "platform/user_prompts.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace vexlo {

// The download options of one window, as the user sets them: the shared part
// of the main and bulk window models. It stores the connection options under
// the window's key prefix ("main", "bulk"), asks for folders and cookies
// files, and checks the options with an alert before a start. Lives on the
// main thread.
class DownloadOptionsModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString selectedFormat READ selectedFormat WRITE setSelectedFormat NOTIFY
                   selectedFormatChanged)
    Q_PROPERTY(QString selectedVideoQuality READ selectedVideoQuality WRITE
                   setSelectedVideoQuality NOTIFY selectedVideoQualityChanged)
    Q_PROPERTY(QString selectedAudioQuality READ selectedAudioQuality WRITE
                   setSelectedAudioQuality NOTIFY selectedAudioQualityChanged)
    Q_PROPERTY(QString outputPath READ outputPath WRITE setOutputPath NOTIFY outputPathChanged)
    Q_PROPERTY(bool downloadPlaylists READ downloadPlaylists WRITE setDownloadPlaylists NOTIFY
                   downloadPlaylistsChanged)
    Q_PROPERTY(bool useProxy READ useProxy WRITE setUseProxy NOTIFY useProxyChanged)
    Q_PROPERTY(QString proxyURL READ proxyURL WRITE setProxyURL NOTIFY proxyURLChanged)
    Q_PROPERTY(bool useCookies READ useCookies WRITE setUseCookies NOTIFY useCookiesChanged)
    Q_PROPERTY(QString cookiesFilePath READ cookiesFilePath WRITE setCookiesFilePath NOTIFY
                   cookiesFilePathChanged)
    Q_PROPERTY(bool skipAlreadyDownloaded READ skipAlreadyDownloaded WRITE
                   setSkipAlreadyDownloaded NOTIFY skipAlreadyDownloadedChanged)
    Q_PROPERTY(bool useBrowserCookies READ useBrowserCookies WRITE setUseBrowserCookies NOTIFY
                   useBrowserCookiesChanged)
    Q_PROPERTY(bool browserCookiesSuggested READ browserCookiesSuggested NOTIFY
                   browserCookiesSuggestedChanged)
    Q_PROPERTY(QString saveProblem READ saveProblem NOTIFY saveProblemChanged)

public:
    struct Storage
    {
        QString keyPrefix;
        // A chosen output folder is stored and read back at creation.
        bool storesOutputPath = false;
    };

    explicit DownloadOptionsModel(Storage storage, QObject *parent = nullptr);

    // What a download started now would use.
    DownloadOptions options() const { return m_options; }

    QString selectedFormat() const { return m_options.format; }
    QString selectedVideoQuality() const { return m_options.videoQuality; }
    QString selectedAudioQuality() const { return m_options.audioQuality; }
    QString outputPath() const { return m_options.outputPath; }
    bool downloadPlaylists() const { return m_options.downloadPlaylists; }
    bool useProxy() const { return m_options.useProxy; }
    QString proxyURL() const { return m_options.proxyURL; }
    bool useCookies() const { return m_options.useCookies; }
    QString cookiesFilePath() const { return m_options.cookiesFilePath; }
    bool skipAlreadyDownloaded() const { return m_options.skipAlreadyDownloaded; }
    bool useBrowserCookies() const { return m_options.useBrowserCookies; }
    BrowserCookiesChoice browserCookies() const { return m_options.browserCookies; }

    void setSelectedFormat(const QString &value);
    void setSelectedVideoQuality(const QString &value);
    void setSelectedAudioQuality(const QString &value);
    void setOutputPath(const QString &value);
    void setDownloadPlaylists(bool value);
    void setUseProxy(bool value);
    void setProxyURL(const QString &value);
    void setUseCookies(bool value);
    void setCookiesFilePath(const QString &value);
    void setSkipAlreadyDownloaded(bool value);
    // One source of cookies at a time: turning on the file turns off the
    // browser, and the other way round.
    void setUseBrowserCookies(bool value);
    void setBrowserCookies(const BrowserCookiesChoice &value);

    // The browsers and profiles on this machine, once scanBrowsers() has
    // looked (the scan reads files on a worker thread), with a line for each
    // one that cannot be used. Before the first scan ends a chosen browser
    // keeps its choice; without one the first profile found is chosen.
    const BrowserScan &installedBrowsers() const { return m_browsers; }
    bool hasScannedBrowsers() const { return m_browsersScanned; }
    QCoro::Task<void> scanBrowsers();

    // After a failure whose next step is a browser's cookies (a bot check,
    // an age check, an unreadable store), the window offers the way there.
    bool browserCookiesSuggested() const { return m_browserCookiesSuggested; }
    // Takes a failure's error (on from it when it asks for cookies).
    void noteFailure(const Error &error);
    void clearBrowserCookiesSuggestion();

    // The "More Options" section. Each change is stored under the window's
    // prefix at once, apart from the time range, which is one download's.
    MoreOptions moreOptions() const { return m_options.more; }
    void setMoreOptions(const MoreOptions &value);
    // The item's length in seconds when the window knows it, so that a time
    // range past it is refused.
    void setKnownLength(std::optional<double> seconds) { m_knownLength = seconds; }

    void setUserPrompts(std::shared_ptr<UserPrompts> prompts) { m_prompts = std::move(prompts); }
    void showAlert(const QString &title, const QString &message);
    void showAlertWithActions(const QString &title, const QString &message,
                              const QList<UserPrompts::AlertAction> &actions);
    // The alert of a run whose components could not be installed.
    void showSetupFailedAlert();

    void setDefaultOutputPath();
    // The proxy's passwords come back from the desktop's secret store a
    // moment later (proxyPasswordsRestored).
    void loadConnectionSettings();
    bool proxyPasswordsPending() const { return m_proxyPasswordsPending; }
    // Ends once the passwords are back (or the store gave up), so that a
    // download started meanwhile still goes through its proxy.
    QCoro::Task<void> waitForProxyPasswords();
    void saveConnectionSettings();
    void saveOutputPath();
    // The line the window shows while what it stored could not be written
    // ("Your settings could not be saved: <reason>"); empty again once a
    // write succeeds. The next change writes it again.
    QString saveProblem() const { return m_saveProblem; }
    // The proxy and cookies check; false after an alert that says why.
    bool validateConnectionOptions();
    // Every check before a start: the connection options, then the section's
    // time range, subtitle languages and SponsorBlock categories.
    bool validateOptions();
    void loadMoreOptions();
    void saveMoreOptions();

    void chooseOutputFolder();
    void chooseCookiesFile();

signals:
    void selectedFormatChanged();
    void selectedVideoQualityChanged();
    void selectedAudioQualityChanged();
    void outputPathChanged();
    void downloadPlaylistsChanged();
    void useProxyChanged();
    void proxyURLChanged();
    void useCookiesChanged();
    void cookiesFilePathChanged();
    void skipAlreadyDownloadedChanged();
    void useBrowserCookiesChanged();
    void browserCookiesChanged();
    void installedBrowsersChanged();
    void browserCookiesSuggestedChanged();
    void saveProblemChanged();
    void proxyPasswordsRestored();
    void moreOptionsChanged();

private:
    void takeWriteOutcome(const QString &failure);
    QCoro::Task<void> restoreProxyPasswords();

    const Storage m_storage;
    DownloadOptions m_options;
    std::shared_ptr<UserPrompts> m_prompts;
    BrowserScan m_browsers;
    bool m_browsersScanned = false;
    bool m_browserCookiesSuggested = false;
    QString m_saveProblem;
    // This window changed the settings and has not seen them written.
    bool m_awaitingWrite = false;
    bool m_proxyPasswordsPending = false;
    // The proxy text as the settings file gave it, before its passwords.
    QString m_proxyTextLoaded;
    std::optional<double> m_knownLength;
};

} // namespace vexlo
