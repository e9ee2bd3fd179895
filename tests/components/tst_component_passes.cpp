/*
 * Drives the component installer and updater from end to end: programs come from loopback hosts,
 * go into a sandboxed tools folder, and are judged by progress lines, file bytes, stored settings,
 * log text and the number of processes started. The hosts and the helper with its paths are shared
 * by all tests. The responses and the folder's permissions are reset before each run, but not the
 * folder's files or the settings, so tests that depend on those clear or fill them first.
 * Coroutines are driven to their end with QCoro::waitFor. Baselines such as the process count are
 * taken after the setup, so that only the step under test is measured.
 */
#include "components/app_updater.h"
#include "components/component_installer.h"
#include "components/release_channel.h"
#include "components/component_files.h"
#include "platform/process_launcher.h"
#include "storage/support_failure.h"
#include "support/component_hosts.h"
#include "support/component_log.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include "platform/app_settings.h"
#include "support/stored_settings.h"

#include <QSettings>

#include <QCoroTask>

#include <csignal>
#include <memory>
#include <unistd.h>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Each value ties one row of releaseCheck_data to one branch of the switch in releaseCheck, which
// shapes the state that the check meets. A new value needs both.
enum class ReleaseCase {
    upToDate,
    upToDateWithV,
    noStoredVersion,
    updateAvailable,
    digestMismatch,
    versionMismatch,
    status403,
    noAsset,
    noDigest,
    otherDigestAlgorithm,
    notAnObject,
    missingMembers,
    wrongTypes,
    hugeBody,
    unparsableAssetURL,
    assetDownload404,
};

// A shell script over 1024 bytes, so that it counts as a usable tool.
QByteArray script(const QByteArray &body)
{
    // The filler sits behind a # and so does nothing in the shell. With the first line it makes
    // 1113 bytes before the body starts, so even a very short body lands above the 1024-byte
    // limit.
    return "#!/bin/sh\n# " + QByteArray(1100, 'x') + "\n" + body + "\n";
}

// Opens the settings anew on each call. QSettings can be neither copied nor moved, so this relies
// on the returned object being built directly in the caller.
QSettings records()
{
    return appSettings();
}

// What one pass gave: its answer, and the progress lines in the order in which the handler
// received them.
struct PassResult
{
    bool ready = false;
    QStringList lines;
};

} // namespace

// Test data columns keep their values by meta-type, so both enums must be declared before
// addColumn and QFETCH can use them. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ReleaseCase)
Q_DECLARE_METATYPE(vexlo::UpdateOutcome)

class TestComponentPasses : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these slots through the meta-object and runs them in the order of declaration.
    // A slot ending in _data fills the table for the slot of the same name and is not a test
    // itself.
    void initTestCase();
    void init();
    void emptyFolderInstallsAndSecondPassTrusts();
    void changedFileIsValidatedOnceMore();
    void presentFileIsReplaced_data();
    void presentFileIsReplaced();
    void validationFailures_data();
    void validationFailures();
    void startFailures_data();
    void startFailures();
    void silentPrograms();
    void releaseCheck_data();
    void releaseCheck();
    void passOutlivesItsUpdater();
    void concurrentPassesOnOneFolder();
    void killedInstallationLeavesAWholeFile();
    void unwritableToolsFolder();
    void unreadableComponent();

private:
    PassResult pass(AppUpdater &updater, bool required = true);
    void installRecorded(AppUpdater &updater);
    void clearTools();

    std::unique_ptr<LoopbackComponentHosts> hosts;
    std::unique_ptr<FileManagerHelper> helper;
};

// Runs once, before the first test. The path returned for 2099.01.01 is not kept here;
// releaseCheck asks for the same version again and publishes what it gets.
void TestComponentPasses::initTestCase()
{
    hosts = std::make_unique<LoopbackComponentHosts>();
    helper = std::make_unique<FileManagerHelper>();
    ytDlpProgram(QStringLiteral("2099.01.01"));
}

// Qt Test calls this before every data row, not just once for each function. Publishing the same
// version that installRecorded stores means that a release check finds nothing newer unless a test
// publishes something else. Restoring the owner's permissions keeps a folder left read-only from
// failing the tests that follow.
void TestComponentPasses::init()
{
    hosts->primary->clearResponses();
    hosts->backup->clearResponses();
    hosts->publishRelease(debianYtDlpVersion(), ytDlpProgram());
    QFile::setPermissions(helper->toolsFolderPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Runs one whole pass and returns only when its coroutine has finished; waitFor keeps events
// moving meanwhile, which the loopback traffic needs. With required set to false the media pass
// runs instead, which deals with conversion and inspection only.
PassResult TestComponentPasses::pass(AppUpdater &updater, bool required)
{
    PassResult result;
    auto handler = [&result](const QString &line) { result.lines << line; };
    result.ready = required ? QCoro::waitFor(updater.ensureRequiredComponents(handler))
                            : QCoro::waitFor(updater.ensureMediaComponents(handler));
    return result;
}

// Gives a test the state of a first start. Files and settings go together: a fingerprint or
// version left in the settings would describe a file that is no longer there.
void TestComponentPasses::clearTools()
{
    QDir tools(helper->toolsFolderPath);
    // Without Hidden and System, entryList leaves out dot files and broken links, and leftovers of
    // an earlier test could upset the later checks for *.download files.
    for (const QString &name : tools.entryList(QDir::Files | QDir::Hidden | QDir::System))
        tools.remove(name);
    test::clearStoredSettings();
}

// Builds the state that a finished installation leaves, without running a pass. The order matters:
// clearTools also wipes the settings, so it comes first, and the files must be in place before
// they are marked, because the stored mark is a fingerprint of the file itself.
void TestComponentPasses::installRecorded(AppUpdater &updater)
{
    clearTools();
    installTools(*helper);
    for (const QString &path : {helper->ytDlpPath, helper->ffmpegPath, helper->ffprobePath, helper->denoPath})
        updater.installer().markComponentValidated(path);
    updater.installer().storeComponentVersion(debianYtDlpVersion(), updater.downloadComponentSource);
    updater.installer().storeComponentVersion(denoVersion(), updater.javaScriptRuntimeSource);
}

// Runs three passes on one folder: the first installs everything, the second must trust what it
// finds, and the third is a media pass. Each builds on the files and settings left by the one
// before.
void TestComponentPasses::emptyFolderInstallsAndSecondPassTrusts()
{
    clearTools();
    // The default services read the settings, as in the application.
    hosts->writeSettings();
    AppUpdater updater;
    QCOMPARE(updater.services.primaryHostURL, hosts->primary->url());

    const PassResult first = pass(updater);
    QVERIFY(first.ready);
    // Case matters in these lines. A fresh installation ends with "Component is ready." and a
    // trusted file gives "component is ready.", so the exact comparison also tells which way each
    // component went.
    const QStringList installing{
        "Checking required components...",
        "Installing download component...", "Download Component is ready.",
        "Installing media conversion component...", "Media Conversion Component is ready.",
        "Installing media inspection component...", "Media Inspection Component is ready.",
        "Installing JavaScript runtime component...", "JavaScript Runtime Component is ready.",
    };
    QCOMPARE(first.lines, installing);
    QCOMPARE(readFile(helper->denoPath), readFile(denoProgram()));
    QCOMPARE(records().value("componentVersion.deno").toString(), denoVersion());
    QCOMPARE(readFile(helper->ytDlpPath), readFile(ytDlpProgram()));
    QCOMPARE(readFile(helper->ffmpegPath), readFile(systemFfmpeg()));
    QCOMPARE(readFile(helper->ffprobePath), readFile(systemFfprobe()));
    const QSettings settings = records();
    // The stored value must equal a fingerprint worked out now from the installed file. That
    // equality is what lets the next pass skip validation.
    for (const QString &path : {helper->ytDlpPath, helper->ffmpegPath, helper->ffprobePath})
        QCOMPARE(settings.value("componentValidation." + QFileInfo(path).fileName()).toString(),
                 *component_files::componentFingerprint(path));
    QCOMPARE(settings.value("componentVersion.yt-dlp").toString(), debianYtDlpVersion());

    // Taken after the first pass, whose installations start programs of their own. Later passes
    // must leave this number unchanged, which shows that they trusted the records and ran nothing.
    const int started = ProcessLauncher::startedCount();
    hosts->release->clearRequests();
    const PassResult second = pass(updater);
    QVERIFY(second.ready);
    const QStringList trusted{"Checking required components...", "Download component is ready.",
                              "Media conversion component is ready.", "Media inspection component is ready.",
                              "JavaScript runtime component is ready."};
    QCOMPARE(second.lines, trusted);
    QCOMPARE(ProcessLauncher::startedCount(), started);
    // One conditional request for each release-tracked component, made
    // beside the work that follows the pass.
    QVERIFY(releaseChecksEnded());
    // Read only after the checks have ended, since they may still be under way when the pass
    // returns. The two requests are one for the download component's release and one for the
    // JavaScript runtime's.
    QCOMPARE(hosts->release->requests().size(), 2);
    // The two run side by side: either may arrive first.
    HttpsRequestRecord request = hosts->release->requests().constFirst();
    // The size check above leaves the test on a mismatch, so there are exactly two requests here,
    // and if the first is not the wanted one the last must be.
    if (request.path != LoopbackComponentHosts::releasePath())
        request = hosts->release->requests().constLast();
    QCOMPARE(request.path, LoopbackComponentHosts::releasePath());
    QCOMPARE(request.headers.value("accept"), "application/vnd.github+json");
    QCOMPARE(request.headers.value("user-agent"), "Vexlo");
    // This header carries an entity tag kept from an earlier answer, so a value here shows that
    // the tag was stored and is sent back.
    QVERIFY(!request.headers.value("if-none-match").isEmpty());
    QCOMPARE(hosts->release->requestCount(LoopbackComponentHosts::runtimeReleasePath()), 1);

    // A media pass asks no service either.
    hosts->release->clearRequests();
    // The process count is still compared with the number taken before the second pass, so it
    // covers both passes.
    const PassResult media = pass(updater, false);
    QVERIFY(media.ready);
    QCOMPARE(media.lines, (QStringList{"Checking media components...", "Media conversion component is ready.",
                                       "Media inspection component is ready."}));
    QCOMPARE(hosts->release->requests().size(), 0);
    QCOMPARE(ProcessLauncher::startedCount(), started);
    // Removes the host addresses written for this test along with the records, so that they do not
    // reach later tests.
    test::clearStoredSettings();
}

// Shows that trust hangs on more than a file's content: only the modification time changes, by one
// hour, and the stored fingerprint no longer fits. One process must start, for the changed file
// alone, and the file must be trusted again afterwards.
void TestComponentPasses::changedFileIsValidatedOnceMore()
{
    AppUpdater updater(hosts->services());
    installRecorded(updater);
    QFile file(helper->ffprobePath);
    // setFileTime needs an open file, and ReadWrite opens it without truncating it. It must be
    // closed before the pass, because Linux refuses to run a program that is open for writing.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();

    LogCapture log;
    const int started = ProcessLauncher::startedCount();
    const PassResult result = pass(updater, false);
    QVERIFY(result.ready);
    QCOMPARE(ProcessLauncher::startedCount(), started + 1);
    QVERIFY(log.contains("media inspection component exists but needs one-time validation."));
    QVERIFY(!log.contains("media conversion component exists"));
    QVERIFY(updater.installer().isComponentValidated(helper->ffprobePath));
}

// Three reasons to refuse a file that is already there: its size, its processor and its failing
// run. Each has its own log line, which proves that the replacement came from the intended check.
void TestComponentPasses::presentFileIsReplaced_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("logLine");

    // A minimal ELF header on 4000 bytes, large enough to get past the size limit. Byte 4 set to 2
    // means 64-bit, byte 5 set to 1 means little-endian, and byte 18 is the low byte of the
    // machine number: 62 is x86-64 and 183 is AArch64. The value picked is the one that this
    // computer is not, so on x86-64 the file claims to be AArch64.
    QByteArray foreign(4000, '\0');
    // The literal is split because \x takes as many hex digits as follow, and the E of ELF would
    // be read as one of them.
    foreign.replace(0, 4, "\x7f" "ELF");
    foreign[4] = 2;
    foreign[5] = 1;
    const bool arm = executable_format::currentArchitecture() == MediaToolArchitecture::arm64;
    foreign[18] = char(arm ? 62 : 183);
    const QString arch = rawValue(executable_format::currentArchitecture());

    // Exactly 1024 bytes is still too small, which pins the edge of the limit. The log then speaks
    // of installing, as for an absent file, and not of replacing.
    QTest::newRow("file of 1024 bytes") << "ffmpeg" << QByteArray(1024, 'x') << "Installing media conversion component at ";
    QTest::newRow("other processor") << "ffmpeg" << foreign
                                     << "Replacing media conversion component with a native " + arch + " build.";
    // Long enough to count as a tool and able to run, so it gets as far as validation and fails
    // there with exit status 1.
    QTest::newRow("fails validation") << "yt-dlp" << script("echo broken; exit 1")
                                      << "download component failed validation and will be replaced.";
}

// Overwrites one recorded tool and expects a pass to bring back the same bytes. The records of the
// old file stay in the settings, so the pass must notice by itself that they no longer fit the
// file.
void TestComponentPasses::presentFileIsReplaced()
{
    QFETCH(QString, component);
    QFETCH(QByteArray, content);
    QFETCH(QString, logLine);
    AppUpdater updater(hosts->services());
    installRecorded(updater);
    const QString path = helper->toolsFolderPath + "/" + component;
    const QByteArray original = readFile(path);
    writeExecutable(path, content);

    LogCapture log;
    const PassResult result = pass(updater);
    QVERIFY(result.ready);
    QVERIFY2(log.contains(logLine), qPrintable(log.text()));
    QCOMPARE(readFile(path), original);
    QVERIFY(updater.installer().isComponentValidated(path));
}

// The program's output and the way it ended decide the sentence, and the bracketed code gives the
// exit status or the signal.
void TestComponentPasses::validationFailures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("timeLimit");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("statusLogged");

    const QString libraries = "This component could not run with the system libraries on this computer. Please contact support.";
    const QString stopped = "The component stopped unexpectedly or was stopped by the system. Please contact support.";
    QTest::newRow("loader phrase, exit 1")
        << script("echo 'yt-dlp: error while loading shared libraries: libz.so.1: cannot open shared object file'; exit 1")
        << 60 << libraries + " [Component exit 1]" << "with status 1.";
    QTest::newRow("killed by signal 9") << script("echo started; kill -9 $$") << 60 << stopped + " [Component signal 9]"
                                        << "with status 9.";
    // Both signs at once: the loader's wording picks the sentence, while the code still reports
    // the signal.
    QTest::newRow("loader phrase and signal")
        << script("echo 'symbol lookup error: undefined symbol'; kill -9 $$") << 60
        << libraries + " [Component signal 9]" << "with status 9.";
    QTest::newRow("other exit") << script("exit 3") << 60
                                << "The component downloaded but failed its startup check. Please contact support. [Component exit 3]"
                                << "with status 3.";
    // The program would sleep for 30 seconds but gets one. It is reported just like a program
    // killed by signal 9, with no wording of its own for the time limit.
    QTest::newRow("past the time limit") << script("sleep 30; echo late") << 1 << stopped + " [Component signal 9]"
                                         << "with status 9.";
}

// Validates a program directly, without a pass. Each of these programs starts and then fails, so
// the log must hold two entries: the status first, then the message that the caller also receives.
void TestComponentPasses::validationFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(int, timeLimit);
    QFETCH(QString, message);
    QFETCH(QString, statusLogged);

    // The limit is changed in a local copy of the services before the updater is built from it, so
    // other tests keep the usual limit.
    ComponentServices services = hosts->services();
    services.validationTimeLimitSeconds = timeLimit;
    AppUpdater updater(services);
    const QString path = Sandbox::current().makeFolder("validation") + "/program";
    writeExecutable(path, content);
    LogCapture log;
    const QStringList arguments{"--version"};
    // Turns the thrown error into text, with an empty string for success, which can match no row.
    // The lambda has to be a named variable: a coroutine reads its captures from the lambda
    // object, which must therefore outlive every suspension.
    auto attempt = [&]() -> QCoro::Task<QString> {
        try {
            co_await updater.installer().validateComponent(path, arguments);
            co_return QString();
        } catch (const Error &error) {
            co_return error.description();
        }
    };
    QCOMPARE(QCoro::waitFor(attempt()), message);
    const QString text = log.text();
    QVERIFY2(text.contains("Validation failed for " + path + " " + statusLogged), qPrintable(text));
    QVERIFY(text.contains("Validation failed to launch for " + path + ": " + message));
    // The two phrases part after "failed ", so neither search can hit the other entry. The checks
    // above have shown that both are present; otherwise a missing first entry, at index -1, would
    // pass this comparison.
    QVERIFY(text.indexOf("Validation failed for ") < text.indexOf("Validation failed to launch for "));
}

// Failures to start at all, with the system's error number as the code: 8 is ENOEXEC, for a file
// with neither a known header nor a #! line, and 2 is ENOENT.
void TestComponentPasses::startFailures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("not a program") << QByteArray(2000, 't') << true << 8
                                   << "The downloaded component is not a runnable program for this system. Please contact support. [System 8]";
    QTest::newRow("missing") << QByteArray() << false << 2
                             << "The operation could not finish. Share this code with support. [System 2]";
}

// Unlike validationFailures, no program ever runs here, so there is no exit status and the log
// must lack the entry that would report one.
void TestComponentPasses::startFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, executable);
    QFETCH(int, code);
    QFETCH(QString, sentence);
    const QString path = Sandbox::current().makeFolder("start") + "/program";
    // In the "missing" row nothing is written, so the path leads to no file.
    if (executable)
        writeExecutable(path, content);
    AppUpdater updater(hosts->services());
    LogCapture log;
    const QStringList arguments{"-version"};
    // Hands back the whole error instead of its text, so that the domain and code can be checked
    // too. An empty optional would mean that the program passed.
    auto attempt = [&]() -> QCoro::Task<std::optional<Error>> {
        try {
            co_await updater.installer().validateComponent(path, arguments);
            co_return std::nullopt;
        } catch (const Error &error) {
            co_return error;
        }
    };
    const std::optional<Error> error = QCoro::waitFor(attempt());
    QVERIFY(error);
    QCOMPARE(error->domain(), ErrorDomain::Posix);
    QCOMPARE(error->code(), code);
    QCOMPARE(SupportFailure::from(*error).message(), sentence);
    QVERIFY(log.contains("Validation failed to launch for " + path + ": " + error->description()));
    QVERIFY(!log.contains("Validation failed for "));
}

// Treats the same silent program in two ways. A new installation must prove its version and is
// refused without output, while a file that is already present only has to run without failing.
// The second half uses the file that the first leaves behind, so the halves cannot be swapped.
void TestComponentPasses::silentPrograms()
{
    // Freshly installed and printing nothing: refused.
    clearTools();
    const QString silent = Sandbox::current().makeFolder("silent") + "/yt-dlp";
    writeExecutable(silent, script("exit 0"));
    // Signed after it is written and served with its signature, so that the refusal comes from the
    // missing output and not from the signature.
    hosts->signer.sign(silent);
    hosts->primary->setResponse("/yt-dlp", HttpsResponse::ok(readFile(silent)));
    hosts->primary->setResponse("/yt-dlp.sig", HttpsResponse::ok(readFile(silent + ".sig")));
    AppUpdater updater(hosts->services());
    QStringList lines;
    const bool installed = QCoro::waitFor(updater.installer().installComponent(
        helper->ytDlpPath, updater.downloadComponentSource, AppUpdater::downloadComponentArguments,
        [&](const QString &line) { lines << line; }));
    QVERIFY(!installed);
    QCOMPARE(lines, QStringList{"Could not install download component. The operation could not finish. Share this code with support. [Network -3000]"});
    // The refused file stays in the folder but gets no mark. This is the starting point for the
    // second half.
    QCOMPARE(readFile(helper->ytDlpPath), readFile(silent));
    QVERIFY(!updater.installer().isComponentValidated(helper->ytDlpPath));

    // Present and printing nothing: accepted by its one-time validation.
    LogCapture log;
    lines.clear();
    const bool ready = QCoro::waitFor(updater.installer().ensureComponent(
        updater.downloadComponentSource, helper->ytDlpPath, AppUpdater::downloadComponentArguments,
        "Download component is ready.", "Installing download component...",
        [&](const QString &line) { lines << line; }));
    QVERIFY(ready);
    QCOMPARE(lines, QStringList{"Download component is ready."});
    QVERIFY(log.contains("Could not determine current download component version."));
    QVERIFY(updater.installer().isComponentValidated(helper->ytDlpPath));
}

// Besides the outcome and texts, each row says whether the asset is downloaded, whether the file
// ends up replaced, whether the file in place is marked as validated, and how many processes
// start. The mark is expected in every row: success or failure, the tool left in use must be a
// trusted one.
void TestComponentPasses::releaseCheck_data()
{
    QTest::addColumn<ReleaseCase>("releaseCase");
    QTest::addColumn<UpdateOutcome>("outcome");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<bool>("assetRequested");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<int>("processes");

    const QString v = debianYtDlpVersion();
    const QString updating = "Updating download component...";
    const QString incompatible = "Download component update failed. The server returned an incomplete or incompatible component. Please contact support. [Network -1016]";
    const QString cannotCheck = "Could not check GitHub release for download component: ";
    const QString asset = LoopbackComponentHosts::assetName();
    using O = UpdateOutcome;
    using C = ReleaseCase;

    // The stored version answers the question, so no program has to run.
    QTest::newRow("up to date") << C::upToDate << O::handled << QStringList{}
                                << "download component is up to date at " + v + "." << false << false << true << 0;
    // The leading v of the tag is ignored in the comparison but kept in the log line.
    QTest::newRow("tag with a leading v") << C::upToDateWithV << O::handled << QStringList{}
                                          << "download component is up to date at v" + v + "." << false << false << true << 0;
    // With nothing stored, the program itself is asked for its version, which costs the one
    // process.
    QTest::newRow("no stored version") << C::noStoredVersion << O::handled << QStringList{}
                                       << "download component is up to date at " + v + "." << false << false << true << 1;
    QTest::newRow("update available") << C::updateAvailable << O::handled << QStringList{updating}
                                      << "download component updated to 2099.01.01." << true << true << true << 2;
    // Debian 12's yt-dlp is far older than 90 days: a failed update says so.
    const QString old = QStringLiteral("The download component is %1 days old (version %2) and could not be updated. "
                                       "Downloads from YouTube may fail until it is.")
                            .arg(*release_channel::versionAgeDays(v))
                            .arg(v);
    // The asset is downloaded, but no process starts: bytes that do not fit the digest are refused
    // before they are ever run.
    QTest::newRow("digest mismatch") << C::digestMismatch << O::updateFailed << QStringList{updating, incompatible, old}
                                     << "Failed to update download component from GitHub: The downloaded data could not be decoded."
                                     << true << false << true << 0;
    // The new program fails its proof: the one kept at the update is back at once.
    const QString restored = "The new download component 2099.02.02 failed its check, so the previous version " + v + " is back in use.";
    // The release promises 2099.02.02 and the program reports 2099.01.01. The update is undone at
    // once, so the outcome is still "handled" and the file counts as not replaced, although an
    // asset was fetched.
    QTest::newRow("version mismatch after install") << C::versionMismatch << O::handled << QStringList{updating, incompatible, restored, old}
                                                    << "Updated download component version mismatch. Installed: 2099.01.01, expected: 2099.02.02."
                                                    << true << false << true << 3;
    // From here on, a check that fails before any download shows the user nothing and reports
    // notHandled; only the log tells why. Once "Updating" has been shown, a failure gives
    // updateFailed and visible lines instead.
    QTest::newRow("403 from the service") << C::status403 << O::notHandled << QStringList{}
                                          << cannotCheck + "The server returned a bad response (HTTP 403)." << false << false << true << 0;
    QTest::newRow("no asset") << C::noAsset << O::notHandled << QStringList{}
                              << "GitHub release 2099.01.01 did not contain asset " + asset + "." << false << false << true << 0;
    QTest::newRow("no digest") << C::noDigest << O::notHandled << QStringList{}
                               << "GitHub release 2099.01.01 asset " + asset + " has no SHA-256 digest." << false << false << true << 0;
    QTest::newRow("digest of another algorithm") << C::otherDigestAlgorithm << O::notHandled << QStringList{}
                                                 << "GitHub release 2099.01.01 asset " + asset + " has no SHA-256 digest." << false << false << true << 0;
    QTest::newRow("not an object") << C::notAnObject << O::notHandled << QStringList{}
                                   << cannotCheck + "The data couldn't be read because it isn't in the correct format." << false << false << true << 0;
    QTest::newRow("missing members") << C::missingMembers << O::notHandled << QStringList{}
                                     << cannotCheck + "The data couldn't be read because it is missing." << false << false << true << 0;
    QTest::newRow("members of the wrong type") << C::wrongTypes << O::notHandled << QStringList{}
                                               << cannotCheck + "The data couldn't be read because it isn't in the correct format." << false << false << true << 0;
    QTest::newRow("huge body") << C::hugeBody << O::notHandled << QStringList{}
                               << cannotCheck + "The resource exceeds the maximum size." << false << false << true << 0;
    // An asset whose address cannot be parsed is treated as absent, hence the same log line as for
    // "no asset".
    QTest::newRow("asset URL that does not parse") << C::unparsableAssetURL << O::notHandled << QStringList{}
                                                   << "GitHub release 2099.01.01 did not contain asset " + asset + "." << false << false << true << 0;
    QTest::newRow("asset answers 404") << C::assetDownload404 << O::updateFailed
                                       << QStringList{updating, "Download component update failed. The download server refused or could not complete the request. [HTTP 404]", old}
                                       << "Failed to update download component from GitHub: The download server refused or could not complete the request. [HTTP 404]"
                                       << true << false << true << 0;
}

// Calls the update step directly instead of through a pass. The recorded installation comes first,
// then the change for this row, and last the baselines, so that nothing from the setup is counted.
void TestComponentPasses::releaseCheck()
{
    QFETCH(ReleaseCase, releaseCase);
    QFETCH(UpdateOutcome, outcome);
    QFETCH(QStringList, lines);
    QFETCH(QString, logLine);
    QFETCH(bool, assetRequested);
    QFETCH(bool, replaced);
    QFETCH(bool, recorded);
    QFETCH(int, processes);

    AppUpdater updater(hosts->services());
    installRecorded(updater);
    const QString v = debianYtDlpVersion();
    const QString newer = ytDlpProgram("2099.01.01");
    const QString asset = LoopbackComponentHosts::assetName();
    const QString assetPath = "/assets/2099.01.01/" + asset;
    auto json = [&](const QByteArray &text) { hosts->setReleaseJson(text); };

    switch (releaseCase) {
    case ReleaseCase::upToDate: break;
    case ReleaseCase::upToDateWithV: hosts->publishRelease("v" + v, ytDlpProgram()); break;
    case ReleaseCase::noStoredVersion: {
        // Only the version record goes. The file and its validation mark stay, so the case differs
        // from an up-to-date one in this single point.
        settings::remove("componentVersion.yt-dlp");
        break;
    }
    case ReleaseCase::updateAvailable: hosts->publishRelease("2099.01.01", newer); break;
    // The digest has the right form, 64 hex digits after the prefix, so it is accepted as a digest
    // and fails only when compared with the download.
    case ReleaseCase::digestMismatch: hosts->publishRelease("2099.01.01", newer, "sha256:" + QString(64, '0')); break;
    // Publishes the 2099.01.01 program under a later tag, which makes the two versions disagree
    // once it is installed.
    case ReleaseCase::versionMismatch: hosts->publishRelease("2099.02.02", newer); break;
    case ReleaseCase::status403: hosts->release->setResponse(LoopbackComponentHosts::releasePath(), HttpsResponse::withStatus(403)); break;
    case ReleaseCase::noAsset:
        json(R"({"tag_name":"2099.01.01","assets":[{"name":"yt-dlp.tar.gz","browser_download_url":"https://127.0.0.1/x"}]})");
        break;
    case ReleaseCase::noDigest: hosts->publishRelease("2099.01.01", newer, "-"); break;
    case ReleaseCase::otherDigestAlgorithm: hosts->publishRelease("2099.01.01", newer, "sha512:abcdef"); break;
    case ReleaseCase::notAnObject: json("[]"); break;
    case ReleaseCase::missingMembers: json(R"({"tag_name":"2099.01.01"})"); break;
    case ReleaseCase::wrongTypes:
        // The entry bears the real asset name, and its size is a string. One member of the wrong
        // type spoils the whole answer rather than just this entry.
        json(QByteArray(R"({"tag_name":"2099.01.01","assets":[{"name":")") + asset.toUtf8()
             + R"(","size":"big","browser_download_url":"https://127.0.0.1/x"}]})");
        break;
    case ReleaseCase::hugeBody:
        // Five mebibytes of filler inside well-formed JSON, so that the size is refused and not
        // the syntax.
        json(R"({"tag_name":"2099.01.01","assets":[],"body":")" + QByteArray(5 * 1024 * 1024, 'b') + "\"}");
        break;
    case ReleaseCase::unparsableAssetURL:
        json(QByteArray(R"({"tag_name":"2099.01.01","assets":[{"name":")") + asset.toUtf8()
             + R"(","browser_download_url":"not a url"}]})");
        break;
    case ReleaseCase::assetDownload404:
        // The release is published in full before the asset's path is overridden, so the check
        // finds an update and only the download fails.
        hosts->publishRelease("2099.01.01", newer);
        hosts->release->setResponse(assetPath, HttpsResponse::withStatus(404));
        break;
    }

    hosts->release->clearRequests();
    LogCapture log;
    const int started = ProcessLauncher::startedCount();
    QStringList shown;
    const UpdateOutcome answer = QCoro::waitFor(updater.installer().updateDownloadComponentIfNeeded(
        helper->ytDlpPath, updater.downloadComponentSource, AppUpdater::downloadComponentArguments,
        [&](const QString &line) { shown << line; }));

    QCOMPARE(answer, outcome);
    QCOMPARE(shown, lines);
    QVERIFY2(log.contains(logLine), qPrintable(log.text()));
    QCOMPARE(ProcessLauncher::startedCount() - started, processes);
    int assetRequests = 0;
    // Counts only downloads of the asset itself. The slash before the name keeps out files whose
    // names merely end in the same way.
    for (const HttpsRequestRecord &request : hosts->release->requests()) {
        // The signed SHA2-256SUMS and its signature are fetched beside it.
        if (request.path.startsWith("/assets/") && request.path.endsWith("/" + asset)) {
            ++assetRequests;
            QCOMPARE(request.headers.value("accept"), "application/octet-stream");
            QCOMPARE(request.headers.value("user-agent"), "Vexlo");
        }
    }
    QCOMPARE(assetRequests, assetRequested ? 1 : 0);
    // After a mismatch of versions this also proves the way back: the new program had been in
    // place, yet the file must again equal the old one byte for byte.
    QCOMPARE(readFile(helper->ytDlpPath), readFile(replaced ? newer : ytDlpProgram()));
    QCOMPARE(updater.installer().isComponentValidated(helper->ytDlpPath), recorded);
    if (releaseCase == ReleaseCase::updateAvailable)
        QCOMPARE(records().value("componentVersion.yt-dlp").toString(), "2099.01.01");
    // Unfinished downloads may be hidden files, hence the Hidden filter. None may remain, whatever
    // the outcome was.
    QCOMPARE(QDir(helper->toolsFolderPath).entryList({"*.download"}, QDir::Files | QDir::Hidden).size(), 0);
}

// A QCoro task starts running as soon as it is called, so the pass is already under way when its
// updater is deleted. It must finish on what it holds itself and never reach back into the deleted
// object.
void TestComponentPasses::passOutlivesItsUpdater()
{
    clearTools();
    auto *updater = new AppUpdater(hosts->services());
    QStringList lines;
    auto task = updater->ensureMediaComponents([&](const QString &line) { lines << line; });
    delete updater;
    QVERIFY(QCoro::waitFor(std::move(task)));
    // The capital C marks a fresh installation, so the last component was really installed after
    // the updater was gone.
    QCOMPARE(lines.constLast(), "Media Inspection Component is ready.");
    QCOMPARE(readFile(helper->ffprobePath), readFile(systemFfprobe()));
}

void TestComponentPasses::concurrentPassesOnOneFolder()
{
    clearTools();
    AppUpdater first(hosts->services());
    AppUpdater second(hosts->services());
    AppUpdater third(hosts->services());
    // All three run at once on the same folder; each waits for its own.
    QStringList lines[3];
    // All three tasks are started before the first wait. Waiting for one runs the event loop, in
    // which the others go on as well, so they truly overlap.
    auto a = first.ensureRequiredComponents([&](const QString &line) { lines[0] << line; });
    auto b = second.ensureRequiredComponents([&](const QString &line) { lines[1] << line; });
    auto c = third.ensureRequiredComponents([&](const QString &line) { lines[2] << line; });
    QVERIFY2(QCoro::waitFor(std::move(a)), qPrintable(lines[0].join(QLatin1Char('\n'))));
    QVERIFY2(QCoro::waitFor(std::move(b)), qPrintable(lines[1].join(QLatin1Char('\n'))));
    QVERIFY2(QCoro::waitFor(std::move(c)), qPrintable(lines[2].join(QLatin1Char('\n'))));

    QCOMPARE(readFile(helper->ytDlpPath), readFile(ytDlpProgram()));
    QCOMPARE(readFile(helper->ffmpegPath), readFile(systemFfmpeg()));
    QCOMPARE(readFile(helper->ffprobePath), readFile(systemFfprobe()));
    // Equal bytes do not show that a file may be executed, so each program is also run once.
    // yt-dlp takes two dashes here, the other two take one.
    const QPair<QString, QString> runs[] = {{helper->ytDlpPath, "--version"},
                                            {helper->ffmpegPath, "-version"},
                                            {helper->ffprobePath, "-version"}};
    for (const auto &[program, argument] : runs) {
        QProcess process;
        process.start(program, {argument});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
    }
    QCOMPARE(QDir(helper->toolsFolderPath).entryList({"*.download"}, QDir::Files | QDir::Hidden), QStringList{});
}

// Kills a child process while it installs over one path, and expects a complete file there each
// time. The old and new contents differ in both size and bytes, so a cut or mixed file equals
// neither, and a missing file fails too.
void TestComponentPasses::killedInstallationLeavesAWholeFile()
{
    const QString folder = Sandbox::current().makeFolder("killed");
    const QString oldFile = folder + "/old";
    const QString newFile = folder + "/new";
    writeExecutable(oldFile, QByteArray(6 * 1024 * 1024, 'o'));
    writeExecutable(newFile, QByteArray(5 * 1024 * 1024, 'n'));
    const QByteArray oldBytes = readFile(oldFile);
    const QByteArray newBytes = readFile(newFile);
    const QString destination = folder + "/tools/ffmpeg";

    // The delays are random; the seed repeats a failing run.
    const quint32 seed = QRandomGenerator::system()->generate();
    qInfo("killedInstallationLeavesAWholeFile seed: %u", seed);
    QRandomGenerator random(seed);
    for (int round = 0; round < 5; ++round) {
        QProcess child;
        child.start(VEXLO_INSTALL_CHILD, {oldFile, newFile, destination});
        // The kill must wait for the child's first output; before that, the destination need not
        // exist yet in the first round.
        QVERIFY(child.waitForReadyRead(30000));
        // Waits 10 to 159 milliseconds, so that the kill falls at a different point of the work
        // each round. SIGKILL cannot be caught, so the child gets no chance to tidy up.
        QTest::qWait(10 + int(random.bounded(150)));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(30000));
        // Confirms that the signal ended the child. One that had already finished by itself would
        // leave a whole file without proving anything.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QByteArray now = readFile(destination);
        // The size in the message helps to read a failure: 6291456 bytes is the old file and
        // 5242880 the new one; any other number means a partial file.
        QVERIFY2(now == oldBytes || now == newBytes, qPrintable(QString::number(now.size())));
    }
}

// One component that cannot be installed makes the pass fail, but does not stop it: the next one
// is still checked and reported ready.
void TestComponentPasses::unwritableToolsFolder()
{
    if (::geteuid() == 0)
        QSKIP("root may write into any folder");
    AppUpdater updater(hosts->services());
    installRecorded(updater);
    // Removed while the folder is still writable, since deleting an entry needs write permission
    // on the folder. Afterwards the folder can be listed and its programs run, but nothing can be
    // created in it.
    QFile::remove(helper->ffmpegPath);
    QVERIFY(QFile::setPermissions(helper->toolsFolderPath, QFile::ReadOwner | QFile::ExeOwner));
    const PassResult result = pass(updater, false);
    // Restored before any check, because a failing check leaves the test at once and would
    // otherwise leave the folder read-only.
    QFile::setPermissions(helper->toolsFolderPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!result.ready);
    QCOMPARE(result.lines, (QStringList{
        "Checking media components...", "Installing media conversion component...",
        "Could not install media conversion component. The system denied access. Check permissions for Vexlo's data folder. [Storage 513]",
        "Media inspection component is ready."}));
    QVERIFY(!QFile::exists(helper->ffmpegPath));
    QCOMPARE(QDir(helper->toolsFolderPath).entryList({"*.download"}, QDir::Files | QDir::Hidden), QStringList{});
}

void TestComponentPasses::unreadableComponent()
{
    if (::geteuid() == 0)
        QSKIP("root may read any file");
    AppUpdater updater(hosts->services());
    installRecorded(updater);
    // Runnable but not readable: its processor cannot be checked, with no
    // log line. The pass makes a present file 0755 first and then trusts it.
    QVERIFY(QFile::setPermissions(helper->ffprobePath, QFile::WriteOwner | QFile::ExeOwner));
    LogCapture log;
    // Must come before the pass, which makes the file readable again. A false answer here means
    // that the processor could not be determined, and it must not be logged as a replacement.
    const bool matches = updater.installer().architectureMatches(helper->ffprobePath, updater.ffprobeSource);
    QVERIFY(!matches);
    QVERIFY(!log.contains("Replacing media inspection component"));
    const PassResult result = pass(updater, false);
    QVERIFY(result.ready);
    // Reading the file works only because the pass has restored its permissions; the equal bytes
    // show that it still holds the right program.
    QCOMPARE(readFile(helper->ffprobePath), readFile(systemFfprobe()));
}

// The .moc file included below holds the meta-object code for the class. It has to be included
// here because a class with Q_OBJECT is defined in this source file and not in a header.
VEXLO_TEST_MAIN(TestComponentPasses)
#include "tst_component_passes.moc"
