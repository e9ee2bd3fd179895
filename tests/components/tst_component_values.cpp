/*
 * Checks the parts of the component updater that can be judged without a server: parsing of
 * versions, update locks, release JSON and digests, the catalogue of sources, signatures,
 * settings, and the handling of installed files. The table tests come in pairs, where the function
 * ending in _data fills the rows and its partner runs once for each row. Stored settings are
 * shared by the whole process, so settings() clears them before and after each change it makes.
 * The last three tests work on real files in sandbox folders and follow a tool from its
 * fingerprint to its record, and a download from its temporary file to its final place.
 */
#include "components/app_updater.h"
#include "components/component_installer.h"
#include "components/component_files.h"
#include "components/component_signature.h"
#include "components/component_version.h"
#include "components/update_locks.h"
#include "components/github_release.h"
#include "support/component_log.h"
#include "support/test_sandbox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include "platform/app_settings.h"
#include "support/stored_settings.h"

#include <QSettings>

#include <sodium.h>

using namespace vexlo;

// Qt Test runs these slots in the order of declaration. There is no init() here, so nothing is
// reset between tests, and a test that needs empty settings or its own folder has to see to that
// itself.
class TestComponentValues : public QObject
{
    Q_OBJECT
private slots:
    void normalizeVersion_data();
    void normalizeVersion();
    void firstNonEmptyLine();
    void updateLockIdentifier_data();
    void updateLockIdentifier();
    void capitalizedName();
    void catalogue();
    void decodeRelease_data();
    void decodeRelease();
    void sha256Digest_data();
    void sha256Digest();
    void signature();
    void settings_data();
    void settings();
    void fingerprintAndRecords();
    void failedMoveKeepsOldFile();
    void staleDownloadFilesAreSwept();
};

void TestComponentValues::normalizeVersion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("plain") << "2024.01.01" << "2024.01.01";
    QTest::newRow("leading v") << "v2024.01.01" << "2024.01.01";
    QTest::newRow("white space and line break") << "  2024.01.01\n" << "2024.01.01";
    // One leading v is removed, not all of them, so "vv1" becomes "v1".
    QTest::newRow("only one v") << "vv1" << "v1";
    // White space has to go before the v is looked for: " v1 " becomes "v1" and then "1". In the
    // other order the v would not be in first place and would stay.
    QTest::newRow("v after space") << " v1 " << "1";
}

void TestComponentValues::normalizeVersion()
{
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    QCOMPARE(component_version::normalized(text), normalized);
}

void TestComponentValues::firstNonEmptyLine()
{
    // The second line holds only spaces and a carriage return and still counts as empty. The third
    // is returned without its surrounding spaces, and what follows is ignored.
    QCOMPARE(component_files::firstNonEmptyLine("\n  \r\n 2024.01.01 \nmore"), std::optional<QString>("2024.01.01"));
    // Text with nothing but white space gives no value, which a caller can tell from an empty
    // line.
    QCOMPARE(component_files::firstNonEmptyLine(" \n\t\n"), std::nullopt);
}

// Each row pairs a piece of yt-dlp's debug output with the identifier expected from it: the build
// variant, a space and the system description.
void TestComponentValues::updateLockIdentifier_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("identifier"); // empty: none
    QTest::addColumn<QString>("heldAt");      // the lock that holds back 2026.02.01; empty: none
    const QString python = "[debug] Python 3.13.9 (CPython x86_64 64bit) - Linux-6.1.0-x86_64-with-glibc2.17 "
                           "(OpenSSL 3.0.17 1 Jul 2025, glibc 2.17)\n";
    // Skips the 8 characters of "[debug] " and the line break, so the description begins with
    // "Python 3.13.9", the form the lock patterns are matched against.
    const QString system = python.mid(8).trimmed();
    QTest::newRow("release build")
        << "[debug] yt-dlp version stable@2026.01.02 from yt-dlp/yt-dlp [0b1c2d3e4] (linux_exe)\n" + python
        << "linux_exe " + system << "2025.12.01";
    // The star after the variant is dropped, so "(pip*)" gives "pip".
    QTest::newRow("build that cannot update itself")
        << "[debug] yt-dlp version stable@2026.01.02 [0b1c2d3e4] (pip*)\n" + python << "pip " + system << "";
    // Without a variant in brackets the word "unknown" takes its place. A missing Python line, as
    // in the next row, gives no identifier at all.
    QTest::newRow("unknown variant")
        << "[debug] yt-dlp version stable@2026.01.02 [0b1c2d3e4]\n" + python << "unknown " + system << "";
    QTest::newRow("no Python line") << "[debug] yt-dlp version stable@2026.01.02 (linux_exe)\n" << "" << "";
    QTest::newRow("no debug output") << "Usage: yt-dlp [OPTIONS] URL [URL...]\n" << "" << "";
}

void TestComponentValues::updateLockIdentifier()
{
    QFETCH(QString, output);
    QFETCH(QString, identifier);
    QFETCH(QString, heldAt);
    // value_or() makes "no identifier" and an empty one look alike, which is how the table marks
    // the rows without one.
    QCOMPARE(update_locks::identifier(output).value_or(QString()), identifier);
    // Without an identifier there is nothing to match against the locks, so those rows end here.
    if (identifier.isEmpty())
        return;
    // As yt-dlp reads them: the first matching lock decides; a version tag
    // caps the version, another tag stops that tag only.
    const QByteArray locksFile = "lockV2 yt-dlp/yt-dlp 2024.01.01 linux_exe .+ Python 3\\.7\n"
                            "lockV2 yt-dlp/yt-dlp 2025.12.01 linux_exe .+-glibc2\\.(?:1\\d)\\b\n"
                            "lockV2 yt-dlp/yt-dlp 2026.03.01 linux_exe .+\n"
                            "lockV2 yt-dlp/yt-dlp special-build pip .+\n";
    const auto parsed = update_locks::parse(locksFile, "yt-dlp/yt-dlp", nullptr);
    QVERIFY(parsed);
    QCOMPARE(parsed->locks.size(), 4);
    // For the linux_exe row the first lock asks for Python 3.7 and does not match 3.13.9. The
    // second matches "-glibc2.17" and decides; its 2025.12.01 is older than the wanted 2026.02.01,
    // so it holds. The third pattern would match too but is not reached. The pip row matches only
    // the last lock, whose tag is not a version and so does not cap 2026.02.01.
    const auto lock = update_locks::holdingLock(parsed->locks, identifier, "2026.02.01");
    QCOMPARE(lock ? lock->tag : QString(), heldAt);
    // Asking for the very tag that the lock names is the one case in which a tag that is not a
    // version holds a build back.
    if (identifier.startsWith("pip "))
        QCOMPARE(update_locks::holdingLock(parsed->locks, identifier, "special-build").value_or(update_locks::Lock{}).tag,
                 "special-build");
}

// Raises the first letter of each word and leaves the other letters alone, so "JavaScript" keeps
// its capital S.
void TestComponentValues::capitalizedName()
{
    QCOMPARE(AppUpdater::capitalizedName("media conversion component"), "Media Conversion Component");
    QCOMPARE(AppUpdater::capitalizedName("download component"), "Download Component");
    QCOMPARE(AppUpdater::capitalizedName("JavaScript runtime component"), "JavaScript Runtime Component");
}

// Builds an updater from made-up hosts and checks the addresses and names it derives for each
// tool. No request is sent; only the fields are read.
void TestComponentValues::catalogue()
{
    ComponentServices services;
    services.primaryHostURL = QUrl("https://primary.example");
    services.backupHostURL = QUrl("https://backup.example/mirror/");
    services.releaseServiceURL = QUrl("https://api.example");
    AppUpdater updater(services);
    const QString arch = rawValue(executable_format::currentArchitecture());
    QCOMPARE(updater.downloadComponentSource.primaryURL, QUrl("https://primary.example/yt-dlp"));
    QCOMPARE(updater.downloadComponentSource.fallbackURL, QUrl("https://backup.example/mirror/yt-dlp"));
    // yt-dlp has no architecture in its source and no architecture folder in its mirror path,
    // unlike ffmpeg, ffprobe and deno, which lie under linux/ and the architecture name.
    QVERIFY(!updater.downloadComponentSource.architecture);
    QCOMPARE(updater.downloadComponentSource.githubAssetName, AppUpdater::releaseAssetName(executable_format::currentArchitecture()));
    QCOMPARE(updater.ffmpegSource.primaryURL, QUrl("https://primary.example/linux/" + arch + "/ffmpeg"));
    QCOMPARE(updater.ffprobeSource.fallbackURL, QUrl("https://backup.example/mirror/linux/" + arch + "/ffprobe"));
    QCOMPARE(updater.ffmpegSource.architecture, executable_format::currentArchitecture());
    QVERIFY(!updater.ffprobeSource.githubAssetName);
    QCOMPARE(updater.ffmpegSource.name, "media conversion component");
    QCOMPARE(updater.ffprobeSource.name, "media inspection component");
    QCOMPARE(updater.githubLatestReleaseURL, QUrl("https://api.example/repos/yt-dlp/yt-dlp/releases/latest"));
    // The checks above depend on the machine running the test. These two name both architectures
    // outright, so the mapping is covered on either one.
    QCOMPARE(AppUpdater::releaseAssetName(MediaToolArchitecture::x86_64), "yt-dlp_linux");
    QCOMPARE(AppUpdater::releaseAssetName(MediaToolArchitecture::arm64), "yt-dlp_linux_aarch64");

    const ToolSource &runtime = updater.javaScriptRuntimeSource;
    QCOMPARE(runtime.name, "JavaScript runtime component");
    QCOMPARE(runtime.primaryURL, QUrl("https://primary.example/linux/" + arch + "/deno"));
    QCOMPARE(runtime.latestReleaseURL, QUrl("https://api.example/repos/denoland/deno/releases/latest"));
    QCOMPARE(runtime.archiveMember, "deno");
    QCOMPARE(runtime.minimumVersion, "2.3.0");
    QCOMPARE(runtime.architecture, executable_format::currentArchitecture());
    QCOMPARE(AppUpdater::javaScriptRuntimeAssetName(MediaToolArchitecture::x86_64), "deno-x86_64-unknown-linux-gnu.zip");
    QCOMPARE(AppUpdater::javaScriptRuntimeAssetName(MediaToolArchitecture::arm64), "deno-aarch64-unknown-linux-gnu.zip");
    QCOMPARE(updater.downloadComponentSource.latestReleaseURL, updater.githubLatestReleaseURL);
    // On Linux ffmpeg and ffprobe are the system's when there is no mirror.
    QCOMPARE(updater.ffmpegSource.systemProgram, "ffmpeg");
    QCOMPARE(updater.ffprobeSource.systemProgram, "ffprobe");
    // Program and package are kept apart because ffprobe comes in the ffmpeg package, and it is
    // the package that the user has to install.
    QCOMPARE(updater.ffprobeSource.systemPackage, "ffmpeg");
    QVERIFY(!updater.downloadComponentSource.systemProgram);
}

// The assets column counts only where decoding succeeds; in the failing rows its 0 is a filler
// that is not read.
void TestComponentValues::decodeRelease_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<int>("assets");
    // Unknown members such as "other" are ignored. The digest is far too short yet decodes,
    // because its form is judged separately, as sha256Digest() shows.
    QTest::newRow("full") << QByteArray(R"({"tag_name":"2024.01.01","assets":[{"name":"a","size":5,"digest":"sha256:00","browser_download_url":"https://x/a"}],"other":1})") << true << 1;
    // null is treated like an absent value for size and digest, and the address only has to be a
    // text at this stage.
    QTest::newRow("null size and digest") << QByteArray(R"({"tag_name":"t","assets":[{"name":"a","size":null,"digest":null,"browser_download_url":"u"}]})") << true << 1;
    QTest::newRow("no assets") << QByteArray(R"({"tag_name":"t","assets":[]})") << true << 0;
    QTest::newRow("not an object") << QByteArray(R"([{"tag_name":"t"}])") << false << 0;
    QTest::newRow("not JSON") << QByteArray("<html>") << false << 0;
    QTest::newRow("empty") << QByteArray() << false << 0;
    QTest::newRow("no tag") << QByteArray(R"({"assets":[]})") << false << 0;
    QTest::newRow("no assets member") << QByteArray(R"({"tag_name":"t"})") << false << 0;
    QTest::newRow("tag a number") << QByteArray(R"({"tag_name":5,"assets":[]})") << false << 0;
    QTest::newRow("assets an object") << QByteArray(R"({"tag_name":"t","assets":{}})") << false << 0;
    // A single bad asset makes the whole release fail; it is not skipped in favour of the others.
    QTest::newRow("asset not an object") << QByteArray(R"({"tag_name":"t","assets":[1]})") << false << 0;
    QTest::newRow("asset without url") << QByteArray(R"({"tag_name":"t","assets":[{"name":"a"}]})") << false << 0;
    QTest::newRow("size a text") << QByteArray(R"({"tag_name":"t","assets":[{"name":"a","size":"5","browser_download_url":"u"}]})") << false << 0;
    // The size must be a whole number, so 1.5 is refused and not rounded.
    QTest::newRow("size a fraction") << QByteArray(R"({"tag_name":"t","assets":[{"name":"a","size":1.5,"browser_download_url":"u"}]})") << false << 0;
    QTest::newRow("digest a number") << QByteArray(R"({"tag_name":"t","assets":[{"name":"a","digest":1,"browser_download_url":"u"}]})") << false << 0;
}

void TestComponentValues::decodeRelease()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, decodes);
    QFETCH(int, assets);
    // Both branches check the expectation: a bad release that decodes fails at QVERIFY(decodes),
    // and a good one that throws fails in the handler with the error's text in the message.
    try {
        const GitHubRelease release = GitHubRelease::decode(json);
        QVERIFY(decodes);
        QCOMPARE(release.assets.size(), assets);
    } catch (const Error &error) {
        QVERIFY2(!decodes, qPrintable(error.description()));
        QVERIFY(error.description().startsWith("The data couldn't be read"));
    }
}

void TestComponentValues::sha256Digest_data()
{
    QTest::addColumn<QString>("digest");
    QTest::addColumn<bool>("usable");
    const QString hex(64, QLatin1Char('a'));
    QTest::newRow("sha256") << "sha256:" + hex << true;
    // Neither the prefix nor the hex digits depend on upper or lower case.
    QTest::newRow("upper case") << "SHA256:" + hex.toUpper() << true;
    QTest::newRow("sha512") << "sha512:" + hex + hex << false;
    QTest::newRow("short") << QString("sha256:abc") << false;
    // The algorithm has to be named: 64 hex digits alone are refused although their length would
    // fit.
    QTest::newRow("bare hex") << hex << false;
}

void TestComponentValues::sha256Digest()
{
    QFETCH(QString, digest);
    QFETCH(bool, usable);
    // Only whether a digest is accepted is checked here, not the text that comes back.
    QCOMPARE(sha256DigestHex(digest).has_value(), usable);
}

// Signs some bytes with a key pair made on the spot and checks that only the exact content with
// the matching key is accepted. Every refused case below changes one input, so each shows a single
// reason, and each must give false without throwing.
void TestComponentValues::signature()
{
    // sodium_init() returns 1 when the library was already set up, so any result from 0 upwards is
    // a success and only a negative one is a failure.
    QVERIFY(sodium_init() >= 0);
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    const QByteArray content("component bytes");
    unsigned char sig[crypto_sign_BYTES];
    // The length output is left out with a null pointer because a detached signature has
    // crypto_sign_BYTES bytes.
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(content.constData()),
                         content.size(), sk);
    // The length is passed along because key bytes can be zero, and a constructor without it would
    // stop at the first one.
    const QByteArray key(reinterpret_cast<const char *>(pk), sizeof pk);
    // White space around the Base64 text imitates a signature read from a text file and must not
    // matter.
    const QByteArray text = "  " + QByteArray(reinterpret_cast<const char *>(sig), sizeof sig).toBase64() + "\n";
    QVERIFY(component_signature::verify(content, text, key));
    QVERIFY(!component_signature::verify(content + "x", text, key));
    QVERIFY(!component_signature::verify(content, "not base64 !", key));
    // One byte less than the 32 of a full key must be refused before the key is put to use.
    QVERIFY(!component_signature::verify(content, text, key.left(31)));
    QVERIFY(!component_signature::verify(content, text, ComponentServices::defaultSigningPublicKey()));
    QCOMPARE(ComponentServices::defaultSigningPublicKey().size(), 32);
}

// The last column says whether the value takes effect. If it does not, the default stays and a log
// line names the setting.
void TestComponentValues::settings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("used");
    QTest::newRow("https primary") << "componentsPrimaryHostURL" << "https://mirror.example.org/c" << true;
    QTest::newRow("http primary") << "componentsPrimaryHostURL" << "http://mirror.example.org" << false;
    QTest::newRow("https backup") << "componentsBackupHostURL" << "https://127.0.0.1:4443" << true;
    QTest::newRow("file backup") << "componentsBackupHostURL" << "file:///tmp" << false;
    QTest::newRow("release service") << "componentsReleaseServiceURL" << "https://api.example" << true;
    QTest::newRow("release service without scheme") << "componentsReleaseServiceURL" << "api.example" << false;
    // The key is stored as Base64 and must decode to exactly 32 bytes; the next row is one byte
    // short.
    QTest::newRow("key") << "componentsSigningPublicKey" << QString(QByteArray(32, 'k').toBase64()) << true;
    QTest::newRow("short key") << "componentsSigningPublicKey" << QString(QByteArray(31, 'k').toBase64()) << false;
    QTest::newRow("key not base64") << "componentsSigningPublicKey" << "!!" << false;
}

void TestComponentValues::settings()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, used);

    test::clearStoredSettings();
    // Read while the store is empty, so these are the defaults that a refused value must fall back
    // to.
    const ComponentServices defaults = ComponentServices::fromSettings();
    // No mirror by default.
    QVERIFY(defaults.primaryHostURL.isEmpty());
    QVERIFY(defaults.backupHostURL.isEmpty());
    QVERIFY(!defaults.hasMirror());
    QVERIFY(defaults.trustedCertificates.isEmpty());
    QCOMPARE(defaults.releaseServiceURL, QUrl("https://api.github.com"));
    QCOMPARE(defaults.signingPublicKey, ComponentServices::defaultSigningPublicKey());
    QCOMPARE(defaults.primaryTimeoutSeconds, 20);
    QCOMPARE(defaults.backupTimeoutSeconds, 40);
    QCOMPARE(defaults.releaseAssetTimeoutSeconds, 120);
    QCOMPARE(defaults.releaseInfoTimeoutSeconds, 15);
    QCOMPARE(defaults.validationTimeLimitSeconds, 60);

    settings::setValue(key, value);
    // Started only after the defaults were read, so a line found later comes from the row's own
    // value.
    test::LogCapture log;
    const ComponentServices services = ComponentServices::fromSettings();
    // Cleared before the comparisons, because a failed check returns at once and would leave the
    // row's value behind for the tests that follow.
    test::clearStoredSettings();
    QVariant got;
    QVariant fallback;
    if (key == "componentsPrimaryHostURL") {
        got = services.primaryHostURL.toString();
        fallback = defaults.primaryHostURL.toString();
    } else if (key == "componentsBackupHostURL") {
        got = services.backupHostURL.toString();
        fallback = defaults.backupHostURL.toString();
    } else if (key == "componentsReleaseServiceURL") {
        got = services.releaseServiceURL.toString();
        fallback = defaults.releaseServiceURL.toString();
    } else {
        // The decoded key is turned back into Base64, so it can be compared with the text that was
        // stored.
        got = QString(services.signingPublicKey.toBase64());
        fallback = QString(defaults.signingPublicKey.toBase64());
    }
    QCOMPARE(got, used ? QVariant(value) : fallback);
    // The complaint must appear for a refused value and must not appear for one that is used.
    QCOMPARE(log.contains("Ignoring the setting " + key), !used);
}

// Follows one file from fingerprint to validation record to stored version, then changes its time
// and expects both to lose their force.
void TestComponentValues::fingerprintAndRecords()
{
    const QString folder = test::Sandbox::current().makeFolder("records");
    const QString path = folder + "/ffprobe";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'x'));
    file.close();
    const QDateTime time = QDateTime::fromSecsSinceEpoch(1700000000);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The time is set after the content was written and the file closed, since a later write would
    // replace it. The extra 900 ms must be cut off, not rounded: 1700000000.9 gives
    // "2048-1700000000", the size and the whole seconds.
    QVERIFY(file.setFileTime(time.addMSecs(900), QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(component_files::componentFingerprint(path), std::optional<QString>("2048-1700000000"));
    QCOMPARE(component_files::componentFingerprint(folder + "/missing"), std::nullopt);

    AppUpdater updater(ComponentServices{});
    QVERIFY(!updater.installer().isComponentValidated(path));
    updater.installer().markComponentValidated(path);
    QVERIFY(updater.installer().isComponentValidated(path));
    // The key uses the file name and not the full path.
    QCOMPARE(appSettings().value("componentValidation.ffprobe").toString(), "2048-1700000000");
    // A touched file voids the record, and with it the stored version.
    updater.installer().storeComponentVersion("v2024.02.02", updater.downloadComponentSource);
    // The version is stored in its normalized form, so "v2024.02.02" loses its v.
    QCOMPARE(appSettings().value("componentVersion.yt-dlp").toString(), "2024.02.02");
    // Storing a version for ffprobe does nothing: no record with its name appears.
    updater.installer().storeComponentVersion("1", updater.ffprobeSource);
    QVERIFY(!appSettings().contains("componentVersion.ffprobe"));
    // The path decides whether the record still counts and the source decides which version is
    // read, which is why an ffprobe file can serve here to ask for the yt-dlp version.
    QCOMPARE(updater.installer().storedComponentVersion(path, updater.downloadComponentSource), std::optional<QString>("2024.02.02"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // One second is enough: the fingerprint becomes "2048-1700000001" and no longer equals the
    // record.
    QVERIFY(file.setFileTime(time.addSecs(1), QFileDevice::FileModificationTime));
    file.close();
    QVERIFY(!updater.installer().isComponentValidated(path));
    // The version must not outlive the validation, or it would describe a file that has since been
    // replaced.
    QCOMPARE(updater.installer().storedComponentVersion(path, updater.downloadComponentSource), std::nullopt);
}

void TestComponentValues::failedMoveKeepsOldFile()
{
    const QString folder = test::Sandbox::current().makeFolder("move");
    // A folder that is not empty cannot be replaced by a file.
    QVERIFY(QDir().mkpath(folder + "/ffmpeg/inside"));
    bool failed = false;
    try {
        // The data goes to a temporary file first and is then moved over the target. Moving a file
        // onto a folder fails with EISDIR, and that error has to reach the caller.
        component_files::installDownloadedData(QByteArray(4096, 'n'), folder + "/ffmpeg");
    } catch (const Error &error) {
        failed = error.domain() == ErrorDomain::Posix && error.code() == EISDIR;
    }
    QVERIFY(failed);
    QVERIFY(QFileInfo(folder + "/ffmpeg/inside").isDir());
    // The temporary file must be gone after the failure too; hidden files are listed so that it
    // cannot be overlooked.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 0);

    // The folder "new" does not exist yet, so this also shows that the installation creates it.
    component_files::installDownloadedData(QByteArray(4096, 'n'), folder + "/new/ffprobe");
    QCOMPARE(QFileInfo(folder + "/new/ffprobe").size(), 4096);
    // The installed file must be executable, here checked for users other than the owner.
    QCOMPARE(QFileInfo(folder + "/new/ffprobe").permissions() & QFile::ExeOther, QFile::ExeOther);
    QCOMPARE(QDir(folder + "/new").entryList(QDir::Files | QDir::Hidden), QStringList{"ffprobe"});
}

void TestComponentValues::staleDownloadFilesAreSwept()
{
    // One left by a killed install two hours ago goes; one that another
    // window is writing right now stays.
    const QString folder = test::Sandbox::current().makeFolder("sweep");
    const QString stale = folder + "/0000-stale.download";
    const QString fresh = folder + "/1111-fresh.download";
    for (const QString &path : {stale, fresh}) {
        // The file object ends with each round, which closes it and writes out its data. The time
        // set below would otherwise be overwritten by a late write.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("partial");
    }
    QFile staleFile(stale);
    QVERIFY(staleFile.open(QIODevice::ReadWrite));
    // 7200 seconds are the two hours named above. The age limit lies somewhere between a file just
    // written and this; the test does not fix its exact value.
    QVERIFY(staleFile.setFileTime(QDateTime::currentDateTime().addSecs(-7200),
                                  QFileDevice::FileModificationTime));
    staleFile.close();

    // The sweep is part of an ordinary installation into the same folder and needs no call of its
    // own.
    component_files::installDownloadedData(QByteArray(4096, 'n'), folder + "/ffmpeg");
    // entryList() sorts by name, so the order of the two remaining names is fixed and the whole
    // list can be compared.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"1111-fresh.download", "ffmpeg"}));
}

VEXLO_TEST_MAIN(TestComponentValues)
#include "tst_component_values.moc"
