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

struct OptionField;

// The download options of one window, as the user sets them: the shared part
// of the main and bulk window models. Its rows (options/option_fields.h) are
// stored under the window's key prefix ("main", "bulk"); it asks for folders
// and cookies files, and checks the options with an alert before a start.
// Lives on the main thread.
class DownloadOptionsModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(vexlo::DownloadOptions options READ options WRITE setOptions NOTIFY optionsChanged)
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
    // One source of cookies at a time: turning on the file turns off the
    // browser, and the other way round. The rows stored at each change are
    // written here.
    void setOptions(const DownloadOptions &value);
    // setOptions with a changed copy of options().
    template<typename Change>
    void edit(Change &&change)
    {
        DownloadOptions value = m_options;
        change(value);
        setOptions(value);
    }

    // Every check before a start (the connection options, then the "More
    // Options"), with an alert that says what is wrong; then the options are
    // stored, and once the proxy's passwords are back from the secret store
    // the options to start with. None after an alert.
    QCoro::Task<std::optional<DownloadOptions>> optionsForStart();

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
    // moment after creation (proxyPasswordsRestored).
    bool proxyPasswordsPending() const { return m_proxyPasswordsPending; }
    // Ends once the passwords are back (or the store gave up), so that a
    // download started meanwhile still goes through its proxy.
    QCoro::Task<void> waitForProxyPasswords();
    // Writes every stored row (a start does).
    void store();
    // The line the window shows while what it stored could not be written
    // ("Your settings could not be saved: <reason>"); empty again once a
    // write succeeds. The next change writes it again.
    QString saveProblem() const { return m_saveProblem; }
    // The checks of optionsForStart; false after an alert that says why.
    bool validateOptions();

    void chooseOutputFolder();
    void chooseCookiesFile();

signals:
    void optionsChanged();
    void installedBrowsersChanged();
    void browserCookiesSuggestedChanged();
    void saveProblemChanged();
    void proxyPasswordsRestored();

private:
    bool keeps(const OptionField &field) const;
    void load();
    void storeRow(const OptionField &field);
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
