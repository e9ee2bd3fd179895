/*
 * Runs three loopback HTTPS servers, for the primary mirror, the backup mirror and the release
 * service, so that component downloads can be tested without the internet. ComponentSigner has the
 * mirror tool create a key and sign the folder trees that the two mirrors serve. The
 * LoopbackComponentHosts constructor fills both mirrors and publishes a yt-dlp and a Deno release;
 * tests then pass on the addresses and public keys through services() or writeSettings(). Later
 * calls to the publish functions replace the release answers while the servers keep running.
 * Failed tool runs and unreadable files end the process through qFatal.
 */
#include "support/component_hosts.h"

#include "support/test_ca.h"
#include "support/tool_fixtures.h"

#include "components/component_files.h"
#include "components/component_records.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include "platform/settings_keys.h"

#include <QSettings>

namespace vexlo::test {

// Waits with qWaitFor, which keeps handling events, so checks that depend on this thread's event
// loop can still finish. Answers false if either check is still running when the time is up.
bool releaseChecksEnded(int timeoutMs)
{
    return QTest::qWaitFor(
        [] {
            return !component_records::isReleaseCheckRunning(QStringLiteral("yt-dlp"))
                   && !component_records::isReleaseCheckRunning(QStringLiteral("deno"));
        },
        timeoutMs);
}

namespace {

QByteArray runTool(const QStringList &arguments)
{
    QProcess process;
    process.start(ComponentSigner::toolPath(), arguments);
    // The exit status is tested before the exit code because the code means nothing after a crash.
    // A tool that cannot start is caught as well, since waitForFinished then answers false.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        qFatal("vexlo-component-mirror %s failed: %s", qPrintable(arguments.value(0)),
               process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

} // namespace

// The path is fixed at build time by a macro. Without it the tests still compile, and the first
// call ends the process.
QString ComponentSigner::toolPath()
{
#ifdef VEXLO_COMPONENT_MIRROR_TOOL
    return QStringLiteral(VEXLO_COMPONENT_MIRROR_TOOL);
#else
    qFatal("the mirror tool was not built");
#endif
}

// The key path is computed from m_keyFolder, and members are initialized in the order of their
// declaration, so m_keyFolder has to be declared before m_secretKeyPath.
ComponentSigner::ComponentSigner()
    : m_keyFolder(QDir::tempPath() + QStringLiteral("/vexlo-key-XXXXXX"))
    , m_secretKeyPath(m_keyFolder.path() + QStringLiteral("/mirror.key"))
{
    const QByteArray text =
        runTool({QStringLiteral("genkey"), QStringLiteral("--secret-key"), m_secretKeyPath}).trimmed();
    m_publicKey = QByteArray::fromBase64(text);
    // fromBase64 skips characters it does not know instead of failing, so the length is what
    // reveals output that is not a 32-byte key.
    if (m_publicKey.size() != 32)
        qFatal("the mirror tool printed no public key");
}

void ComponentSigner::layout(const QString &folder, const QString &ytDlp, const QString &ffmpeg,
                             const QString &ffprobe, const QString &arch, const QString &deno) const
{
    QStringList arguments{QStringLiteral("layout"), QStringLiteral("--secret-key"), m_secretKeyPath,
                          QStringLiteral("--output"), folder};
    // An empty argument leaves its option out altogether, so a caller can lay out a mirror that is
    // given just some of the components.
    if (!arch.isEmpty())
        arguments << QStringLiteral("--arch") << arch;
    if (!ytDlp.isEmpty())
        arguments << QStringLiteral("--yt-dlp") << ytDlp;
    if (!ffmpeg.isEmpty())
        arguments << QStringLiteral("--ffmpeg") << ffmpeg;
    if (!ffprobe.isEmpty())
        arguments << QStringLiteral("--ffprobe") << ffprobe;
    if (!deno.isEmpty())
        arguments << QStringLiteral("--deno") << deno;
    runTool(arguments);
}

void ComponentSigner::sign(const QString &file) const
{
    runTool({QStringLiteral("sign"), QStringLiteral("--secret-key"), m_secretKeyPath, file});
}

QString LoopbackComponentHosts::mediaPath(const QString &file)
{
    return QLatin1Char('/') + executable_format::operatingSystemFolder() + QLatin1Char('/')
           + rawValue(executable_format::currentArchitecture()) + QLatin1Char('/') + file;
}

QString LoopbackComponentHosts::assetName()
{
    return AppUpdater::releaseAssetName(executable_format::currentArchitecture());
}

QString LoopbackComponentHosts::runtimeAssetName()
{
    return AppUpdater::javaScriptRuntimeAssetName(executable_format::currentArchitecture());
}

QString LoopbackComponentHosts::runtimeTag()
{
    return QStringLiteral("v") + denoVersion();
}

LoopbackComponentHosts::LoopbackComponentHosts()
    : m_primaryRoot(QDir::tempPath() + QStringLiteral("/vexlo-primary-XXXXXX"))
    , m_backupRoot(QDir::tempPath() + QStringLiteral("/vexlo-backup-XXXXXX"))
{
    const TestCa &ca = TestCa::get();
    // The certificate authority has to be trusted before a client in this process connects, or the
    // servers' certificates would be refused.
    ca.trustInThisProcess();
    primary = std::make_unique<HttpsServer>(&ca);
    backup = std::make_unique<HttpsServer>(&ca);
    release = std::make_unique<HttpsServer>(&ca);
    // Both mirrors get the same programs signed with the same key, so the single signingPublicKey
    // in services() fits either one. The empty architecture leaves that choice to the tool.
    for (const QString &root : {primaryRoot(), backupRoot()})
        signer.layout(root, ytDlpProgram(), systemFfmpeg(), systemFfprobe(), QString(), denoProgram());
    primary->setRootFolder(primaryRoot());
    backup->setRootFolder(backupRoot());
    // Publishing stores its answers in the release server and asks it for its address, so it has
    // to follow the creation of that server.
    publishRelease(debianYtDlpVersion(), ytDlpProgram());
    publishRuntimeRelease(runtimeTag(), denoZip());
}

// Clears just the two mirror addresses; the release service, both keys and the time limits stay as
// in services().
ComponentServices LoopbackComponentHosts::servicesWithoutMirror() const
{
    ComponentServices without = services();
    without.primaryHostURL = QUrl();
    without.backupHostURL = QUrl();
    return without;
}

ComponentServices LoopbackComponentHosts::services() const
{
    ComponentServices services;
    services.primaryHostURL = primary->url();
    services.backupHostURL = backup->url();
    services.releaseServiceURL = release->url();
    // Two separate keys: this one belongs to the mirror files, while releaseSigningKey belongs to
    // the checksum lists that publish() signs.
    services.signingPublicKey = signer.publicKey();
    services.releaseSigningKey = releaseSigner.publicKey();
    // Deno is 100 MB: room for a loaded machine.
    services.primaryTimeoutSeconds = 30;
    services.backupTimeoutSeconds = 30;
    services.releaseAssetTimeoutSeconds = 60;
    services.releaseInfoTimeoutSeconds = 10;
    services.validationTimeLimitSeconds = 60;
    return services;
}

// Passes on the same addresses and keys as services(), for code that reads its settings, but not
// the time limits. The mirror key is stored as base64 text, the release key as the path of a file.
void LoopbackComponentHosts::writeSettings() const
{
    settings::set(setting_keys::componentsPrimaryHostURL, primary->url().toString());
    settings::set(setting_keys::componentsBackupHostURL, backup->url().toString());
    settings::set(setting_keys::componentsReleaseServiceURL, release->url().toString());
    settings::set(setting_keys::componentsSigningPublicKey, signer.publicKeyBase64());
    settings::set(setting_keys::componentsReleaseSigningKeyFile, releaseSigner.publicKeyFile());
}

namespace {

// Separate folders per channel let a stable and a nightly release share a tag without replacing
// each other's files: v1 lies in /assets/v1 or /nightly/v1.
QString assetFolder(const QString &tag, ReleaseChannel channel)
{
    return (channel == ReleaseChannel::nightly ? QStringLiteral("/nightly/") : QStringLiteral("/assets/"))
           + tag;
}

} // namespace

// Must give the same address that publish() puts together for the list, and likewise
// signaturePath() for the signature; change them together.
QString LoopbackComponentHosts::checksumsPath(const QString &tag, ReleaseChannel channel)
{
    return assetFolder(tag, channel) + QStringLiteral("/SHA2-256SUMS");
}

QString LoopbackComponentHosts::signaturePath(const QString &tag, ReleaseChannel channel)
{
    return assetFolder(tag, channel) + QStringLiteral("/SHA2-256SUMS.sig");
}

void LoopbackComponentHosts::publishRelease(const QString &tag, const QString &program,
                                            const QString &digest, ReleaseChannel channel,
                                            const QByteArray &updateLocks)
{
    // The channel selects both the address of the release description and the asset folder, so the
    // two have to be chosen alike.
    publish(channel == ReleaseChannel::nightly ? nightlyReleasePath() : releasePath(),
            assetFolder(tag, channel), assetName(), tag, program, digest, true, updateLocks);
}

void LoopbackComponentHosts::publishRuntimeRelease(const QString &tag, const QString &zip,
                                                   const QString &digest)
{
    // Passing false leaves out the checksum list and its signature, so the digest in the release
    // description is the only checksum published here.
    publish(runtimeReleasePath(), assetFolder(tag, ReleaseChannel::stable), runtimeAssetName(), tag,
            zip, digest, false);
}

void LoopbackComponentHosts::publish(const QString &path, const QString &folder, const QString &name,
                                     const QString &tag, const QString &file, const QString &digest,
                                     bool signedChecksums, const QByteArray &updateLocks)
{
    const QByteArray bytes = readFile(file);
    // An empty file counts as unreadable, so a release with an empty asset cannot be published
    // this way.
    if (bytes.isEmpty())
        qFatal("cannot read %s", qPrintable(file));
    const QString assetPath = folder + QLatin1Char('/') + name;
    release->setResponse(assetPath, HttpsResponse::ok(bytes));

    const auto assetObject = [this](const QString &assetName, const QString &where, qint64 size) {
        return QJsonObject{{QStringLiteral("name"), assetName},
                           {QStringLiteral("size"), double(size)},
                           {QStringLiteral("browser_download_url"), release->url(where).toString()}};
    };
    QJsonObject asset = assetObject(name, assetPath, bytes.size());
    // The digest has three forms: empty publishes the real SHA-256, "-" leaves the field out, and
    // other text is published as given, so a test can announce a wrong one.
    if (digest.isEmpty())
        asset.insert(QStringLiteral("digest"),
                     QStringLiteral("sha256:") + component_files::sha256Hex(bytes));
    else if (digest != QLatin1String("-"))
        asset.insert(QStringLiteral("digest"), digest);
    // An unrelated asset comes first, so a client that takes the first entry instead of matching
    // the name gets the wrong one.
    QJsonArray assets{assetObject(QStringLiteral("source.tar.gz"), QStringLiteral("/other"), 10), asset};
    if (signedChecksums) {
        // As yt-dlp's release makes them: sha256sum over every asset, and a
        // binary detached signature of that file.
        const QByteArray sums = (QString(64, QLatin1Char('0')) + QStringLiteral("  yt-dlp.tar.gz\n")
                                 + component_files::sha256Hex(bytes) + QStringLiteral("  ") + name
                                 + QStringLiteral("\n"))
                                    .toUtf8();
        // Signs exactly the bytes served below; a change to the text after this point would break
        // the signature. The list names another file ahead of the asset, so a reader has to find
        // its line by name.
        const QByteArray signature = releaseSigner.sign(sums);
        const QString sumsPath = folder + QStringLiteral("/SHA2-256SUMS");
        release->setResponse(sumsPath, HttpsResponse::ok(sums));
        release->setResponse(sumsPath + QStringLiteral(".sig"), HttpsResponse::ok(signature));
        assets.append(assetObject(QStringLiteral("SHA2-256SUMS"), sumsPath, sums.size()));
        assets.append(assetObject(QStringLiteral("SHA2-256SUMS.sig"), sumsPath + QStringLiteral(".sig"),
                                  signature.size()));
    }
    // Without update locks neither the file nor its entry in the asset list is added.
    if (!updateLocks.isEmpty()) {
        const QString locksPath = folder + QStringLiteral("/_update_spec");
        release->setResponse(locksPath, HttpsResponse::ok(updateLocks));
        assets.append(assetObject(QStringLiteral("_update_spec"), locksPath, updateLocks.size()));
    }
    // The array is copied into the object here, so assets appended later would be missing from the
    // answer.
    const QJsonObject object{{QStringLiteral("tag_name"), tag},
                             {QStringLiteral("name"), tag},
                             {QStringLiteral("assets"), assets}};
    HttpsResponse answer = HttpsResponse::ok(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // The tag is a hash of the body in the quotes that HTTP requires. It changes when the
    // description does and stays the same when an identical release is published again.
    answer.etag = "\"" + QCryptographicHash::hash(answer.body, QCryptographicHash::Sha1).toHex() + "\"";
    // Set last, so the files a client finds listed in the description are already being served.
    release->setResponse(path, answer);
}

// Replaces just the description of the stable release, for answers that publish() would not
// produce. Assets published earlier stay available, and no ETag is set here.
void LoopbackComponentHosts::setReleaseJson(const QByteArray &json)
{
    release->setResponse(releasePath(), HttpsResponse::ok(json));
}

void LoopbackComponentHosts::setRuntimeReleaseJson(const QByteArray &json)
{
    release->setResponse(runtimeReleasePath(), HttpsResponse::ok(json));
}

} // namespace vexlo::test
