#pragma once

#include "components/app_updater.h"
#include "support/https_server.h"
#include "support/openpgp_signer.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace vexlo::test {

// An Ed25519 key pair made with the mirror tool (tools/), and the tool's
// signing and layout commands.
class ComponentSigner
{
public:
    ComponentSigner();

    QByteArray publicKey() const { return m_publicKey; } // 32 raw bytes
    QString publicKeyBase64() const { return QString::fromLatin1(m_publicKey.toBase64()); }

    // Lays out a host folder: "yt-dlp", "<os>/<arch>/ffmpeg", "<os>/<arch>/ffprobe",
    // "<os>/<arch>/deno",
    // each with its ".sig". Empty programs are left out.
    void layout(const QString &folder, const QString &ytDlp, const QString &ffmpeg,
                const QString &ffprobe, const QString &arch = QString(),
                const QString &deno = QString()) const;
    // Writes "<file>.sig".
    void sign(const QString &file) const;

    static QString toolPath();

private:
    QTemporaryDir m_keyFolder;
    QString m_secretKeyPath;
    QByteArray m_publicKey;
};

// Waits (running the event loop) until no release check of yt-dlp or Deno
// runs in this process: the passes let them run beside the work. False when
// one still runs after the time.
bool releaseChecksEnded(int timeoutMs = 60000);

// A primary and a backup component host and a release service on loopback,
// with the test CA trusted in this process. Both hosts serve Debian's yt-dlp
// (packed into one file), ffmpeg, ffprobe and Deno, signed; the release
// service says the latest release of yt-dlp/yt-dlp is Debian's yt-dlp
// version and that of denoland/deno the fetched Deno (as a zip), so a pass
// after an installation finds both up to date. Release answers carry ETags.
class LoopbackComponentHosts
{
public:
    LoopbackComponentHosts();

    // Services pointing at these servers, with short time-outs.
    ComponentServices services() const;
    // The same without a mirror: the public sources only.
    ComponentServices servicesWithoutMirror() const;
    // Writes the four settings so that a default-constructed AppUpdater
    // (ComponentServices::fromSettings()) uses these servers.
    void writeSettings() const;

    // The path of the media components on the hosts: "/linux/x86_64/ffmpeg".
    static QString mediaPath(const QString &file);
    static QString releasePath() { return QStringLiteral("/repos/yt-dlp/yt-dlp/releases/latest"); }
    static QString nightlyReleasePath()
    {
        return QStringLiteral("/repos/yt-dlp/yt-dlp-nightly-builds/releases/latest");
    }
    // Where a yt-dlp release's SHA2-256SUMS and its signature are served.
    static QString checksumsPath(const QString &tag, ReleaseChannel channel = ReleaseChannel::stable);
    static QString signaturePath(const QString &tag, ReleaseChannel channel = ReleaseChannel::stable);
    static QString runtimeReleasePath() { return QStringLiteral("/repos/denoland/deno/releases/latest"); }
    static QString assetName();
    static QString runtimeAssetName();

    // Publishes `program` as the release asset of release `tag` (served at
    // "/assets/<tag>/<asset>" by the release service, "/nightly/<tag>/<asset>"
    // for the nightly channel), with SHA2-256SUMS and its signature by
    // `releaseSigner`. `digest` overrides the "sha256:<hex>" member; pass "-"
    // to leave it out.
    // `updateLocks`, when given, is served as the release's `_update_spec`.
    void publishRelease(const QString &tag, const QString &program, const QString &digest = QString(),
                        ReleaseChannel channel = ReleaseChannel::stable, const QByteArray &updateLocks = {});
    // The same for the JavaScript runtime: `zip` as its asset.
    void publishRuntimeRelease(const QString &tag, const QString &zip, const QString &digest = QString());
    // Sets the release service's answer to this JSON text.
    void setReleaseJson(const QByteArray &json);
    void setRuntimeReleaseJson(const QByteArray &json);
    // The tag under which the fetched Deno is published ("v2.9.10").
    static QString runtimeTag();

    QString primaryRoot() const { return m_primaryRoot.path(); }
    QString backupRoot() const { return m_backupRoot.path(); }

    std::unique_ptr<HttpsServer> primary;
    std::unique_ptr<HttpsServer> backup;
    std::unique_ptr<HttpsServer> release;
    ComponentSigner signer;
    // Stands in for yt-dlp's release key; services() and writeSettings() trust it.
    OpenPgpSigner releaseSigner;

private:
    void publish(const QString &releasePath, const QString &assetFolder, const QString &asset,
                 const QString &tag, const QString &file, const QString &digest, bool signedChecksums,
                 const QByteArray &updateLocks = {});

    QTemporaryDir m_primaryRoot;
    QTemporaryDir m_backupRoot;
};

} // namespace vexlo::test
