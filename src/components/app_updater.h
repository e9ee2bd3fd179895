#pragma once

#include "components/component_services.h"
#include "components/github_release.h"
#include "components/release_channel.h"
#include "storage/file_manager_helper.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace vexlo {

// Receives one status line at a time on the main thread; the installer goes
// on only after it has returned.
using StatusHandler = std::function<void(const QString &)>;

enum class UpdateOutcome { handled, notHandled, updateFailed };

struct RollbackOutcome
{
    bool rolledBack = false;
    QString line; // what happened, for the user
};

// What the Components window shows of one component, from its file and the
// installer's records.
struct ComponentSummary
{
    QString name;        // "Download component"
    QString version;     // empty when not known
    QString origin;      // "Stable channel", "Nightly channel", "Mirror", "System (/usr/bin/ffmpeg)"
    QDateTime checkedAt; // invalid when never
    QDateTime provedAt;
    bool isInstalled = false;
    // What the last release check found: "Up to date on the Stable channel.",
    // a failure with its reason, or that it is still waiting. Empty for a
    // component without releases.
    QString releaseCheck;
    bool isReleaseCheckFailed = false;
    bool isReleaseCheckPending = false;
};

// What the release check found after a download failed the way a site
// change makes yt-dlp fail.
struct BreakageCheck
{
    enum class Result {
        updated,    // another yt-dlp is installed now: a retry may work
        noneNewer,  // the channel has nothing newer
        checkFailed // the release service could not be asked, or the update failed
    };
    Result result = Result::checkFailed;
    QString version; // the yt-dlp in use after the check; empty when unknown
    ReleaseChannel channel = ReleaseChannel::stable;

    // The window's log line for the result.
    QString line() const;
    // What the failure's text gains: on stable with nothing newer, the
    // nightly channel, which has YouTube fixes first.
    QString failureAdvice() const;
};

class ComponentInstaller;

// Fetches, proves, installs and updates yt-dlp, ffmpeg, ffprobe and the
// JavaScript runtime (Deno) that yt-dlp uses for YouTube.
// Lives on the main thread. A pass that is running when the updater is
// deleted still runs to its end (its status lines still reach the handler,
// which should hold its receiver weakly).
class AppUpdater : public QObject
{
    Q_OBJECT
public:
    explicit AppUpdater(ComponentServices services = ComponentServices::fromSettings(),
                        QObject *parent = nullptr);
    ~AppUpdater() override;

    // True when yt-dlp, ffmpeg and ffprobe ended ready; the JavaScript
    // runtime is worked on too, but never makes the answer false. Never throws.
    QCoro::Task<bool> ensureRequiredComponents(StatusHandler statusHandler);
    // True when ffmpeg and ffprobe ended ready. Never throws.
    QCoro::Task<bool> ensureMediaComponents(StatusHandler statusHandler);
    // ensureRequiredComponents, whose answer waits for every release check
    // (the Components window's Check Now). Never throws.
    QCoro::Task<bool> checkRequiredComponentsNow(StatusHandler statusHandler);

    // After a download failed because the site changed: asks for a newer
    // yt-dlp at once (a conditional request, free when nothing changed) and
    // installs it. Never throws.
    QCoro::Task<BreakageCheck> checkAfterBreakage(StatusHandler statusHandler);

    // The user's roll back of yt-dlp to the copy kept at its last update.
    // Never throws.
    QCoro::Task<RollbackOutcome> rollBackDownloadComponent();
    // The version a roll back would bring back; nothing when there is none.
    std::optional<QString> rollbackVersion() const;
    // yt-dlp, ffmpeg, ffprobe and the JavaScript runtime, in that order.
    // Reads file attributes and settings: cheap, but not for every frame.
    QList<ComponentSummary> componentSummaries() const;

    const ComponentServices services;

private:
    // Shared with every running pass, so that a pass outlives the updater.
    std::shared_ptr<ComponentInstaller> m_installer;
    // The yt-dlp the last pass left ready: what the work after it runs, even
    // when a check beside it has installed another since.
    std::optional<QString> m_versionAtPass;

public:
    const FileManagerHelper &fileManager;
    const QUrl &githubLatestReleaseURL;
    const ToolSource &downloadComponentSource;
    const ToolSource &ffmpegSource;
    const ToolSource &ffprobeSource;
    const ToolSource &javaScriptRuntimeSource;

    static const QStringList downloadComponentArguments; // "--version"
    static const QStringList mediaComponentArguments;    // "-version"

    // "Media Conversion Component" for "media conversion component".
    static QString capitalizedName(const QString &name);
    // The release asset that carries yt-dlp for this system and processor.
    static QString releaseAssetName(MediaToolArchitecture architecture);
    // The release asset (a zip) that carries Deno for this system and processor.
    static QString javaScriptRuntimeAssetName(MediaToolArchitecture architecture);

    // The installer behind the passes, whose building blocks tests drive
    // directly.
    ComponentInstaller &installer() const { return *m_installer; }

private:
    // The Components window's source text of a component.
    QString originOf(const ToolSource &source, const QString &path) const;
    QCoro::Task<bool> runPass(bool includeDownloadComponent, StatusHandler statusHandler,
                              bool waitForReleaseChecks = false);
};

} // namespace vexlo
