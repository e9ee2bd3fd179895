#pragma once

#include "components/executable_format.h"
#include "components/release_channel.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <optional>

namespace vexlo {

// Where the components come from and how long requests may take. The default
// reads the hosts and the signing key from the settings. Without a mirror
// (both hosts empty) each component comes from its public source.
struct ComponentServices
{
    QUrl primaryHostURL;
    QUrl backupHostURL;
    QUrl releaseServiceURL;
    QByteArray signingPublicKey; // 32 raw bytes of an Ed25519 key
    // The OpenPGP key that must sign yt-dlp's SHA2-256SUMS: yt-dlp's own
    // release key unless the settings name another (a mirror, a test).
    QByteArray releaseSigningKey;
    // Extra authorities trusted for the mirror and the release service only.
    QList<QSslCertificate> trustedCertificates;
    // A PEM file of more such authorities, read before the first request.
    QString trustedCertificatesFile;
    // Where the system's programs are looked for (a PATH value).
    QString programSearchPath = QString::fromLocal8Bit(qgetenv("PATH"));
    int primaryTimeoutSeconds = 20;
    int backupTimeoutSeconds = 40;
    int releaseAssetTimeoutSeconds = 120;
    int releaseInfoTimeoutSeconds = 15;
    // A component file must arrive within this grace plus its size at this
    // rate (slow but usable): yt-dlp's 35 MB release asset within 12 minutes.
    int deadlineGraceSeconds = 15;
    qint64 minimumTransferBytesPerSecond = 50 * 1024;
    int validationTimeLimitSeconds = 60;

    static ComponentServices fromSettings();

    // Bodies beyond these sizes are refused while they arrive.
    qint64 maxComponentBytes = 512ll * 1024 * 1024;
    qint64 maxReleaseInfoBytes = 4ll * 1024 * 1024;

    bool hasMirror() const { return !primaryHostURL.isEmpty() || !backupHostURL.isEmpty(); }

    static QUrl defaultReleaseServiceURL();
    // The yt-dlp channel as the settings hold it now; read at every check,
    // so a switch takes effect at the next one.
    static ReleaseChannel downloadChannel();
    static QByteArray defaultSigningPublicKey();
};

// Where one component comes from and what it must be.
struct ToolSource
{
    QString name;
    QUrl primaryURL;
    QUrl fallbackURL;
    std::optional<QString> githubAssetName;
    std::optional<MediaToolArchitecture> architecture;
    // The latest-release endpoint of a release-tracked source, and for
    // yt-dlp that of its nightly channel.
    QUrl latestReleaseURL;
    QUrl nightlyReleaseURL;
    // The release's asset must match its line in the release's
    // SHA2-256SUMS, signed with `ComponentServices::releaseSigningKey`.
    bool signedChecksums = false;
    // The release asset is a zip holding the program under this name.
    std::optional<QString> archiveMember;
    // The program's version is the word after this prefix on its first line.
    std::optional<QString> versionPrefix;
    // The oldest version that will do.
    std::optional<QString> minimumVersion;
    // Without a mirror, the system's program of this name found on PATH is
    // linked into the tools folder; the package that provides it.
    std::optional<QString> systemProgram;
    std::optional<QString> systemPackage;
};

// The sources of the four components for a set of services.
namespace component_sources {

// The release service's latest-release endpoint of a repository.
QUrl latestRelease(const ComponentServices &services, const QString &repository);
// yt-dlp: the mirror's file, else the channel's release asset with signed checksums.
ToolSource downloadComponent(const ComponentServices &services);
// ffmpeg or ffprobe from the mirror, or the system's program.
ToolSource mediaComponent(const ComponentServices &services, const QString &name, const QString &file);
// Deno: the mirror's file, else its release's zip.
ToolSource javaScriptRuntime(const ComponentServices &services);

} // namespace component_sources
} // namespace vexlo
