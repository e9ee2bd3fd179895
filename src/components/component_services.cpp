/*
 * Builds the configuration of the component downloads: fromSettings turns the stored settings into
 * a ComponentServices value, and the functions in component_sources turn that value into one
 * ToolSource per component. Host settings and the file signing key fall back to a default when
 * unusable, while an unusable release signing key does not. The source functions send no request
 * themselves; they join the configured hosts with fixed paths and state what the fetched file must
 * be. Settings are thus read when the services are built, except for the channel, which
 * downloadChannel reads at each call.
 */
#include "components/component_services.h"

#include "components/app_updater.h"
#include "components/signed_checksums.h"
#include "platform/settings_keys.h"
#include "storage/debug_logger.h"

#include <QFile>

namespace vexlo {

namespace {

void log(const QString &message)
{
    DebugLogger::shared().log(message, QStringLiteral("Components"));
}

QUrl joined(const QUrl &base, const QString &path)
{
    QUrl url = base;
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    return url;
}

// Gives the stored URL only when it is strictly valid, uses https and has a host. An absent
// setting returns the fallback silently; a rejected one is logged first, so the log explains why
// the configured host is not asked. Empty text is also logged when the fallback is a real URL.
QUrl httpsSetting(const SettingKey<QString> &key, const QUrl &fallback)
{
    const QString &name = key.name;
    if (!settings::contains(name))
        return fallback;
    const QString text = settings::get(key).trimmed();
    // An empty host is no host (the default: no mirror).
    if (text.isEmpty() && fallback.isEmpty())
        return fallback;
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
        return url;
    log(QStringLiteral("Ignoring the setting %1 (%2): only https URLs are used. Using %3.")
            .arg(name, text, fallback.toString()));
    return fallback;
}

// An empty setting selects the built-in yt-dlp key. A named file must yield a fingerprint before
// its bytes are used.
QByteArray releaseSigningKeySetting()
{
    const QString &name = setting_keys::componentsReleaseSigningKeyFile.name;
    const QString path = settings::get(setting_keys::componentsReleaseSigningKeyFile).trimmed();
    if (path.isEmpty())
        return signed_checksums::ytDlpReleaseKey();
    QFile file(path);
    QByteArray key;
    // The size is tested before reading, so a path to a huge file is never loaded into memory. A
    // file that fails to open or is too large leaves `key` empty.
    if (file.open(QIODevice::ReadOnly) && file.size() <= signed_checksums::maxPublicKeyBytes)
        key = file.readAll();
    if (!signed_checksums::fingerprint(key).isEmpty()) {
        log(QStringLiteral("The download component's checksums must be signed by key %1 (setting %2).")
                .arg(signed_checksums::fingerprint(key), name));
        return key;
    }
    // Falling back would look like working verification with a key nobody
    // chose; a key that cannot sign anything refuses every release instead.
    log(QStringLiteral("The setting %1 (%2) names no readable OpenPGP public key; no release of the "
                       "download component will be accepted.")
            .arg(name, path));
    return QByteArrayLiteral("unreadable");
}

// The mirror's layout for programs built per system and processor, for example
// "/linux/x86_64/ffmpeg" or "/macos/arm64/deno".
QString nativePath(const QString &file)
{
    return QLatin1Char('/') + executable_format::operatingSystemFolder() + QLatin1Char('/')
           + rawValue(executable_format::currentArchitecture()) + QLatin1Char('/') + file;
}

} // namespace

ReleaseChannel ComponentServices::downloadChannel()
{
    return release_channel::fromRawValue(settings::get(setting_keys::componentsDownloadChannel));
}

// Public key of the key pair that signs the files on the default hosts; an
// organisation with its own mirror sets its own in the settings.
QByteArray ComponentServices::defaultSigningPublicKey()
{
    return QByteArray::fromBase64(QByteArrayLiteral("nuO/PYDAddJ3FBkCxPm+V/UE9xLm4yHYNh6PDB2vxFY="));
}

QUrl ComponentServices::defaultReleaseServiceURL()
{
    return QUrl(QStringLiteral("https://api.github.com"));
}

ComponentServices ComponentServices::fromSettings()
{
    ComponentServices services;
    // An empty fallback means no mirror, so a rejected host setting switches that host off instead
    // of pointing it elsewhere.
    services.primaryHostURL = httpsSetting(setting_keys::componentsPrimaryHostURL, QUrl());
    services.backupHostURL = httpsSetting(setting_keys::componentsBackupHostURL, QUrl());
    services.trustedCertificatesFile =
        settings::get(setting_keys::componentsTrustedCertificatesFile).trimmed();
    services.releaseServiceURL =
        httpsSetting(setting_keys::componentsReleaseServiceURL, defaultReleaseServiceURL());
    // Set before the setting is examined, so a setting that fails the checks below leaves this
    // default in place.
    services.signingPublicKey = defaultSigningPublicKey();
    services.releaseSigningKey = releaseSigningKeySetting();
    const QString &keyName = setting_keys::componentsSigningPublicKey.name;
    if (settings::contains(keyName)) {
        // Without the abort option Qt skips characters outside the base64 alphabet, and a mistyped
        // key could decode to different bytes unnoticed.
        const auto decoded = QByteArray::fromBase64Encoding(
            settings::get(setting_keys::componentsSigningPublicKey).trimmed().toLatin1(),
            QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        // 32 bytes is the length of an Ed25519 public key; component_signature::verify refuses
        // every other length.
        if (decoded && decoded.decoded.size() == 32)
            services.signingPublicKey = decoded.decoded;
        else
            log(QStringLiteral("Ignoring the setting %1: it is not the base64 text of a 32-byte key.")
                    .arg(keyName));
    }
    return services;
}

namespace component_sources {


// No release fields are filled in, so this source names just the mirror's two hosts and, outside
// macOS, a system program.
ToolSource mediaComponent(const ComponentServices &services, const QString &name, const QString &file)
{
    ToolSource source;
    source.name = name;
    source.primaryURL = joined(services.primaryHostURL, nativePath(file));
    source.fallbackURL = joined(services.backupHostURL, nativePath(file));
    source.architecture = executable_format::currentArchitecture();
#ifndef Q_OS_MACOS
    // Debian's ffmpeg package carries both programs.
    source.systemProgram = file;
    source.systemPackage = QStringLiteral("ffmpeg");
#endif
    return source;
}

QUrl latestRelease(const ComponentServices &services, const QString &repository)
{
    return joined(services.releaseServiceURL,
                  QStringLiteral("/repos/%1/releases/latest").arg(repository));
}

// The mirror's path has no system or processor folder here, and `architecture` stays unset, unlike
// in the other two sources.
ToolSource downloadComponent(const ComponentServices &services)
{
    ToolSource source;
    source.name = QStringLiteral("download component");
    source.primaryURL = joined(services.primaryHostURL, QStringLiteral("/yt-dlp"));
    source.fallbackURL = joined(services.backupHostURL, QStringLiteral("/yt-dlp"));
    source.githubAssetName = AppUpdater::releaseAssetName(executable_format::currentArchitecture());
    source.latestReleaseURL =
        latestRelease(services, release_channel::repository(ReleaseChannel::stable));
    // Both endpoints are filled in whichever channel is set, so the source itself does not depend
    // on the current choice.
    source.nightlyReleaseURL =
        latestRelease(services, release_channel::repository(ReleaseChannel::nightly));
    source.signedChecksums = true;
    return source;
}

ToolSource javaScriptRuntime(const ComponentServices &services)
{
    ToolSource source;
    source.name = QStringLiteral("JavaScript runtime component");
    source.primaryURL = joined(services.primaryHostURL, nativePath(QStringLiteral("deno")));
    source.fallbackURL = joined(services.backupHostURL, nativePath(QStringLiteral("deno")));
    source.githubAssetName =
        AppUpdater::javaScriptRuntimeAssetName(executable_format::currentArchitecture());
    source.architecture = executable_format::currentArchitecture();
    source.latestReleaseURL = latestRelease(services, QStringLiteral("denoland/deno"));
    source.archiveMember = QStringLiteral("deno");
    // The trailing space belongs to the prefix: in a first line that starts "deno 2.9.10", the
    // word after it is "2.9.10".
    source.versionPrefix = QStringLiteral("deno ");
    // The oldest Deno that yt-dlp accepts.
    source.minimumVersion = QStringLiteral("2.3.0");
    return source;
}

} // namespace component_sources
} // namespace vexlo
