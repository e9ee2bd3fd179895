/*
 * Tests how a component is fetched from a primary host with a backup behind it. A table of faults
 * is turned into canned responses or changed service settings, and for each the backup's file must
 * arrive while the user and the log are told why the primary failed. Further tests make both hosts
 * fail, check which error then surfaces, and run a child process that has no network. The loopback
 * servers are created once and shared, so a test that sets responses has to clear them again.
 */
#include "components/app_updater.h"
#include "components/component_installer.h"
#include "components/component_files.h"
#include "support/component_hosts.h"
#include "support/component_log.h"
#include "support/test_ca.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QCoroTask>

#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Each value has one row in the data table and one case in the switch of
// primaryFailureFallsBackToBackup(). A new value needs both: without a case the primary would
// simply work and no fallback line would appear.
enum class HostFault {
    status404,
    status500,
    body1024,
    neverAnswers,
    refused,
    untrustedCertificate,
    redirectToHttp,
    resetMidBody,
    hugeBody,
    wrongProcessor,
    badSignature,
    missingSignature,
};

// An ELF header for the processor this machine is not.
QByteArray foreignElf()
{
    // Long enough to get past the check that rejects the 1024-byte body as no data, so that the
    // processor check is the one that answers.
    QByteArray bytes(4000, '\0');
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7f escape.
    bytes.replace(0, 4, "\x7f" "ELF");
    // Bytes 4 and 5 declare a 64-bit, little-endian file. Byte 18 is the low byte of the machine
    // field, where 62 is x86-64 and 183 is AArch64, so an arm64 machine gets the x86-64 value and
    // any other gets AArch64.
    bytes[4] = 2;
    bytes[5] = 1;
    const bool arm = executable_format::currentArchitecture() == MediaToolArchitecture::arm64;
    bytes[18] = char(arm ? 62 : 183);
    return bytes;
}

} // namespace

// Lets the enum travel through a QTest data column, which stores its values as QVariant. It has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(HostFault)

class TestComponentDownload : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void primaryFailureFallsBackToBackup_data();
    void primaryFailureFallsBackToBackup();
    void bothHostsFailing();
    void backupFailureIsTheError();
    void networkUnreachable();

private:
    // Declared first so that it is destroyed last: the two servers below serve files from its
    // primary folder.
    std::unique_ptr<LoopbackComponentHosts> hosts;
    std::unique_ptr<HttpsServer> untrusted;
    std::unique_ptr<HttpsServer> plain;
    QTemporaryDir scratch;
};

void TestComponentDownload::initTestCase()
{
    hosts = std::make_unique<LoopbackComponentHosts>();
    // Signed by a CA that this process does not trust.
    untrusted = std::make_unique<HttpsServer>(&TestCa::get(QStringLiteral("Untrusted Test CA")));
    // Serves the same files as the primary, so the certificate is the only thing wrong with this
    // host.
    untrusted->setRootFolder(hosts->primaryRoot());
    // Made without a certificate authority, this is the plain http target of the redirect row. It
    // has the requested file too, so the redirect can fail only because of its scheme.
    plain = std::make_unique<HttpsServer>(nullptr);
    plain->setRootFolder(hosts->primaryRoot());
}

// "message" is the exact reason shown to the user, while "logLine" is a fragment that must appear
// somewhere in the log. The two often differ, because the log keeps the technical cause that the
// user's sentence leaves out.
void TestComponentDownload::primaryFailureFallsBackToBackup_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<HostFault>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("logLine");

    // The placeholder takes the code of each row, so refused.arg(404) ends in "[HTTP 404]". Rows
    // that share a sentence can still be told apart by that code.
    const QString refused = QStringLiteral("The download server refused or could not complete the request. [HTTP %1]");
    const QString incompatible = QStringLiteral("The server returned an incomplete or incompatible component. Please contact support. [Network %1]");
    const QString generic = QStringLiteral("The operation could not finish. Share this code with support. [Network %1]");
    const QString unverified = QStringLiteral("The downloaded component could not be verified. Please contact support. [Component signature]");
    const QString arch = rawValue(executable_format::currentArchitecture());

    QTest::newRow("404 for ffmpeg") << "ffmpeg" << HostFault::status404 << refused.arg(404)
                                    << "Primary component host failed for media conversion component: " + refused.arg(404);
    QTest::newRow("500 for yt-dlp") << "yt-dlp" << HostFault::status500 << refused.arg(500)
                                    << "Primary component host failed for download component: " + refused.arg(500);
    // The status is 200 and bytes do arrive, but a body this small is treated as if the server had
    // sent nothing.
    QTest::newRow("body of 1024 bytes") << "ffprobe" << HostFault::body1024 << incompatible.arg(-1014)
                                        << "Primary component host failed for media inspection component: The server returned no data.";
    // The limit of 1 s in both texts is the primary timeout that the neverAnswers case sets, so
    // the two have to change together.
    QTest::newRow("never answers") << "ffmpeg" << HostFault::neverAnswers
                                   << "The server took too long to send the media conversion component from 127.0.0.1 (limit: 1 s). Please try again. [Network -1001]"
                                   << "Primary component host failed for media conversion component: The server took too long to send the media conversion component from 127.0.0.1 (limit: 1 s).";
    QTest::newRow("connection refused") << "yt-dlp" << HostFault::refused
                                        << "The server address could not be reached. Check your connection or network filter. [Network -1004]"
                                        << "Primary component host failed for download component: Could not connect to the server.";
    QTest::newRow("untrusted certificate") << "ffmpeg" << HostFault::untrustedCertificate
                                           << "A secure connection could not be established. Check your computer's date and network settings. [Network -1202]"
                                           << "The certificate for this server is invalid.";
    QTest::newRow("redirect to http") << "ffprobe" << HostFault::redirectToHttp << generic.arg(-1022)
                                      << "a secure connection is required.";
    QTest::newRow("reset mid-body") << "yt-dlp" << HostFault::resetMidBody << generic.arg(-1005)
                                    << "The network connection was lost.";
    QTest::newRow("huge body") << "ffmpeg" << HostFault::hugeBody << generic.arg(-1103)
                               << "The resource exceeds the maximum size.";
    QTest::newRow("wrong processor") << "ffmpeg" << HostFault::wrongProcessor << incompatible.arg(-1016)
                                     << "media conversion component is not an ELF executable supporting " + arch + ".";
    // The expected fragment stops before the part of the log line that varies.
    QTest::newRow("bad signature") << "yt-dlp" << HostFault::badSignature << unverified
                                   << "download component signature check failed for ";
    QTest::newRow("missing signature") << "ffprobe" << HostFault::missingSignature << unverified
                                       << "media inspection component signature check failed for ";
}

// Breaks the primary in one way, downloads through the installer, and checks four things: the
// bytes, the single line shown to the user, the log, and the requests that reached the backup.
void TestComponentDownload::primaryFailureFallsBackToBackup()
{
    QFETCH(QString, component);
    QFETCH(HostFault, fault);
    QFETCH(QString, message);
    QFETCH(QString, logLine);

    const QString path = component == QLatin1String("yt-dlp") ? QStringLiteral("/yt-dlp")
                                                              : LoopbackComponentHosts::mediaPath(component);
    // Read from the backup's folder because that is the host whose file must be returned.
    const QByteArray expected = readFile(hosts->backupRoot() + path);
    ComponentServices services = hosts->services();
    // A row that failed a check returned before its own clean-up at the end, so its responses may
    // still be in place.
    hosts->primary->clearResponses();

    switch (fault) {
    case HostFault::status404: hosts->primary->setResponse(path, HttpsResponse::withStatus(404)); break;
    case HostFault::status500: hosts->primary->setResponse(path, HttpsResponse::withStatus(500)); break;
    case HostFault::body1024: hosts->primary->setResponse(path, HttpsResponse::ok(QByteArray(1024, 'x'))); break;
    case HostFault::neverAnswers: {
        HttpsResponse silent;
        silent.neverAnswer = true;
        hosts->primary->setResponse(path, silent);
        services.primaryTimeoutSeconds = 1;
        break;
    }
    case HostFault::refused: {
        // Only the port changes. Host and scheme stay valid, so the failure is a refused
        // connection and not a bad address.
        QUrl url = hosts->primary->url();
        url.setPort(HttpsServer::closedPort());
        services.primaryHostURL = url;
        break;
    }
    case HostFault::untrustedCertificate: services.primaryHostURL = untrusted->url(); break;
    case HostFault::redirectToHttp: hosts->primary->setResponse(path, HttpsResponse::redirect(plain->url(path))); break;
    case HostFault::resetMidBody: {
        HttpsResponse cut = HttpsResponse::ok(expected);
        // The announced body is the right file, but the connection breaks halfway: for a file of
        // 10,000 bytes, after 5,000.
        cut.resetAfterBytes = expected.size() / 2;
        hosts->primary->setResponse(path, cut);
        break;
    }
    case HostFault::hugeBody:
        // Larger than the cap, which the real file still fits under.
        services.maxComponentBytes = qMax<qint64>(1024 * 1024, expected.size());
        hosts->primary->setResponse(path, HttpsResponse::ok(QByteArray(services.maxComponentBytes + 4096, 'x')));
        break;
    case HostFault::wrongProcessor: {
        const QString file = scratch.path() + QStringLiteral("/foreign");
        writeExecutable(file, foreignElf());
        // Signed with the hosts' own signer, after the file is written, so the signature is good
        // and only the processor is wrong.
        hosts->signer.sign(file);
        hosts->primary->setResponse(path, HttpsResponse::ok(readFile(file)));
        hosts->primary->setResponse(path + QStringLiteral(".sig"), HttpsResponse::ok(readFile(file + QStringLiteral(".sig"))));
        break;
    }
    case HostFault::badSignature: {
        // A good signature, but of another file.
        const QString other = path == QLatin1String("/yt-dlp")
                                  ? LoopbackComponentHosts::mediaPath(QStringLiteral("ffmpeg.sig"))
                                  : QStringLiteral("/yt-dlp.sig");
        // The signature is genuine and from the right signer, so it is refused only if the check
        // covers the file's bytes as well.
        hosts->primary->setResponse(path + QStringLiteral(".sig"),
                                    HttpsResponse::ok(readFile(hosts->primaryRoot() + other)));
        break;
    }
    case HostFault::missingSignature:
        hosts->primary->setResponse(path + QStringLiteral(".sig"), HttpsResponse::withStatus(404));
        break;
    }

    // Built only now because several cases above change the services that it is given.
    AppUpdater updater(services);
    const ToolSource &source = component == QLatin1String("yt-dlp") ? updater.downloadComponentSource
                               : component == QLatin1String("ffmpeg") ? updater.ffmpegSource
                                                                      : updater.ffprobeSource;
    QStringList lines;
    LogCapture log;
    // The backup is shared by all rows, so earlier requests would spoil the counts below.
    hosts->backup->clearRequests();
    const QByteArray bytes = QCoro::waitFor(updater.installer().downloadFromHosts(source, [&](const QString &line) { lines << line; }));

    QCOMPARE(bytes, expected);
    // Comparing the whole list also proves that the switch to the backup is announced once and
    // that nothing else is shown.
    QCOMPARE(lines, QStringList{QStringLiteral("Primary download server: %1 Trying backup server...").arg(message)});
    const QString text = log.text();
    QVERIFY2(text.contains(logLine), qPrintable(text));
    QVERIFY(text.contains("Downloading " + source.name + " from " + source.primaryURL.toString() + "."));
    QVERIFY(text.contains("Downloading " + source.name + " from fallback " + source.fallbackURL.toString() + "."));
    // One request each for the file and its signature: the backup is held to the same signature
    // check and is not asked twice.
    QCOMPARE(hosts->backup->requestCount(path), 1);
    QCOMPARE(hosts->backup->requestCount(path + QStringLiteral(".sig")), 1);
    hosts->primary->clearResponses();
}

// Only ffmpeg is missing, and neither host can supply it. The check must report that, go on to the
// inspection component, and return false instead of throwing.
void TestComponentDownload::bothHostsFailing()
{
    FileManagerHelper helper;
    installTools(helper);
    AppUpdater updater(hosts->services());
    // ffprobe is present and marked as validated, so it is reported ready, while the removed
    // ffmpeg has to be downloaded.
    updater.installer().markComponentValidated(helper.ffprobePath);
    QFile::remove(helper.ffmpegPath);

    const QString path = LoopbackComponentHosts::mediaPath(QStringLiteral("ffmpeg"));
    // The two statuses differ on purpose of the checks below: 500 must appear in the line about
    // the primary, and 404 in the final failure, which shows that the backup's error is the one
    // reported.
    hosts->primary->setResponse(path, HttpsResponse::withStatus(500));
    hosts->backup->setResponse(path, HttpsResponse::withStatus(404));
    QStringList lines;
    LogCapture log;
    const bool ready = QCoro::waitFor(updater.ensureMediaComponents([&](const QString &line) { lines << line; }));
    // Cleared before the checks, because a failing check returns at once and would leave these
    // responses to the next test.
    hosts->primary->clearResponses();
    hosts->backup->clearResponses();

    QVERIFY(!ready);
    const QStringList expected{
        QStringLiteral("Checking media components..."),
        QStringLiteral("Installing media conversion component..."),
        QStringLiteral("Primary download server: The download server refused or could not complete the request. [HTTP 500] Trying backup server..."),
        QStringLiteral("Could not install media conversion component. The download server refused or could not complete the request. [HTTP 404]"),
        QStringLiteral("Media inspection component is ready."),
    };
    QCOMPARE(lines, expected);
    QVERIFY(!QFile::exists(helper.ffmpegPath));
    QVERIFY(log.contains("Failed to install media conversion component: The download server refused or could not complete the request. [HTTP 404]"));
}

// The primary answers 404 and the backup refuses the connection. The caller must receive the
// backup's connection error, not the earlier HTTP one.
void TestComponentDownload::backupFailureIsTheError()
{
    ComponentServices services = hosts->services();
    QUrl closed = hosts->backup->url();
    closed.setPort(HttpsServer::closedPort());
    services.backupHostURL = closed;
    hosts->primary->setResponse(QStringLiteral("/yt-dlp"), HttpsResponse::withStatus(404));
    AppUpdater updater(services);
    // QCoro::waitFor never returns from a task that throws, so the error is
    // caught inside a coroutine of our own.
    auto attempt = [&]() -> QCoro::Task<int> {
        // Turns each result into a number: 0 for no error, the code itself for a URL loading
        // error, and 1 for an error of another domain. Only a refused connection gives the -1004
        // compared below.
        try {
            co_await updater.installer().downloadFromHosts(updater.downloadComponentSource, {});
            co_return 0;
        } catch (const Error &error) {
            co_return error.domain() == ErrorDomain::UrlLoading ? error.code() : 1;
        }
    };
    // The lambda is a named local because the coroutine reaches its captures through it, so it
    // must live until the wait is over.
    const bool threwConnectionError = QCoro::waitFor(attempt()) == -1004;
    hosts->primary->clearResponses();
    QVERIFY(threwConnectionError);
}

void TestComponentDownload::networkUnreachable()
{
    // In a network namespace of its own even loopback is down, so a
    // connection finds no route at all.
    QProcess probe;
    // Tries the same namespace options on a command that does nothing. Systems that forbid them,
    // or lack unshare, skip the test instead of failing it.
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-rn"), QStringLiteral("true")});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        QSKIP(qPrintable("no network namespace here: " + QString::fromLocal8Bit(probe.readAllStandardError()).trimmed()));

    QProcess child;
    // The namespace belongs to a process, so the request has to be sent by a child. The release
    // server stays outside it and is never reached; its URL only gives the child something to ask
    // for.
    child.start(QStringLiteral("unshare"), {QStringLiteral("-rn"), QStringLiteral(VEXLO_REQUEST_CHILD),
                                            hosts->release->url(LoopbackComponentHosts::releasePath()).toString()});
    // The child limits its own request to 10 seconds, so this wait leaves it time to give up and
    // print its message.
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed(),
             QStringLiteral("There is no internet connection. [Network -1009]"));
}

VEXLO_TEST_MAIN(TestComponentDownload)
#include "tst_component_download.moc"
