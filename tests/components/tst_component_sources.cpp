// The public sources without a mirror: yt-dlp and Deno from the loopback
// release service (the real current yt-dlp and the real Deno), ffmpeg and
// ffprobe linked from the system.
#include "components/app_updater.h"
#include "components/component_files.h"
#include "components/component_installer.h"
#include "platform/process_launcher.h"
#include "support/component_hosts.h"
#include "support/component_log.h"
#include "support/test_ca.h"
#include "support/hostile_files.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include "platform/app_settings.h"
#include "support/stored_settings.h"

#include <QSettings>
#include <QSslCertificate>

#include <QCoroTask>

#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Gives the settings as the application itself opens them, so a test can read the validation,
// version and ETag records that the updater stored under plain keys.
QSettings records()
{
    return appSettings();
}

// Outcome of one pass: the flag the updater returned and its status lines in the order they
// arrived, so a test can compare the whole sequence and not just single lines.
struct PassResult
{
    bool ready = false;
    QStringList lines;
};

// Runs the pass to its end by blocking in QCoro::waitFor(), which spins a local event loop so that
// Qt's networking can go on meanwhile. The callback writes into the local result by reference, so
// it may only be called before this function returns.
PassResult requiredPass(AppUpdater &updater)
{
    PassResult result;
    result.ready = QCoro::waitFor(
        updater.ensureRequiredComponents([&result](const QString &line) { result.lines << line; }));
    return result;
}

// The ways in which a Deno release is made unusable. badRuntimeReleases() turns each value into a
// zip, a published digest, a release JSON or a size limit that brings the failure about.
enum class ZipCase { noMember, notAnExecutable, memberOutside, absoluteMember, digestMismatch, noAsset, beyondCap };

} // namespace

// The enum travels through a test table column, which needs a registered meta type. The macro has
// to stand at global scope, hence its place after the unnamed namespace is closed.
Q_DECLARE_METATYPE(ZipCase)

class TestComponentSources : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls this before every test function and again before every data row, while
    // initTestCase() runs once for the whole class.
    void init();
    void firstStartWithoutMirror();
    void notModifiedStartsNoDownload();
    void badRuntimeReleases_data();
    void badRuntimeReleases();
    void runtimeNeverBlocks();
    void systemProgramMissing_data();
    void systemProgramMissing();
    void systemUpdateIsValidatedAgain();
    void oneHostMirror();
    void trustedCertificatesFile();
    void failedReleaseRequest_data();
    void failedReleaseRequest();

private:
    void clearTools();
    ComponentServices currentServices() const;

    // Shared by all tests of the class. Request counts mean something only because init() empties
    // the request logs before each test.
    std::unique_ptr<LoopbackComponentHosts> hosts;
    std::unique_ptr<FileManagerHelper> helper;
};

void TestComponentSources::initTestCase()
{
    hosts = std::make_unique<LoopbackComponentHosts>();
    helper = std::make_unique<FileManagerHelper>();
}

// Restores the state of a first start: current releases published, empty request logs, no tools
// and no records. Old responses go before the releases are published, so that an override such as
// the 404 set by runtimeNeverBlocks() does not reach the next test.
void TestComponentSources::init()
{
    hosts->release->clearResponses();
    hosts->publishRelease(currentYtDlpVersion(), currentYtDlpProgram());
    hosts->publishRuntimeRelease(LoopbackComponentHosts::runtimeTag(), denoZip());
    hosts->release->clearRequests();
    hosts->primary->clearRequests();
    hosts->backup->clearRequests();
    clearTools();
}

void TestComponentSources::clearTools()
{
    QDir tools(helper->toolsFolderPath);
    // QDir::System is needed for links whose target is gone, which QDir::Files alone does not
    // list. Removing a link leaves the program it points to untouched.
    for (const QString &name : tools.entryList(QDir::Files | QDir::System | QDir::Hidden))
        tools.remove(name);
    // The records must go together with the files. A stored ETag left behind would make the next
    // test's first release request conditional.
    test::clearStoredSettings();
}

// Returned by value, so a test can change the search path, the size limit or the service address
// in its own copy without affecting other tests.
ComponentServices TestComponentSources::currentServices() const
{
    return hosts->servicesWithoutMirror();
}

// Runs two passes with one updater over an empty tools folder. The first must install all four
// tools, the second must accept them from the stored records alone.
void TestComponentSources::firstStartWithoutMirror()
{
    AppUpdater updater(currentServices());
    LogCapture log;
    const PassResult first = requiredPass(updater);
    QVERIFY2(first.ready, qPrintable(log.text()));
    // The case of the name tells the two ways apart: after an installation the line says "Download
    // Component is ready.", while a tool found in place gives "Download component is ready.", as
    // the second pass expects.
    const QStringList installing{
        "Checking required components...",
        "Installing download component...", "Download Component is ready.",
        "Installing media conversion component...", "Media Conversion Component is ready.",
        "Installing media inspection component...", "Media Inspection Component is ready.",
        "Installing JavaScript runtime component...", "JavaScript Runtime Component is ready.",
    };
    QCOMPARE(first.lines, installing);
    // No mirror: the empty hosts are never asked and never named.
    QCOMPARE(hosts->primary->requests().size(), 0);
    QCOMPARE(hosts->backup->requests().size(), 0);
    QVERIFY(!log.contains("Primary component host"));

    QCOMPARE(readFile(helper->ytDlpPath), readFile(currentYtDlpProgram()));
    // The release carries a zip, so this compares with the program that was packed into it and
    // shows that the member was unpacked unchanged.
    QCOMPARE(readFile(helper->denoPath), readFile(denoProgram()));
    QVERIFY(component_files::isSymbolicLink(helper->ffmpegPath));
    // The system's ffmpeg may itself be a link, so both sides are resolved to their final file
    // before they are compared.
    QCOMPARE(QFileInfo(helper->ffmpegPath).canonicalFilePath(), QFileInfo(systemFfmpeg()).canonicalFilePath());
    QCOMPARE(QFileInfo(helper->ffprobePath).canonicalFilePath(), QFileInfo(systemFfprobe()).canonicalFilePath());
    const QSettings settings = records();
    // Each record is stored under the tool's file name, such as componentValidation.ffmpeg, and
    // must equal the fingerprint taken now. That match is what lets the second pass skip
    // validation. The optional is dereferenced without a check, so the tools have to be in place
    // by this point.
    for (const QString &path : {helper->ytDlpPath, helper->ffmpegPath, helper->ffprobePath, helper->denoPath})
        QCOMPARE(settings.value("componentValidation." + QFileInfo(path).fileName()).toString(),
                 *component_files::componentFingerprint(path));
    QCOMPARE(settings.value("componentVersion.yt-dlp").toString(), currentYtDlpVersion());
    QCOMPARE(settings.value("componentVersion.deno").toString(), denoVersion());
    // Both halves are needed: the ETag makes the next request conditional, and the stored release
    // takes the place of the body that a 304 answer does not bring.
    for (const QString &name : {QStringLiteral("yt-dlp"), QStringLiteral("deno")}) {
        QVERIFY(!settings.value("componentReleaseETag." + name).toString().isEmpty());
        QVERIFY(!settings.value("componentRelease." + name).toString().isEmpty());
    }
    // Downloads are written under a name ending in .download first, so a file of that kind left
    // here would mean that an installation did not finish its move.
    QCOMPARE(QDir(helper->toolsFolderPath).entryList({"*.download"}, QDir::Files | QDir::System).size(), 0);

    // The second start proves nothing again and asks conditionally.
    const int started = ProcessLauncher::startedCount();
    // Counting starts again here, so the two requests checked below belong to the second pass
    // alone.
    hosts->release->clearRequests();
    const PassResult second = requiredPass(updater);
    QVERIFY(second.ready);
    QCOMPARE(second.lines, (QStringList{"Checking required components...", "Download component is ready.",
                                        "Media conversion component is ready.", "Media inspection component is ready.",
                                        "JavaScript runtime component is ready."}));
    // No further process was started, so no tool was run again to prove itself.
    QCOMPARE(ProcessLauncher::startedCount(), started);
    // The release checks run beside the work that follows the pass.
    QVERIFY(releaseChecksEnded());
    // One request asks for the yt-dlp release and one for Deno's; the two linked tools have no
    // release to ask for. The count is taken after releaseChecksEnded(), because a check still
    // under way could be missing from it.
    QCOMPARE(hosts->release->requests().size(), 2);
    for (const HttpsRequestRecord &request : hosts->release->requests())
        QVERIFY(!request.headers.value("if-none-match").isEmpty());
}

void TestComponentSources::notModifiedStartsNoDownload()
{
    AppUpdater updater(currentServices());
    // This pass installs the current yt-dlp and stores the ETag that is read back below, so it has
    // to come before the new release is published.
    QVERIFY(requiredPass(updater).ready);

    // A newer release appears, but the service answers 304 to the stored
    // ETag: the stored answer stands, and nothing is downloaded.
    HttpsResponse stale = HttpsResponse::withStatus(304, QByteArray());
    stale.etag = records().value("componentReleaseETag.yt-dlp").toByteArray();
    hosts->publishRelease("2099.01.01", ytDlpProgram("2099.01.01"));
    // Set after publishRelease(), so that the 304 replaces the answer with the 2099 release at the
    // same path.
    hosts->release->setResponse(LoopbackComponentHosts::releasePath(), stale);
    hosts->release->clearRequests();
    LogCapture log;
    const UpdateOutcome outcome = QCoro::waitFor(updater.installer().updateDownloadComponentIfNeeded(
        helper->ytDlpPath, updater.downloadComponentSource, AppUpdater::downloadComponentArguments, {}));
    // The outcome is "handled" although nothing was installed, so it proves little by itself. The
    // log line, the request count and the unchanged bytes below show that the old program was
    // kept.
    QCOMPARE(outcome, UpdateOutcome::handled);
    QVERIFY(log.contains("download component is up to date at " + currentYtDlpVersion() + "."));
    // The conditional request is the only one; fetching an asset from this service would show up
    // as a second.
    QCOMPARE(hosts->release->requests().size(), 1);
    QCOMPARE(hosts->release->requests().constFirst().headers.value("if-none-match"), stale.etag);
    QCOMPARE(readFile(helper->ytDlpPath), readFile(currentYtDlpProgram()));
}

// The log line is searched for anywhere in the log, while the status line has to match the
// beginning of what the user is shown.
void TestComponentSources::badRuntimeReleases_data()
{
    QTest::addColumn<ZipCase>("zipCase");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("statusLine");
    const QString asset = LoopbackComponentHosts::runtimeAssetName();
    const QString tag = LoopbackComponentHosts::runtimeTag();
    // Shared by the five rows in which the release was found but its content cannot be used. The
    // user gets the same text for all of them; only the log tells the causes apart.
    const QString incompatible = "Could not install JavaScript runtime component. The server returned an incomplete or incompatible component. Please contact support. [Network -1016]";
    QTest::newRow("no deno in the zip") << ZipCase::noMember
        << "GitHub release " + tag + " asset " + asset + " holds no usable deno" << incompatible;
    QTest::newRow("deno is not a program") << ZipCase::notAnExecutable
        << "JavaScript runtime component is not an ELF executable supporting" << incompatible;
    QTest::newRow("member ../deno") << ZipCase::memberOutside
        << "GitHub release " + tag + " asset " + asset + " holds no usable deno" << incompatible;
    QTest::newRow("member /deno") << ZipCase::absoluteMember
        << "GitHub release " + tag + " asset " + asset + " holds no usable deno" << incompatible;
    QTest::newRow("digest mismatch") << ZipCase::digestMismatch
        << "GitHub release " + tag + " asset " + asset + " does not match its digest." << incompatible;
    QTest::newRow("no platform asset") << ZipCase::noAsset
        << "GitHub release " + tag + " did not contain asset " + asset + "."
        << "Could not install JavaScript runtime component. The latest release of this component could not be found. Please try again later. [Component release]";
    // This status line stops after the common beginning, so the row leaves the rest of the wording
    // open.
    QTest::newRow("member beyond the cap") << ZipCase::beyondCap
        << "GitHub release " + tag + " asset " + asset + " holds no usable deno"
        << "Could not install JavaScript runtime component. ";
}

// Publishes one bad release, installs the runtime from it and checks that the failure is reported
// once and leaves no file behind. It calls the installer directly and not through a pass, so lines
// about other components cannot mix in.
void TestComponentSources::badRuntimeReleases()
{
    QFETCH(ZipCase, zipCase);
    QFETCH(QString, logLine);
    QFETCH(QString, statusLine);

    const QString folder = Sandbox::current().makeFolder("zips");
    const QString zip = folder + "/deno.zip";
    const QString tag = LoopbackComponentHosts::runtimeTag();
    ComponentServices services = currentServices();
    // These members are never unpacked, so the head of the program will do.
    const QByteArray head = readFile(denoProgram()).left(300 * 1024);
    switch (zipCase) {
    // The zip does hold a program, but as bin/deno. Only a member at the top level with the exact
    // name "deno" counts, so this must fail like an empty zip.
    case ZipCase::noMember: writeZip(zip, {{"bin/", {}, true}, {"bin/deno", head}}); break;
    // The member has the right name and can be unpacked; it fails only at the later check for an
    // ELF executable.
    case ZipCase::notAnExecutable: writeZip(zip, {{"deno", readFile(ytDlpProgram()).left(300 * 1024)}}); break;
    // Joined to the tools folder, "../deno" would land one level above it. The checks at the end
    // look for both names there.
    case ZipCase::memberOutside: writeZip(zip, {{"../deno", head}, {"../x", head}}); break;
    case ZipCase::absoluteMember: writeZip(zip, {{"/deno", head}, {"/x", head}}); break;
    // The zip is a good one in this row; only the digest published with it is wrong.
    case ZipCase::digestMismatch: QFile::copy(denoZip(), zip); break;
    case ZipCase::noAsset: QFile::copy(denoZip(), zip); break;
    // The row depends on the unpacked program being more than 1024 bytes larger than its zip. With
    // a zip of 40,000,000 bytes the cap would be 40,001,024, which lets the download through but
    // not the member.
    case ZipCase::beyondCap:
        QFile::copy(denoZip(), zip);
        // The zip itself fits; the program inside does not.
        services.maxComponentBytes = QFileInfo(zip).size() + 1024;
        break;
    }
    // The digest given for the mismatch row has the accepted form, "sha256:" and 64 hex digits, so
    // it is really compared with the zip and not dropped as unreadable.
    hosts->publishRuntimeRelease(tag, zip, zipCase == ZipCase::digestMismatch ? "sha256:" + QString(64, '0') : QString());
    // Replaces the release JSON just published, so it has to follow publishRuntimeRelease(). This
    // JSON has a tag of its own, which is why the log line from the data row is replaced as well.
    if (zipCase == ZipCase::noAsset)
        hosts->setRuntimeReleaseJson(R"({"tag_name":"v2.9.0","assets":[{"name":"deno-src.tar.gz","browser_download_url":"https://127.0.0.1/x"}]})");
    if (zipCase == ZipCase::noAsset)
        logLine = "GitHub release v2.9.0 did not contain asset " + LoopbackComponentHosts::runtimeAssetName() + ".";

    AppUpdater updater(services);
    LogCapture log;
    QStringList lines;
    const bool installed = QCoro::waitFor(updater.installer().installComponent(
        helper->denoPath, updater.javaScriptRuntimeSource, AppUpdater::downloadComponentArguments,
        [&](const QString &line) { lines << line; }));
    QVERIFY(!installed);
    QVERIFY2(log.contains(logLine), qPrintable(log.text()));
    // One line only: the installer reports the failure, while the "Installing ..." lines seen in
    // the other tests come from the passes around it.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.constFirst().startsWith(statusLine), qPrintable(lines.constFirst()));
    QVERIFY(!QFileInfo::exists(helper->denoPath));
    // System and hidden entries are listed too, so a leftover partial file or a broken link would
    // also be noticed.
    QCOMPARE(QDir(helper->toolsFolderPath).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList{});
    // Nothing was written by a member's name, anywhere.
    const QString data = QFileInfo(helper->toolsFolderPath).path();
    QVERIFY(!QFileInfo::exists(data + "/deno"));
    QVERIFY(!QFileInfo::exists(data + "/x"));
    QVERIFY(!QFileInfo::exists("/deno"));
}

// A missing Deno leaves the pass ready with a closing remark, whereas failedReleaseRequest(),
// where yt-dlp fails as well, expects a pass that is not ready.
void TestComponentSources::runtimeNeverBlocks()
{
    // Only the runtime's release path answers 404. The yt-dlp release published by init() stays,
    // so the rest of the pass succeeds.
    hosts->release->setResponse(LoopbackComponentHosts::runtimeReleasePath(), HttpsResponse::withStatus(404));
    AppUpdater updater(currentServices());
    const PassResult result = requiredPass(updater);
    QVERIFY(result.ready);
    QCOMPARE(result.lines.constLast(),
             "The JavaScript runtime component is not ready, so YouTube downloads may be limited.");
    // The remark must be the last line and must also appear just once.
    QCOMPARE(result.lines.filter("YouTube").size(), 1);
    QVERIFY(!QFileInfo::exists(helper->denoPath));
}

void TestComponentSources::systemProgramMissing_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("missing") << "missing";
    QTest::newRow("dangling link") << "dangling link";
    QTest::newRow("folder") << "folder";
}

// Offers a search path in which ffprobe is fine and ffmpeg is unusable in one of three ways.
// ffmpeg must fail with advice on the package to install, and ffprobe must still be installed
// after it.
void TestComponentSources::systemProgramMissing()
{
    QFETCH(QString, form);
    // The form is copied first because replace() changes the string in place. "dangling link"
    // gives the folder name bin-dangling-link.
    const QString bin = Sandbox::current().makeFolder("bin-" + QString(form).replace(' ', '-'));
    QVERIFY(QFile::link(systemFfprobe(), bin + "/ffprobe"));
    // The "missing" row creates nothing. A folder is worth its own row because it exists and
    // usually carries execute permission, so neither of these alone makes a usable program.
    if (form == "dangling link")
        QVERIFY(QFile::link(bin + "/gone", bin + "/ffmpeg"));
    else if (form == "folder")
        QVERIFY(QDir().mkpath(bin + "/ffmpeg"));
    ComponentServices services = currentServices();
    // The search is confined to this folder; otherwise the ffmpeg installed on the machine would
    // be found and the test would not fail as intended.
    services.programSearchPath = bin;

    AppUpdater updater(services);
    QStringList lines;
    const bool ready = QCoro::waitFor(updater.ensureMediaComponents([&](const QString &line) { lines << line; }));
    QVERIFY(!ready);
    QCOMPARE(lines, (QStringList{
        "Checking media components...",
        "Installing media conversion component...",
        "Could not install media conversion component. ffmpeg is not installed on this computer. Install the package \"ffmpeg\" (on Debian: sudo apt install ffmpeg) and try again.",
        "Installing media inspection component...", "Media Inspection Component is ready."}));
    // exists() follows links and is false for one without a target, so the second condition is
    // needed to show that no broken link was left in the tools folder.
    QVERIFY(!QFileInfo::exists(helper->ffmpegPath) && !component_files::isSymbolicLink(helper->ffmpegPath));
}

// A linked tool can change without the updater's doing. The fingerprint is compared again at each
// check, so such a change must lead to a new validation but not to a new installation.
void TestComponentSources::systemUpdateIsValidatedAgain()
{
    const QString bin = Sandbox::current().makeFolder("bin-updating");
    // ffprobe is copied and not linked because its file time is changed below. Through a link,
    // that would reach the system's own program.
    QVERIFY(QFile::copy(systemFfprobe(), bin + "/ffprobe"));
    QVERIFY(QFile::link(systemFfmpeg(), bin + "/ffmpeg"));
    ComponentServices services = currentServices();
    services.programSearchPath = bin;
    AppUpdater updater(services);
    QVERIFY(QCoro::waitFor(updater.ensureMediaComponents({})));
    QVERIFY(updater.installer().isComponentValidated(helper->ffprobePath));

    // The system replaces its program: the link stays, the record no longer fits.
    QFile program(bin + "/ffprobe");
    QVERIFY(program.open(QIODevice::ReadWrite));
    // Moves the time back two hours and leaves size and content alone, so the fingerprint differs
    // in its time part only. setFileTime() needs the file to be open.
    QVERIFY(program.setFileTime(QDateTime::currentDateTime().addSecs(-7200), QFileDevice::FileModificationTime));
    program.close();
    // The link itself was not touched, so this also shows that the fingerprint is taken from the
    // file behind the link.
    QVERIFY(!updater.installer().isComponentValidated(helper->ffprobePath));
    LogCapture log;
    const int started = ProcessLauncher::startedCount();
    QVERIFY(QCoro::waitFor(updater.ensureMediaComponents({})));
    QVERIFY(log.contains("media inspection component exists but needs one-time validation."));
    // Exactly one more process: ffprobe is run again, while the record for ffmpeg still fits and
    // saves it a run.
    QCOMPARE(ProcessLauncher::startedCount(), started + 1);
    QVERIFY(updater.installer().isComponentValidated(helper->ffprobePath));
    QVERIFY(component_files::isSymbolicLink(helper->ffprobePath));
}

void TestComponentSources::oneHostMirror()
{
    // A mirror with a backup host only: the empty primary is skipped
    // without a request and without a line.
    ComponentServices services = hosts->services();
    services.primaryHostURL = QUrl();
    AppUpdater updater(services);
    LogCapture log;
    QStringList lines;
    QVERIFY(QCoro::waitFor(updater.ensureMediaComponents([&](const QString &line) { lines << line; })));
    QCOMPARE(lines.filter("Primary").size(), 0);
    QVERIFY(!log.contains("Primary component host"));
    QCOMPARE(hosts->primary->requests().size(), 0);
    // The backup is asked for ffmpeg exactly once.
    QVERIFY(hosts->backup->requestCount(LoopbackComponentHosts::mediaPath("ffmpeg")) == 1);
    // With a mirror the tool is a downloaded file of its own, not a link to the system's program.
    QVERIFY(!component_files::isSymbolicLink(helper->ffmpegPath));
}

// First shows that the setting decides whether a private authority is accepted, then that an
// unusable file changes nothing but the log. The fetch yields no update in any round, so the log
// line has to tell how far the request got.
void TestComponentSources::trustedCertificatesFile()
{
    // A release service whose authority this process does not trust.
    const TestCa &other = TestCa::get(QStringLiteral("Vexlo Private CA"));
    HttpsServer service(&other);
    // The release has no assets on purpose: the complaint about the missing asset can only appear
    // once the secure connection was made and the body read.
    service.setResponse(LoopbackComponentHosts::releasePath(), HttpsResponse::ok(R"({"tag_name":"1","assets":[]})"));
    const QString pem = Sandbox::current().makeFolder("pem") + "/authorities.pem";
    QFile file(pem);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(other.caCertificate.toPem());
    file.close();

    settings::setValue("componentsReleaseServiceURL", service.url().toString());
    // The server stays the same in both rounds and only the setting changes, so a different log
    // line must come from the certificates file.
    for (const bool trusted : {false, true}) {
        settings::setValue("componentsTrustedCertificatesFile", trusted ? pem : QString());
        const ComponentServices services = ComponentServices::fromSettings();
        QCOMPARE(services.trustedCertificatesFile, trusted ? pem : QString());
        AppUpdater updater(services);
        LogCapture log;
        QVERIFY(!QCoro::waitFor(updater.installer().fetchLatestDownloadComponentUpdate(updater.downloadComponentSource)));
        if (trusted)
            QVERIFY2(log.contains("GitHub release 1 did not contain asset"), qPrintable(log.text()));
        else
            QVERIFY2(log.contains("Could not check GitHub release for download component: "), qPrintable(log.text()));
    }

    // Unusable files are ignored with a line when the first request is made,
    // and a FIFO or device never holds it up.
    QStringList unusable{Sandbox::current().makeFolder("pem") + "/none.pem"};
    for (const auto &[name, path] : makeHostileFiles(Sandbox::current().makeFolder("pem-hostile"), ".pem"))
        unusable << path;
    for (const QString &path : unusable) {
        settings::setValue("componentsTrustedCertificatesFile", path);
        const ComponentServices services = ComponentServices::fromSettings();
        // fromSettings() keeps the path but does not load the file, so the list is still empty
        // here. The log capture starts after it, which ties the "Ignoring the setting" line to the
        // request.
        QVERIFY(services.trustedCertificates.isEmpty());
        AppUpdater updater(services);
        LogCapture log;
        QVERIFY(!QCoro::waitFor(updater.installer().fetchLatestDownloadComponentUpdate(updater.downloadComponentSource)));
        QVERIFY2(log.contains("Ignoring the setting componentsTrustedCertificatesFile (" + path + ")"),
                 qPrintable(log.text()));
        // The request still goes ahead without the extra certificates and then fails on the
        // unknown authority.
        QVERIFY2(log.contains("Could not check GitHub release for download component: "), qPrintable(log.text()));
    }
}

void TestComponentSources::failedReleaseRequest_data()
{
    QTest::addColumn<QUrl>("service");
    QTest::addColumn<QString>("message");

    // Both unreachable rows share this sentence, so the number filled in for %1 is all that tells
    // them apart.
    const QString unreachable = QStringLiteral(
        "The server address could not be reached. Check your connection or network filter. [Network %1]");
    // A reserved name: no resolver answers it with an address.
    QTest::newRow("name that does not resolve")
        << QUrl(QStringLiteral("https://vexlo-release-service.invalid")) << unreachable.arg(-1003);
    QUrl closed(QStringLiteral("https://127.0.0.1"));
    closed.setPort(HttpsServer::closedPort());
    QTest::newRow("closed port") << closed << unreachable.arg(-1004);
    // An empty address stands for a server that the test starts itself, since its address does not
    // exist yet when the rows are made.
    QTest::newRow("certificate nobody trusts")
        << QUrl() << QStringLiteral("A secure connection could not be established. "
                                    "Check your computer's date and network settings. [Network -1202]");
}

// Points both releases at a service that cannot be used and checks that each component reports the
// real cause of the failure.
void TestComponentSources::failedReleaseRequest()
{
    QFETCH(QUrl, service);
    QFETCH(QString, message);
    // Only this process trusts the test CA, so a server under another CA
    // stands for a certificate nobody trusts.
    HttpsServer untrusted(&TestCa::get(QStringLiteral("Vexlo Unknown CA")));
    ComponentServices services = currentServices();
    services.releaseServiceURL = service.isEmpty() ? untrusted.url() : service;

    AppUpdater updater(services);
    LogCapture log;
    const PassResult pass = requiredPass(updater);
    QVERIFY(!pass.ready);
    // The filter collects every line with this beginning, and comparing with a list of one demands
    // that the failure is reported once and with exactly this message.
    QCOMPARE(pass.lines.filter("Could not install download component. "),
             QStringList{"Could not install download component. " + message});
    QCOMPARE(pass.lines.filter("Could not install JavaScript runtime component. "),
             QStringList{"Could not install JavaScript runtime component. " + message});
    // A service that cannot be reached must not be mistaken for one that answered without a
    // release.
    QVERIFY2(pass.lines.filter("latest release of this component could not be found").isEmpty(),
             qPrintable(pass.lines.join('\n')));
    QVERIFY2(log.contains("Could not check GitHub release for download component: "), qPrintable(log.text()));
    // Compares two truth values: the log must mention the certificates setting in the certificate
    // row and must not mention it in the other two.
    QCOMPARE(log.contains("componentsTrustedCertificatesFile"), message.contains("secure connection"));
}

// The class is declared in a .cpp file, so the generated moc code has to be included at the end,
// after the class is known.
VEXLO_TEST_MAIN(TestComponentSources)
#include "tst_component_sources.moc"
