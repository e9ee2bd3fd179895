/*
 * Hands component checks, updates and roll backs on to a shared ComponentInstaller and turns the
 * outcomes into text for the user. The three pass methods differ only in the flags they give
 * runPass; a pass that includes yt-dlp also records its version, which checkAfterBreakage later
 * takes as its point of comparison. The object may be deleted while a coroutine is suspended, so
 * after an await the code works on locals and the installer, or reaches the object through a
 * guarded pointer. The summaries and the roll back offer start no work: they are put together from
 * files and settings.
 */
#include "components/app_updater.h"

#include "components/component_files.h"
#include "components/component_installer.h"
#include "components/component_records.h"
#include "components/component_version.h"
#include "storage/debug_logger.h"

#include <QFileInfo>
#include <QPointer>

namespace vexlo {

namespace {

// "Download component" for "download component", in the user's language.
QString shownComponentName(const QString &name)
{
    // The macro only marks the texts for the translation tools; the lookup happens in tr below.
    // Its context has to stay the class whose tr is called, or the translations are not found.
    static const char *const names[] = {
        QT_TRANSLATE_NOOP("vexlo::AppUpdater", "Download component"),
        QT_TRANSLATE_NOOP("vexlo::AppUpdater", "Media conversion component"),
        QT_TRANSLATE_NOOP("vexlo::AppUpdater", "Media inspection component"),
        QT_TRANSLATE_NOOP("vexlo::AppUpdater", "JavaScript runtime component")};
    // The name must not be empty, as its first character is read here.
    const QString capitalised = name.at(0).toUpper() + name.mid(1);
    for (const char *known : names) {
        if (capitalised == QLatin1String(known))
            return AppUpdater::tr(known);
    }
    // A name missing from the table is still shown, capitalised but untranslated.
    return capitalised;
}

} // namespace

// Members are set up in the order the class declares them, so m_installer exists before the
// references below bind to its fields. The member takes a copy of the parameter, and only then is
// the parameter moved into the installer. Declaring a reference above m_installer would make it
// read a pointer not yet set.
AppUpdater::AppUpdater(ComponentServices services, QObject *parent)
    : QObject(parent)
    , services(services)
    , m_installer(std::make_shared<ComponentInstaller>(std::move(services)))
    , fileManager(m_installer->fileManager)
    , githubLatestReleaseURL(m_installer->githubLatestReleaseURL)
    , downloadComponentSource(m_installer->downloadComponentSource)
    , ffmpegSource(m_installer->ffmpegSource)
    , ffprobeSource(m_installer->ffprobeSource)
    , javaScriptRuntimeSource(m_installer->javaScriptRuntimeSource)
{
}

AppUpdater::~AppUpdater() = default;

// Every coroutine below keeps its own reference to the installer, so the
// installer outlives this object while the call runs.

QCoro::Task<bool> AppUpdater::ensureRequiredComponents(StatusHandler statusHandler)
{
    return runPass(true, std::move(statusHandler));
}

QCoro::Task<bool> AppUpdater::ensureMediaComponents(StatusHandler statusHandler)
{
    // Without the download component, runPass leaves m_versionAtPass as the last full pass set it.
    return runPass(false, std::move(statusHandler));
}

QCoro::Task<bool> AppUpdater::checkRequiredComponentsNow(StatusHandler statusHandler)
{
    return runPass(true, std::move(statusHandler), true);
}

// The handler is taken by value, so it lives in the coroutine and needs nothing from the caller
// once the call is suspended.
QCoro::Task<bool> AppUpdater::runPass(bool includeDownloadComponent, StatusHandler statusHandler,
                                      bool waitForReleaseChecks)
{
    const std::shared_ptr<ComponentInstaller> installer = m_installer;
    // Turns null when the updater is deleted during the await; using the bare object afterwards
    // would touch freed memory.
    QPointer<AppUpdater> self(this);
    try {
        const bool ready = co_await installer->runPass(includeDownloadComponent, std::move(statusHandler),
                                                       waitForReleaseChecks);
        // The version is recorded whether or not the pass ended ready, and is empty when none is
        // stored.
        if (self && includeDownloadComponent)
            self->m_versionAtPass =
                installer->storedComponentVersion(installer->fileManager.ytDlpPath, installer->downloadComponentSource);
        co_return ready;
    } catch (...) {
        // Nothing may leave this coroutine as an exception: a failure is logged and answered like
        // components that are not ready.
        DebugLogger::shared().log(QStringLiteral("Component check ended unexpectedly."),
                                  QStringLiteral("Components"));
        co_return false;
    }
}

QString BreakageCheck::line() const
{
    switch (result) {
    case Result::updated:
        return AppUpdater::tr("The download component %1 is now installed. Retry the download to use it.")
            .arg(version);
    case Result::noneNewer:
        return AppUpdater::tr("No newer download component is out on the %1 channel yet.")
            .arg(release_channel::rawValue(channel));
    // Leaves the switch for the closing text, which is also the default result of a new
    // BreakageCheck.
    case Result::checkFailed:
        break;
    }
    return AppUpdater::tr("Could not check for a newer download component.");
}

QString BreakageCheck::failureAdvice() const
{
    // Advice is given for one combination only. On nightly there is no faster channel to suggest,
    // and a failed check says nothing about what stable has.
    if (result != Result::noneNewer || channel != ReleaseChannel::stable)
        return {};
    return AppUpdater::tr("The nightly channel usually has fixes for YouTube first: choose it in Components, "
                          "then try again.");
}

// Works out the result by comparing versions from before and after the update call, since the
// call's own outcome says only whether it was handled.
QCoro::Task<BreakageCheck> AppUpdater::checkAfterBreakage(StatusHandler statusHandler)
{
    const std::shared_ptr<ComponentInstaller> installer = m_installer;
    const QString path = installer->fileManager.ytDlpPath;
    // A reference into the installer, kept valid across the await by the local shared pointer
    // above.
    const ToolSource &source = installer->downloadComponentSource;
    BreakageCheck check;
    check.channel = installer->channelOf(source);
    // The version at the last pass goes first because another check may have installed a newer one
    // since. If the pass left A and B is stored by now, before is A and after is B, so the answer
    // is "updated" although this call may have fetched nothing. Reading only the stored version
    // would compare B with B.
    const std::optional<QString> before =
        m_versionAtPass ? m_versionAtPass : installer->storedComponentVersion(path, source);
    DebugLogger::shared().log(QStringLiteral("A download failed the way a changed site makes it fail; checking "
                                             "the %1 channel for a newer download component (installed: %2).")
                                  .arg(release_channel::rawValue(check.channel),
                                       before.value_or(QStringLiteral("unknown"))),
                              QStringLiteral("Components"));
    UpdateOutcome outcome = UpdateOutcome::notHandled;
    try {
        outcome = co_await installer->updateDownloadComponentIfNeeded(path, source, downloadComponentArguments,
                                                                     std::move(statusHandler));
    } catch (...) {
        outcome = UpdateOutcome::notHandled;
    }
    // Read again after a failure too, so the result names the version in use whatever happened.
    const std::optional<QString> after = installer->storedComponentVersion(path, source);
    check.version = after.value_or(QString());
    // Any outcome but handled counts as a failed check, even if the version changed. After that, a
    // known version where none was known before counts as updated, while an unknown one afterwards
    // ends as noneNewer.
    if (outcome != UpdateOutcome::handled)
        check.result = BreakageCheck::Result::checkFailed;
    else if (after && (!before || !component_version::isSame(*after, *before)))
        check.result = BreakageCheck::Result::updated;
    else
        check.result = BreakageCheck::Result::noneNewer;
    co_return check;
}

QCoro::Task<RollbackOutcome> AppUpdater::rollBackDownloadComponent()
{
    const std::shared_ptr<ComponentInstaller> installer = m_installer;
    try {
        // Awaited inside the try on purpose: handing the task back unawaited would let its
        // exception pass this catch.
        co_return co_await installer->rollBack(installer->fileManager.ytDlpPath,
                                               installer->downloadComponentSource,
                                               downloadComponentArguments);
    } catch (...) {
        co_return RollbackOutcome{false, AppUpdater::tr("The download component could not be rolled back.")};
    }
}

// A roll back is offered only when both halves are there: the recorded version and a usable
// program at the previous path. The version is filed under the download's file name, not under the
// installed path.
std::optional<QString> AppUpdater::rollbackVersion() const
{
    const QString path = component_records::previousPath(fileManager.ytDlpPath);
    const QString version =
        settings::get(component_records::previousVersionKey(downloadComponentSource.primaryURL.fileName()));
    if (version.isEmpty() || !FileManagerHelper::isToolUsable(path))
        return std::nullopt;
    return version;
}

// The order of the cases matters. A symbolic link is a system program whatever the settings say,
// and a source without a nightly release has no channel to name. Only then are the chosen channel
// and the recorded one compared.
QString AppUpdater::originOf(const ToolSource &source, const QString &path) const
{
    if (component_files::isSymbolicLink(path))
        return tr("System (%1)").arg(QFileInfo(path).symLinkTarget());
    if (source.nightlyReleaseURL.isEmpty())
        return services.hasMirror() ? tr("Mirror") : tr("Latest release");
    // The channel chosen, which the next check asks; and the one the
    // installed copy came from when that is another.
    const ReleaseChannel chosen = ComponentServices::downloadChannel();
    const QString chosenName = chosen == ReleaseChannel::nightly ? tr("Nightly channel") : tr("Stable channel");
    const QString recorded = settings::value(component_records::channelKey(QFileInfo(path).fileName()).name).toString();
    // With no channel on record and a mirror set, the copy is taken to be the mirror's. With
    // nightly chosen this gives "Nightly channel (installed from the mirror)"; with stable chosen,
    // just "Mirror".
    if (recorded.isEmpty() && services.hasMirror())
        return chosen == ReleaseChannel::stable ? tr("Mirror")
                                                : tr("%1 (installed from the mirror)").arg(chosenName);
    if (recorded.isEmpty())
        return chosenName;
    // Only a record that differs from the choice is spelled out, which tells the user that the
    // next check may bring a copy from elsewhere.
    const ReleaseChannel installed = release_channel::fromRawValue(recorded);
    if (installed == chosen)
        return chosenName;
    return tr("%1 (installed from %2)").arg(chosenName, release_channel::displayName(installed));
}

QList<ComponentSummary> AppUpdater::componentSummaries() const
{
    // A setting that was never written does not parse, which leaves the time invalid: the
    // summary's sign for "never".
    const auto time = [](const SettingKey<QString> &key) {
        return QDateTime::fromString(settings::get(key), Qt::ISODate);
    };
    const auto summary = [&](const ToolSource &source, const QString &path) {
        // Check records go by the installed file's name, but the version setting below goes by the
        // file name in the download address. The two keys are not interchangeable.
        const QString record = QFileInfo(path).fileName();
        ComponentSummary item;
        item.name = shownComponentName(source.name);
        item.isInstalled = FileManagerHelper::isToolUsable(path);
        // The stored version is shown only while the installer counts the file as validated;
        // otherwise it could describe a different copy.
        if (source.githubAssetName && m_installer->isComponentValidated(path))
            item.version = settings::get(setting_keys::componentVersion(source.primaryURL.fileName()));
        item.origin = originOf(source, path);
        item.checkedAt = time(component_records::checkedAtKey(record));
        item.provedAt = time(component_records::provedAtKey(record));
        if (source.githubAssetName) {
            using State = component_records::ReleaseCheck::State;
            const component_records::ReleaseCheck check = component_records::releaseCheck(record);
            item.releaseCheck = check.note;
            item.isReleaseCheckFailed = check.state == State::failed;
            item.isReleaseCheckPending = check.state == State::pending;
            // A check of a run that was ended before it had an answer.
            if (check.state == State::pending && !component_records::isReleaseCheckRunning(record)) {
                // Corrects only this summary; the stored record stays pending until something else
                // rewrites it.
                item.isReleaseCheckPending = false;
                item.isReleaseCheckFailed = true;
                item.releaseCheck = tr("The last release check did not finish.");
            }
        }
        return item;
    };
    return {summary(downloadComponentSource, fileManager.ytDlpPath),
            summary(ffmpegSource, fileManager.ffmpegPath),
            summary(ffprobeSource, fileManager.ffprobePath),
            summary(javaScriptRuntimeSource, fileManager.denoPath)};
}

// yt-dlp takes the option with two dashes, the ffmpeg tools with one, so the two lists cannot be
// merged.
const QStringList AppUpdater::downloadComponentArguments{QStringLiteral("--version")};
const QStringList AppUpdater::mediaComponentArguments{QStringLiteral("-version")};

QString AppUpdater::releaseAssetName(MediaToolArchitecture architecture)
{
#ifdef Q_OS_MACOS
    // One macOS asset serves both processors, so the argument has no effect here.
    Q_UNUSED(architecture);
    return QStringLiteral("yt-dlp_macos");
#else
    // Every architecture other than arm64 gets the plain Linux name.
    return architecture == MediaToolArchitecture::arm64 ? QStringLiteral("yt-dlp_linux_aarch64")
                                                        : QStringLiteral("yt-dlp_linux");
#endif
}

QString AppUpdater::javaScriptRuntimeAssetName(MediaToolArchitecture architecture)
{
    // Unlike yt-dlp above, Deno has a separate asset for each processor on macOS as well.
    const bool arm = architecture == MediaToolArchitecture::arm64;
#ifdef Q_OS_MACOS
    return arm ? QStringLiteral("deno-aarch64-apple-darwin.zip")
               : QStringLiteral("deno-x86_64-apple-darwin.zip");
#else
    return arm ? QStringLiteral("deno-aarch64-unknown-linux-gnu.zip")
               : QStringLiteral("deno-x86_64-unknown-linux-gnu.zip");
#endif
}

QString AppUpdater::capitalizedName(const QString &name)
{
    // Empty parts are kept, so double spaces survive the split and the join; the check below keeps
    // them from being indexed.
    QStringList words = name.split(QLatin1Char(' '));
    for (QString &word : words) {
        if (word.isEmpty())
            continue;
        // A word with capitals inside it ("JavaScript") keeps them.
        if (word.mid(1) == word.mid(1).toLower())
            word = word.toLower();
        // "media" becomes "Media". For "JavaScript" the tail "avaScript" differs from its lower
        // case, so the word was not lowered and this line changes nothing.
        word[0] = word.at(0).toUpper();
    }
    return words.join(QLatin1Char(' '));
}

} // namespace vexlo
