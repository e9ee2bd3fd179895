/*
 * Keeps one window's download options in step with the settings store. Loading fills the options
 * row by row without signalling; after that each change goes through setOptions(), which settles
 * conflicting choices, writes the rows stored at once and then signals. The other stored rows are
 * written by store() or when a folder is picked. Proxy passwords and the browser scan arrive later
 * through coroutines, so code that goes on after such a wait first checks that the model still
 * exists.
 */
#include "options/download_options_model.h"

#include "engine/connection_check.h"
#include "engine/download_failure.h"
#include "engine/more_options.h"
#include "options/option_fields.h"
#include "platform/app_paths.h"
#include "platform/observable.h"
#include "platform/secret_store.h"
#include "platform/settings.h"
#include "storage/debug_logger.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QFuture>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

namespace vexlo {

namespace {

// A stored value a row cannot take is said once, however many windows read
// it; the value itself is not (a proxy's text may hold a password).
void reportUnreadable(const QString &name, const QVariant &stored, const QString &what)
{
    static QSet<QString> reported;
    const QString text = stored.typeId() == QMetaType::QStringList
        ? stored.toStringList().join(QLatin1Char('\n'))
        : stored.toString();
    // The type name is part of the key, so the text "5" and the number 5 under one name are
    // reported separately, as is a different bad value later.
    const QString seen = name + QLatin1Char('\n') + QString::fromLatin1(stored.typeName())
        + QLatin1Char('\n') + text;
    if (reported.contains(seen))
        return;
    reported.insert(seen);
    DebugLogger::shared().log(QStringLiteral("Ignoring the setting %1: %2").arg(name, what),
                              QStringLiteral("Settings"));
}

// One source of cookies at a time, and a keyring only for a browser that has one.
DownloadOptions settled(const DownloadOptions &before, DownloadOptions after)
{
    // Comparing with the earlier options tells which source was just turned on: with the file on
    // before and both on after, the browser stays and the file goes off. If both come on in one
    // change, the file wins.
    if (after.useCookies && !before.useCookies)
        after.useBrowserCookies = false;
    else if (after.useBrowserCookies && !before.useBrowserCookies)
        after.useCookies = false;
    // Runs at each change, so passing through a browser without a keyring drops the keyring; going
    // back does not restore it.
    if (!browserUsesKeyring(after.browserCookies.browser))
        after.browserCookies.keyring.clear();
    return after;
}

SettingKey<QString> textKey(const QString &name)
{
    return {name, QString()};
}

} // namespace

DownloadOptionsModel::DownloadOptionsModel(Storage storage, QObject *parent)
    : QObject(parent), m_storage(std::move(storage)), m_options(defaultDownloadOptions())
{
    load();
    settings::onWritten(this, [this](const QString &failure) { takeWriteOutcome(failure); });
}

bool DownloadOptionsModel::keeps(const OptionField &field) const
{
    switch (field.store) {
    case OptionStore::never:
        return false;
    case OptionStore::onPickWhereKept:
        // The folder row is read at creation and written after a pick only in a window whose
        // storage asks for it.
        return m_storage.storesOutputPath;
    case OptionStore::atStart:
    case OptionStore::atOnce:
    case OptionStore::readOnly:
        return true;
    }
    return false;
}

void DownloadOptionsModel::load()
{
    for (const OptionField &field : optionFields()) {
        if (!keeps(field))
            continue;
        const QString name = field.storedName(m_storage.keyPrefix);
        const QVariant stored = settings::value(name);
        // A row that was never stored keeps the default the constructor put in m_options.
        if (!stored.isValid())
            continue;
        QStringList dropped;
        // Two outcomes differ here: no value at all means the row's fallback is used, while a
        // value with dropped parts is still taken.
        const std::optional<QVariant> value = readOptionValue(field, stored, &dropped);
        if (!value)
            reportUnreadable(name, stored, QStringLiteral("its value is of the wrong kind or out of range; "
                                                  "the default is used."));
        else if (!dropped.isEmpty())
            reportUnreadable(name, stored, QStringLiteral("it names unknown values, which are left out."));
        // Set directly, not through setOptions(), so loading neither writes the rows back nor
        // signals.
        field.set(m_options, value.value_or(field.fallback));
    }
    // A file stored on as well (a hand-edited settings file) wins.
    if (m_options.useCookies)
        m_options.useBrowserCookies = false;
    // With the same options as before and after, neither cookie rule can apply, which is why that
    // pair is settled just above; only the keyring is tidied here.
    m_options = settled(m_options, m_options);
    // Has to follow the loop, since it remembers the proxy text just read. It is not awaited: a
    // QCoro task starts at once and finishes by itself.
    restoreProxyPasswords();
}

void DownloadOptionsModel::takeWriteOutcome(const QString &failure)
{
    // Another window's write is that window's to tell.
    if (!m_awaitingWrite)
        return;
    // A failure keeps the model waiting, so a later success can clear the line. After failure,
    // success, success, the first call sets the line, the second empties it and the third returns
    // early.
    m_awaitingWrite = !failure.isEmpty();
    const QString line = failure.isEmpty()
        ? QString()
        : tr("Your settings could not be saved: %1").arg(failure);
    assignAndNotify(this, m_saveProblem, line, &DownloadOptionsModel::saveProblemChanged);
}

void DownloadOptionsModel::setOptions(const DownloadOptions &value)
{
    // Settled before the comparison, so a change that settles back to the current options, such as
    // a keyring for a browser without one, writes and signals nothing.
    const DownloadOptions next = settled(m_options, value);
    if (next == m_options)
        return;
    // Replaced before the loop because storeRow() reads its values from m_options.
    const DownloadOptions before = std::exchange(m_options, next);
    {
        // Writes are coalesced off the main thread: one per change is cheap.
        const settings::Batch together;
        for (const OptionField &field : optionFields()) {
            if (field.store == OptionStore::atOnce && field.get(before) != field.get(next))
                storeRow(field);
        }
    }
    // Sent once m_options is complete; a listener that sets the same options again stops at the
    // comparison above.
    emit optionsChanged();
}

void DownloadOptionsModel::storeRow(const OptionField &field)
{
    const QString name = field.storedName(m_storage.keyPrefix);
    const QVariant value = field.get(m_options);
    // Set before the write, so that its outcome is not taken for another window's.
    m_awaitingWrite = true;
    if (field.secret) {
        // Its password goes to the secret store where one runs. Before the
        // store has given the password back, the text shown lacks it: stored
        // then, it would take the password out of the store.
        if (!m_proxyPasswordsPending || value.toString() != m_proxyTextLoaded)
            storeProxyText(textKey(name), value.toString());
        // Returns whether or not the text was stored, so a secret row does not reach the plain
        // write below.
        return;
    }
    // A default is left out only while nothing is stored. Once another value has been stored,
    // going back to the default must be written, or the old value would return at the next load.
    if (field.writtenOnceChosen && value == field.fallback && !settings::contains(name))
        return;
    settings::setValue(name, value);
}

void DownloadOptionsModel::store()
{
    const settings::Batch together;
    for (const OptionField &field : optionFields()) {
        if (field.store == OptionStore::atStart)
            storeRow(field);
    }
}

QCoro::Task<void> DownloadOptionsModel::scanBrowsers()
{
    QPointer<DownloadOptionsModel> self(this);
    // The lambda captures nothing, so the worker thread never touches the model, even if the
    // window closes during the scan.
    QFuture<BrowserScan> scanning = QtConcurrent::run([] { return scanInstalledBrowsers(); });
    BrowserScan scan = co_await scanning;
    if (!self)
        co_return;
    m_browsers = std::move(scan);
    m_browsersScanned = true;
    if (!m_options.browserCookies.isSet() && !m_browsers.browsers.isEmpty()) {
        // Needs the first listed browser to have at least one profile, as first() must not be
        // called on an empty list.
        const InstalledBrowser &first = m_browsers.browsers.first();
        edit([&](DownloadOptions &o) {
            o.browserCookies = {first.id, first.profiles.first().path, QString()};
        });
    }
    // Sent after the first choice is made, so listeners find the list and the choice together, and
    // also when no browser was found.
    emit installedBrowsersChanged();
}

void DownloadOptionsModel::noteFailure(const Error &error)
{
    // Other errors leave the flag alone, so an earlier suggestion stays until it is cleared.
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
    edit([](DownloadOptions &o) { o.outputPath = app_paths::downloadsFolderPath(); });
}

QCoro::Task<void> DownloadOptionsModel::restoreProxyPasswords()
{
    QPointer<DownloadOptionsModel> self(this);
    const QString shown = m_options.proxyURL;
    m_proxyTextLoaded = shown;
    m_proxyPasswordsPending = true;
    // The pointer is used unchecked, so the option table must keep a row under this key.
    const OptionField *proxy = optionField(QStringLiteral("ProxyURL"));
    const QString full = co_await loadProxyText(textKey(proxy->storedName(m_storage.keyPrefix)));
    if (!self)
        co_return;
    m_proxyPasswordsPending = false;
    // Unless the user has typed another text meanwhile.
    if (m_options.proxyURL == shown)
        edit([&](DownloadOptions &o) { o.proxyURL = full; });
    // Sent even when the typed text was kept, because waitForProxyPasswords() would otherwise
    // never end.
    emit proxyPasswordsRestored();
}

QCoro::Task<void> DownloadOptionsModel::waitForProxyPasswords()
{
    // The signal comes once per restore, so waiting for it after the passwords are back would
    // never end.
    if (m_proxyPasswordsPending)
        co_await qCoro(this, &DownloadOptionsModel::proxyPasswordsRestored);
}

bool DownloadOptionsModel::validateOptions()
{
    if (const std::optional<ConnectionProblem> problem = connectionOptionsProblem(m_options)) {
        showAlert(problem->title, problem->message);
        return false;
    }
    // Reached only when the connection options pass, so one call shows at most one alert.
    const std::optional<MoreOptionsProblem> problem = moreOptionsProblem(m_options.more, m_knownLength);
    if (problem)
        showAlert(problem->title, problem->message);
    return !problem;
}

QCoro::Task<std::optional<DownloadOptions>> DownloadOptionsModel::optionsForStart()
{
    if (!validateOptions())
        co_return std::nullopt;
    store();
    QPointer<DownloadOptionsModel> self(this);
    // The options are copied only after this wait, so the copy holds the restored proxy text.
    co_await waitForProxyPasswords();
    if (!self)
        co_return std::nullopt;
    // As its own value: QCoro's promise moves from an lvalue of another type.
    co_return std::optional<DownloadOptions>(m_options);
}

void DownloadOptionsModel::chooseOutputFolder()
{
    if (!m_prompts)
        return;
    QPointer<DownloadOptionsModel> self(this);
    m_prompts->chooseFolder(m_options.outputPath, [self](const QString &path) {
        if (!self)
            return;
        self->edit([&](DownloadOptions &o) { o.outputPath = path; });
        const OptionField *folder = optionField(QStringLiteral("DownloadOutputPath"));
        // setOptions() writes only the rows stored at once, so a picked folder is written here.
        if (self->keeps(*folder))
            self->storeRow(*folder);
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
        self->edit([&](DownloadOptions &o) { o.cookiesFilePath = path; });
        // Writes all rows stored at a start, not just the new path, without waiting for a
        // download.
        self->store();
    });
}

} // namespace vexlo
