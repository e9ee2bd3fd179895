#pragma once

#include "components/app_updater.h"
#include "components/component_request.h"

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace vexlo {

// The installer's state and operations behind AppUpdater. Each pass holds it
// through a shared pointer, so it lives until the last pass has ended.
class ComponentInstaller : public std::enable_shared_from_this<ComponentInstaller>
{
public:
    explicit ComponentInstaller(ComponentServices services);
    ~ComponentInstaller();
    ComponentInstaller(const ComponentInstaller &) = delete;
    ComponentInstaller &operator=(const ComponentInstaller &) = delete;

    const ComponentServices services;
    const FileManagerHelper fileManager;
    const QUrl githubLatestReleaseURL;
    const ToolSource downloadComponentSource;
    const ToolSource ffmpegSource;
    const ToolSource ffprobeSource;
    const ToolSource javaScriptRuntimeSource;

    // `waitForReleaseChecks`: a present, proved program waits for its
    // release check too (Check Now), instead of having it run beside.
    QCoro::Task<bool> runPass(bool includeDownloadComponent, StatusHandler statusHandler,
                              bool waitForReleaseChecks = false);

    // `expectedBytes` (when known) and the announced length set the deadline
    // for the whole body; `what` names the request when it times out.
    QCoro::Task<QByteArray> downloadData(QUrl url, bool sendHeaders, int timeoutSeconds,
                                         qint64 expectedBytes = -1, QString what = {});
    QCoro::Task<QByteArray> downloadFromHosts(const ToolSource &source, StatusHandler statusHandler);
    // Throws unless the file at `url` + ".sig" signs `bytes`.
    QCoro::Task<void> verifySignature(QByteArray bytes, QUrl url, const ToolSource &source,
                                      int timeoutSeconds);
    bool architectureMatches(const QString &path, const ToolSource &source) const;
    void verifyArchitecture(const QByteArray &bytes, const ToolSource &source) const;

    QCoro::Task<bool> installComponent(QString path, const ToolSource &source, QStringList arguments,
                                       StatusHandler statusHandler);
    // Writes and moves into place on a worker thread. Throws Error.
    QCoro::Task<void> installDownloadedData(QByteArray bytes, QString destinationPath);
    QCoro::Task<QString> validateComponent(QString path, QStringList arguments);
    // validateComponent, and the source's minimum version when it has one.
    QCoro::Task<QString> proveComponent(QString path, const ToolSource &source, QStringList arguments);
    QCoro::Task<std::optional<QString>> readComponentVersion(QString path, const ToolSource &source,
                                                             QStringList arguments);
    // The version in a program's output: its first line, or the word after
    // the source's prefix.
    static std::optional<QString> versionFromOutput(const QString &output, const ToolSource &source);

    // Gets the component to the path from the mirror, the system or the
    // release service. Throws Error.
    QCoro::Task<void> obtainComponent(QString path, const ToolSource &source, StatusHandler statusHandler);
    QCoro::Task<void> linkSystemProgram(QString path, const ToolSource &source);
    // The asset's bytes, checked against its digest, unpacked when it is a
    // zip, and of the right processor. Throws Error.
    QCoro::Task<QByteArray> downloadReleaseAsset(DownloadComponentUpdate update, const ToolSource &source);
    // The two halves of it: the bytes as served, and their checks.
    QCoro::Task<QByteArray> fetchReleaseAsset(DownloadComponentUpdate update, const ToolSource &source);
    QCoro::Task<QByteArray> checkReleaseAsset(QByteArray bytes, DownloadComponentUpdate update,
                                              const ToolSource &source);
    // Throws a SupportFailure unless the release's SHA2-256SUMS is signed
    // with the release key and gives `actualHex` for the source's asset.
    QCoro::Task<void> verifySignedChecksums(DownloadComponentUpdate update, const ToolSource &source,
                                            QString actualHex);
    // The channel the source's next check asks.
    ReleaseChannel channelOf(const ToolSource &source) const;

    bool isComponentValidated(const QString &path) const;
    void markComponentValidated(const QString &path) const;
    std::optional<QString> storedComponentVersion(const QString &path, const ToolSource &source) const;
    void storeComponentVersion(const QString &version, const ToolSource &source) const;

    // The latest release's asset, or none when the release lacks it; a
    // failed request throws its Error.
    QCoro::Task<std::optional<DownloadComponentUpdate>> requestLatestRelease(const ToolSource &source);
    // The same, with a failed request logged and answered as none.
    QCoro::Task<std::optional<DownloadComponentUpdate>>
    fetchLatestDownloadComponentUpdate(const ToolSource &source);
    // Installs the channel's latest release when it is newer than the
    // installed program (or the user switched channel). A release that fails
    // a check is remembered by tag and digest and not fetched again.
    // `besideDownloads`: the check runs while downloads may, so an update
    // waits until no yt-dlp runs before it replaces the file.
    QCoro::Task<UpdateOutcome> updateDownloadComponentIfNeeded(QString path, const ToolSource &source,
                                                               QStringList arguments,
                                                               StatusHandler statusHandler,
                                                               bool besideDownloads = false);
    // Why the release's `_update_spec` holds the yt-dlp at `path` back from
    // `update`; nothing when no lock of the channel matches this build and
    // system, or the locks file cannot be read (said in the debug log). Only ever
    // holds back: installing stays gated by the signed checksums.
    QCoro::Task<std::optional<QString>> updateLockReason(DownloadComponentUpdate update, QString path,
                                                         ReleaseChannel channel, QString current);
    // yt-dlp's identifier of the build at `path` and this system, from its
    // verbose preamble.
    QCoro::Task<std::optional<QString>> buildIdentifier(QString path);
    // The SHA-256 of the installed file, remembered with its fingerprint.
    QCoro::Task<std::optional<QString>> installedDigest(QString path, QString record);
    // Remembers the release as refused, and says why (log, status line and
    // the Components window).
    void refuseRelease(const ToolSource &source, const DownloadComponentUpdate &update, const QString &reason,
                       const StatusHandler &statusHandler) const;
    // Keeps the installed program beside itself (".previous") with its
    // version and channel, before an update replaces it.
    QCoro::Task<void> keepPrevious(QString path, const ToolSource &source, QString version);
    // Puts the kept program back and proves it; false when there is none or
    // it does not run.
    QCoro::Task<bool> restorePrevious(QString path, const ToolSource &source, QStringList arguments);
    // The user's roll back: the kept program and the installed one trade places.
    QCoro::Task<RollbackOutcome> rollBack(QString path, const ToolSource &source, QStringList arguments);

    QCoro::Task<bool> ensureComponent(const ToolSource &source, QString path, QStringList arguments,
                                      QString readyLine, QString installingLine,
                                      StatusHandler statusHandler, bool waitForReleaseCheck = false);
    // Starts the source's release check without waiting for it; none when
    // one is still running.
    void checkBeside(const QString &path, const ToolSource &source, const QStringList &arguments,
                     const StatusHandler &statusHandler);

    // Tells the user when the installed program is older than 90 days by its
    // version date; called when its release check updated nothing.
    void warnIfOld(const QString &path, const ToolSource &source, const StatusHandler &statusHandler) const;

private:
    QCoro::Task<ComponentResponse> send(ComponentRequest request);
    // A small file of a release, refused beyond `cap`; `what` names it in the log.
    QCoro::Task<QByteArray> downloadReleaseFile(QUrl url, qint64 cap, QString what);
    QCoro::Task<QByteArray> fetchFromHost(const ToolSource &source, QUrl url, int timeoutSeconds);

    std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager *)> m_network;
    // The authorities of services.trustedCertificatesFile, once read.
    std::optional<QList<QSslCertificate>> m_fileCertificates;
};

} // namespace vexlo
