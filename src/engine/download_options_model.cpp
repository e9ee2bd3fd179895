/*
 * Holds the download choices of one window in a DownloadOptions value, loads the stored part of
 * them when built and writes them back on request. The key prefix in Storage names the settings
 * each instance reads and writes, so the setters and the save methods meet only in m_options.
 * Stored proxy passwords and the browser scan arrive later through coroutines, and each checks
 * that the model still exists before it touches a member. Outcomes of writes come back through one
 * callback, which turns a failure into a text for the window. Code that needs the full proxy text
 * has to await waitForProxyPasswords first.
 */
#include "engine/download_options_model.h"

#include "engine/connection_check.h"
#include "engine/download_failure.h"
#include "platform/app_paths.h"
#include "platform/observable.h"
#include "platform/secret_store.h"
#include "platform/settings_keys.h"
#include "storage/debug_logger.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QUrl>

namespace vexlo {

namespace {

// A choice never made adds nothing to the settings file.
template<typename T>
void setOnceChosen(const SettingKey<T> &key, const T &value)
{
    // A value equal to the fallback is still written once the key exists. With a fallback of
    // false, turning a choice on stores true; turning it off again must store false, or the old
    // true would return at the next launch.
    if (value != key.fallback || settings::contains(key.name))
        settings::set(key, value);
}

} // namespace

// Order matters: the defaults go in first and stored values then replace them. Loading proxyURL
// also starts the password restore, so that may still be running when the constructor returns.
DownloadOptionsModel::DownloadOptionsModel(Storage storage, QObject *parent)
    : QObject(parent), m_storage(std::move(storage))
{
    // Every launch starts from these; only the connection options (and the
    // bulk window's chosen folder) are stored.
    m_options.format = QStringLiteral("MP3");
    m_options.videoQuality = QStringLiteral("1080p");
    m_options.audioQuality = QStringLiteral("192k");
    setDefaultOutputPath();
    if (m_storage.storesOutputPath) {
        // Only a stored text overrides the Downloads folder.
        const QVariant stored =
            settings::value(setting_keys::downloadOutputPath(m_storage.keyPrefix).name);
        // The type is checked on the raw value, so a stored value that is not text is passed over
        // and the Downloads folder set above stands.
        if (stored.typeId() == QMetaType::QString)
            setOutputPath(stored.toString());
    }
    loadConnectionSettings();
    loadMoreOptions();
    settings::onWritten(this, [this](const QString &failure) { takeWriteOutcome(failure); });
}

// Takes the outcome of a settings write, where an empty text means success. The flag stays up
// after a failure, so the next outcome is taken too and a success then clears the message. After a
// success it drops, and later outcomes are ignored until this model saves again.
void DownloadOptionsModel::takeWriteOutcome(const QString &failure)
{
    // Another window's write is that window's to tell.
    if (!m_awaitingWrite)
        return;
    m_awaitingWrite = !failure.isEmpty();
    const QString line = failure.isEmpty()
        ? QString()
        : tr("Your settings could not be saved: %1").arg(failure);
    assignAndNotify(this, m_saveProblem, line, &DownloadOptionsModel::saveProblemChanged);
}

// Like the other plain setters, this changes memory only. No save method here writes the format,
// the two qualities or the playlist choice, so they last as long as the model does.
void DownloadOptionsModel::setSelectedFormat(const QString &value)
{
    assignAndNotify(this, m_options.format, value, &DownloadOptionsModel::selectedFormatChanged);
}

void DownloadOptionsModel::setSelectedVideoQuality(const QString &value)
{
    assignAndNotify(this, m_options.videoQuality, value,
                    &DownloadOptionsModel::selectedVideoQualityChanged);
}

void DownloadOptionsModel::setSelectedAudioQuality(const QString &value)
{
    assignAndNotify(this, m_options.audioQuality, value,
                    &DownloadOptionsModel::selectedAudioQualityChanged);
}

void DownloadOptionsModel::setOutputPath(const QString &value)
{
    assignAndNotify(this, m_options.outputPath, value, &DownloadOptionsModel::outputPathChanged);
}

void DownloadOptionsModel::setDownloadPlaylists(bool value)
{
    assignAndNotify(this, m_options.downloadPlaylists, value,
                    &DownloadOptionsModel::downloadPlaylistsChanged);
}

void DownloadOptionsModel::setUseProxy(bool value)
{
    assignAndNotify(this, m_options.useProxy, value, &DownloadOptionsModel::useProxyChanged);
}

void DownloadOptionsModel::setProxyURL(const QString &value)
{
    assignAndNotify(this, m_options.proxyURL, value, &DownloadOptionsModel::proxyURLChanged);
}

// The cookies file and the browser's cookies exclude each other: turning one on turns the other
// off. Turning one off leaves the other alone, which also ends the mutual calls after one step.
void DownloadOptionsModel::setUseCookies(bool value)
{
    assignAndNotify(this, m_options.useCookies, value, &DownloadOptionsModel::useCookiesChanged);
    if (value)
        setUseBrowserCookies(false);
}

void DownloadOptionsModel::setUseBrowserCookies(bool value)
{
    assignAndNotify(this, m_options.useBrowserCookies, value,
                    &DownloadOptionsModel::useBrowserCookiesChanged);
    if (value)
        setUseCookies(false);
}

void DownloadOptionsModel::setBrowserCookies(const BrowserCookiesChoice &value)
{
    // A keyring left from an earlier browser is dropped here, so neither the options nor a later
    // save carries one for a browser that does not use it.
    BrowserCookiesChoice choice = value;
    if (!browserUsesKeyring(choice.browser))
        choice.keyring.clear();
    assignAndNotify(this, m_options.browserCookies, choice,
                    &DownloadOptionsModel::browserCookiesChanged);
}

QCoro::Task<void> DownloadOptionsModel::scanBrowsers()
{
    QPointer<DownloadOptionsModel> self(this);
    // The lambda captures nothing, so the worker thread touches no member; the result is stored
    // only after the co_await.
    QFuture<BrowserScan> scanning = QtConcurrent::run([] { return scanInstalledBrowsers(); });
    BrowserScan scan = co_await scanning;
    if (!self)
        co_return;
    m_browsers = std::move(scan);
    m_browsersScanned = true;
    // The first browser found is filled in only where no choice was loaded or made. It sets the
    // choice in memory and leaves useBrowserCookies as it is.
    if (!m_options.browserCookies.isSet() && !m_browsers.browsers.isEmpty()) {
        const InstalledBrowser &first = m_browsers.browsers.first();
        setBrowserCookies({first.id, first.profiles.first().path, QString()});
    }
    emit installedBrowsersChanged();
}

void DownloadOptionsModel::setCookiesFilePath(const QString &value)
{
    assignAndNotify(this, m_options.cookiesFilePath, value,
                    &DownloadOptionsModel::cookiesFilePathChanged);
}

void DownloadOptionsModel::setSkipAlreadyDownloaded(bool value)
{
    assignAndNotify(this, m_options.skipAlreadyDownloaded, value,
                    &DownloadOptionsModel::skipAlreadyDownloadedChanged);
}

// Only ever raises the suggestion. A later failure of another kind does not take it back;
// clearBrowserCookiesSuggestion does.
void DownloadOptionsModel::noteFailure(const Error &error)
{
    if (suggestsBrowserCookies(error)) {
        assignAndNotify(this, m_browserCookiesSuggested, true,
                        &DownloadOptionsModel::browserCookiesSuggestedChanged);
    }
}

void DownloadOptionsModel::clearBrowserCookiesSuggestion()
{
    assignAndNotify(this, m_browserCookiesSuggested, false,
                    &DownloadOptionsModel::browserCookiesSuggestedChanged);
}

// Without prompts set, the alert is silently dropped, so callers such as validateOptions still
// have to act on their own result.
void DownloadOptionsModel::showAlert(const QString &title, const QString &message)
{
    if (m_prompts)
        m_prompts->showAlert(title, message);
}

void DownloadOptionsModel::showAlertWithActions(const QString &title, const QString &message,
                                                const QList<UserPrompts::AlertAction> &actions)
{
    if (m_prompts)
        m_prompts->showAlertWithActions(title, message, actions);
}

void DownloadOptionsModel::showSetupFailedAlert()
{
    showAlert(tr("Setup Failed"),
              tr("The app could not install the required components. Please check "
                             "your internet connection and try again."));
}

void DownloadOptionsModel::setDefaultOutputPath()
{
    setOutputPath(app_paths::downloadsFolderPath());
}

void DownloadOptionsModel::loadConnectionSettings()
{
    const QString &prefix = m_storage.keyPrefix;
    setUseProxy(settings::get(setting_keys::useProxy(prefix)));
    setProxyURL(settings::get(setting_keys::proxyURL(prefix)));
    setUseCookies(settings::get(setting_keys::useCookies(prefix)));
    setCookiesFilePath(settings::get(setting_keys::cookiesFilePath(prefix)));
    setSkipAlreadyDownloaded(settings::get(setting_keys::skipAlreadyDownloaded(prefix)));
    // Read through the setter, so a stored keyring is also dropped when the stored browser uses
    // none.
    setBrowserCookies({settings::get(setting_keys::cookiesBrowser(prefix)),
                       settings::get(setting_keys::cookiesBrowserProfile(prefix)),
                       settings::get(setting_keys::cookiesBrowserKeyring(prefix))});
    // A file stored on as well (a hand-edited settings file) wins.
    setUseBrowserCookies(settings::get(setting_keys::useBrowserCookies(prefix))
                         && !m_options.useCookies);
    // Has to follow setProxyURL, because it takes the text loaded there as the one to compare with
    // later.
    restoreProxyPasswords();
}

// The flag goes up before the first co_await, so a save or a wait that comes in meanwhile sees
// that the password is still missing. It comes down before the signal, so whoever the signal wakes
// finds the restore finished.
QCoro::Task<void> DownloadOptionsModel::restoreProxyPasswords()
{
    QPointer<DownloadOptionsModel> self(this);
    const QString shown = m_options.proxyURL;
    m_proxyTextLoaded = shown;
    m_proxyPasswordsPending = true;
    const QString full = co_await loadProxyText(setting_keys::proxyURL(m_storage.keyPrefix));
    if (!self)
        co_return;
    m_proxyPasswordsPending = false;
    // Unless the user has typed another text meanwhile.
    if (m_options.proxyURL == shown)
        setProxyURL(full);
    emit proxyPasswordsRestored();
}

// The flag is tested first because the signal comes once per restore: awaiting it after the
// restore has ended would wait for an emission that is already past.
QCoro::Task<void> DownloadOptionsModel::waitForProxyPasswords()
{
    if (m_proxyPasswordsPending)
        co_await qCoro(this, &DownloadOptionsModel::proxyPasswordsRestored);
}

void DownloadOptionsModel::saveConnectionSettings()
{
    const QString &prefix = m_storage.keyPrefix;
    // Named so that it lives until the function returns and spans each write below; an unnamed
    // temporary would end on this line.
    const settings::Batch together;
    // Raised before the first write, so that its outcome is taken as this model's own.
    m_awaitingWrite = true;
    settings::set(setting_keys::useProxy(prefix), m_options.useProxy);
    // Its password goes to the secret store where one runs. Before the
    // store has given the password back, the text shown lacks it: stored
    // then, it would take the password out of the store.
    if (!m_proxyPasswordsPending || m_options.proxyURL != m_proxyTextLoaded)
        storeProxyText(setting_keys::proxyURL(prefix), m_options.proxyURL);
    settings::set(setting_keys::useCookies(prefix), m_options.useCookies);
    settings::set(setting_keys::cookiesFilePath(prefix), m_options.cookiesFilePath);
    // Written once it has been on, so a file from before the switch stays as it was.
    const SettingKey<bool> skip = setting_keys::skipAlreadyDownloaded(prefix);
    if (m_options.skipAlreadyDownloaded || settings::contains(skip.name))
        settings::set(skip, m_options.skipAlreadyDownloaded);
    const BrowserCookiesChoice &browser = m_options.browserCookies;
    setOnceChosen(setting_keys::useBrowserCookies(prefix), m_options.useBrowserCookies);
    setOnceChosen(setting_keys::cookiesBrowser(prefix), browser.browser);
    setOnceChosen(setting_keys::cookiesBrowserProfile(prefix), browser.profile);
    setOnceChosen(setting_keys::cookiesBrowserKeyring(prefix), browser.keyring);
}

void DownloadOptionsModel::saveOutputPath()
{
    m_awaitingWrite = true;
    settings::set(setting_keys::downloadOutputPath(m_storage.keyPrefix), m_options.outputPath);
}

bool DownloadOptionsModel::validateConnectionOptions()
{
    const std::optional<ConnectionProblem> problem = connectionOptionsProblem(m_options);
    if (problem)
        showAlert(problem->title, problem->message);
    return !problem;
}

// An equal value returns early, with no write and no signal. Otherwise the assignment must come
// before the save, which reads m_options.more and not the argument.
void DownloadOptionsModel::setMoreOptions(const MoreOptions &value)
{
    if (m_options.more == value)
        return;
    m_options.more = value;
    // Writes are coalesced off the main thread: one per change is cheap.
    saveMoreOptions();
    emit moreOptionsChanged();
}

namespace {

// Only an http(s) address is handed to yt-dlp; anything else leaves its own.
QString sponsorBlockAPIFromSettings()
{
    const QString text = settings::get(setting_keys::sponsorBlockAPIURL).trimmed();
    if (text.isEmpty())
        return {};
    // Strict parsing refuses a malformed address instead of repairing it. A text without a scheme,
    // such as a bare host name, fails the scheme test below and is logged and ignored. The key has
    // no window prefix, so each model reads the same address.
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        && !url.host().isEmpty())
        return url.toString();
    DebugLogger::shared().log(QStringLiteral("Ignoring the SponsorBlock address setting: it is no http(s) address."),
                              QStringLiteral("Download"));
    return {};
}

// The result follows the order of the known categories, not the stored one, and drops names that
// are not known. With a and b known, "b,x,a" gives a, b. Entries are compared exactly, so a space
// after a comma makes a name unknown.
QStringList knownCategories(const QString &stored)
{
    QStringList categories;
    for (const OptionValue &category : more_option_values::sponsorBlockCategories()) {
        if (stored.split(QLatin1Char(',')).contains(category.key))
            categories << category.key;
    }
    return categories;
}

} // namespace

void DownloadOptionsModel::loadMoreOptions()
{
    namespace values = more_option_values;
    const QString &prefix = m_storage.keyPrefix;
    // Starts from the defaults of MoreOptions, so a field not read below is back at its default
    // after a load.
    MoreOptions more;
    more.subtitles = values::subtitleModeOf(settings::get(setting_keys::subtitleMode(prefix)));
    more.subtitleLanguages = settings::get(setting_keys::subtitleLanguages(prefix));
    more.automaticCaptions = settings::get(setting_keys::automaticCaptions(prefix));
    more.sponsorBlock = values::sponsorBlockModeOf(settings::get(setting_keys::sponsorBlockMode(prefix)));
    const SettingKey<QString> categories = setting_keys::sponsorBlockCategories(prefix);
    // A key never stored keeps the default categories, while one stored empty means that none is
    // chosen; reading without this test would merge the two cases.
    if (settings::contains(categories.name))
        more.sponsorBlockCategories = knownCategories(settings::get(categories));
    more.sponsorBlockAPI = sponsorBlockAPIFromSettings();
    more.embedThumbnail = settings::get(setting_keys::embedThumbnail(prefix));
    more.embedMetadata = settings::get(setting_keys::embedMetadata(prefix));
    more.embedChapters = settings::get(setting_keys::embedChapters(prefix));
    // A negative number in the settings file becomes 0.
    more.speedLimitKilobytes = qMax(0, settings::get(setting_keys::speedLimitKilobytes(prefix)));
    more.fileNamePattern = values::fileNamePatternOf(settings::get(setting_keys::fileNamePattern(prefix)));
    // Read back, not a change: nothing is written.
    if (more != m_options.more) {
        m_options.more = more;
        emit moreOptionsChanged();
    }
}

// Writes each key even at its default, unlike setOnceChosen. The SponsorBlock address is read from
// the settings but not written back here.
void DownloadOptionsModel::saveMoreOptions()
{
    namespace values = more_option_values;
    const QString &prefix = m_storage.keyPrefix;
    const MoreOptions &more = m_options.more;
    const settings::Batch together;
    m_awaitingWrite = true;
    settings::set(setting_keys::subtitleMode(prefix), values::keyOf(more.subtitles));
    settings::set(setting_keys::subtitleLanguages(prefix), more.subtitleLanguages);
    settings::set(setting_keys::automaticCaptions(prefix), more.automaticCaptions);
    settings::set(setting_keys::sponsorBlockMode(prefix), values::keyOf(more.sponsorBlock));
    // Joined with the comma that knownCategories splits on when loading.
    settings::set(setting_keys::sponsorBlockCategories(prefix),
                  more.sponsorBlockCategories.join(QLatin1Char(',')));
    settings::set(setting_keys::embedThumbnail(prefix), more.embedThumbnail);
    settings::set(setting_keys::embedMetadata(prefix), more.embedMetadata);
    settings::set(setting_keys::embedChapters(prefix), more.embedChapters);
    settings::set(setting_keys::speedLimitKilobytes(prefix), more.speedLimitKilobytes);
    settings::set(setting_keys::fileNamePattern(prefix), values::keyOf(more.fileNamePattern));
}

// Stops at the first problem, so the user sees at most one alert per attempt. The remaining
// options are checked against m_knownLength as it stands at the call.
bool DownloadOptionsModel::validateOptions()
{
    if (!validateConnectionOptions())
        return false;
    const std::optional<MoreOptionsProblem> problem = moreOptionsProblem(m_options.more, m_knownLength);
    if (problem)
        showAlert(problem->title, problem->message);
    return !problem;
}

void DownloadOptionsModel::chooseOutputFolder()
{
    if (!m_prompts)
        return;
    QPointer<DownloadOptionsModel> self(this);
    // The callback may run after the model is gone, so it holds a QPointer and not this. The
    // folder is stored only for a window that keeps one; elsewhere it lasts for the session.
    m_prompts->chooseFolder(m_options.outputPath, [self](const QString &path) {
        if (!self)
            return;
        self->setOutputPath(path);
        if (self->m_storage.storesOutputPath)
            self->saveOutputPath();
    });
}

void DownloadOptionsModel::chooseCookiesFile()
{
    if (!m_prompts)
        return;
    QPointer<DownloadOptionsModel> self(this);
    m_prompts->chooseFile({QStringLiteral("txt")}, [self](const QString &path) {
        if (!self)
            return;
        self->setCookiesFilePath(path);
        // Saves the whole connection group, so switches changed earlier but not yet saved are
        // stored along with the path. Choosing a file does not turn useCookies on.
        self->saveConnectionSettings();
    });
}

} // namespace vexlo
