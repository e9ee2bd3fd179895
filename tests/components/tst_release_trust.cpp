// What the release check refuses, how long it may take, and that neither a
// refusal nor a silent release service stops the work of a present, proved
// yt-dlp; against the loopback release service.
#include "components/app_updater.h"
#include "components/component_files.h"
#include "components/component_installer.h"
#include "components/component_records.h"
#include "components/release_channel.h"
#include "components/signed_checksums.h"
#include "engine/ytdlp_manager.h"
#include "support/component_hosts.h"
#include "support/component_log.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/openpgp_signer.h"
#include "support/stored_settings.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QDir>

#include <QCoroTask>

#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Picks the set-up in refusedRelease. `older` and `notAVersion` need no branch there, because the
// tag and the installed version of their rows already make the fault.
enum class Fault { older, notAVersion, sameVersionOtherBytes, otherKey, badDigest };

struct PassResult
{
    bool ready = false;
    QStringList lines;
};

// The pass of Check Now, which waits for the release check.
PassResult checkNow(AppUpdater &updater)
{
    PassResult result;
    // waitFor runs the event loop until the task has ended, so the local result outlives the
    // callback that refers to it.
    result.ready = QCoro::waitFor(
        updater.checkRequiredComponentsNow([&result](const QString &line) { result.lines << line; }));
    return result;
}

// Unlike checkNow, this returns without waiting for the release checks, which may go on in the
// background. Wait for releaseChecksEnded() before counting requests or reading the final state of
// a check.
PassResult passBeforeDownload(AppUpdater &updater)
{
    PassResult result;
    result.ready = QCoro::waitFor(
        updater.ensureRequiredComponents([&result](const QString &line) { result.lines << line; }));
    return result;
}

// The download's failure, if any: QCoro::waitFor never returns from a task
// that throws.
QCoro::Task<std::optional<QString>> downloaded(YtdlpManager &engine, DownloadRequest request)
{
    try {
        // Named: g++ 12 mishandles temporaries inside co_await.
        QCoro::Task<DownloadResult> download = engine.downloadVideo(request, [](double) {}, [](const QString &) {});
        co_await std::move(download);
    } catch (const Error &error) {
        co_return error.description();
    }
    // No value means that the download succeeded. Exceptions other than Error are not turned into
    // a value here.
    co_return std::nullopt;
}

// The complete output of a pass with nothing to report. It is compared as a whole, so a single
// extra line about a release makes the comparison fail.
const QStringList readyLines{"Checking required components...", "Download component is ready.",
                             "Media conversion component is ready.", "Media inspection component is ready.",
                             "JavaScript runtime component is ready."};

} // namespace

// Has to stand at global scope, outside the unnamed namespace that holds Fault, and before the
// first data column of this type.
Q_DECLARE_METATYPE(Fault)

class TestReleaseTrust : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void refusedRelease_data();
    void refusedRelease();
    void deadlines_data();
    void deadlines();
    void silentServiceHoldsNoDownload();

private:
    void installRecorded(AppUpdater &updater, const QString &version);
    int assetRequests() const;

    // Shared by all rows of all tests, so responses and request counts carry over unless init()
    // clears them.
    std::unique_ptr<LoopbackComponentHosts> hosts;
    std::unique_ptr<FileManagerHelper> helper;
    std::unique_ptr<OpenPgpSigner> otherKey;
};

void TestReleaseTrust::initTestCase()
{
    hosts = std::make_unique<LoopbackComponentHosts>();
    helper = std::make_unique<FileManagerHelper>();
    otherKey = std::make_unique<OpenPgpSigner>(QStringLiteral("Not the release key"));
    for (const char *version : {"2099.01.01", "2099.02.02"})
        ytDlpProgram(QString::fromLatin1(version));
}

void TestReleaseTrust::init()
{
    // Checks may outlive the row that started them. They must have ended before the responses
    // change, or a late request would meet the answers of the next row and be counted there.
    QVERIFY(releaseChecksEnded());
    hosts->release->clearResponses();
    // Clearing the responses took the runtime's release away too, so it is published again. The
    // requests are cleared last, and each row starts counting at zero.
    hosts->publishRuntimeRelease(LoopbackComponentHosts::runtimeTag(), denoZip());
    hosts->release->clearRequests();
}

// Brings the tools folder and the settings to the state of a complete, proved installation. The
// old files and settings go first, then the tools are put in place, and the records about them are
// written last. Tests that need an update install 2099.01.01 and publish 2099.02.02.
void TestReleaseTrust::installRecorded(AppUpdater &updater, const QString &version)
{
    QDir tools(helper->toolsFolderPath);
    // Hidden and system files are listed as well, since a plain listing would leave them behind
    // for the next row.
    for (const QString &name : tools.entryList(QDir::Files | QDir::Hidden | QDir::System))
        tools.remove(name);
    clearStoredSettings();
    // "current": the real, current yt-dlp, for a download after the check.
    const bool current = version == QLatin1String("current");
    installTools(*helper, current ? currentYtDlpProgram() : ytDlpProgram(version));
    // All four tools are marked as validated, so that a test starts with nothing left to prove.
    for (const QString &path : {helper->ytDlpPath, helper->ffmpegPath, helper->ffprobePath, helper->denoPath})
        updater.installer().markComponentValidated(path);
    // "current" is just a keyword of these tests; what gets recorded is the real version of that
    // program.
    updater.installer().storeComponentVersion(current ? currentYtDlpVersion() : version,
                                              updater.downloadComponentSource);
    updater.installer().storeComponentVersion(denoVersion(), updater.javaScriptRuntimeSource);
}

int TestReleaseTrust::assetRequests() const
{
    int count = 0;
    // Counts requests since the last clearRequests(), for whatever tag, because only the end of
    // the path is compared. The slash makes the whole file name match and not just its tail.
    for (const HttpsRequestRecord &request : hosts->release->requests())
        count += request.path.endsWith("/" + LoopbackComponentHosts::assetName()) ? 1 : 0;
    return count;
}

void TestReleaseTrust::refusedRelease_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("line"); // the refusal, said once
    // 0 where the release information is enough to refuse, 1 where the refusal comes only after
    // the asset was requested.
    QTest::addColumn<int>("assetFetches");

    const QString incompatible = "Download component update failed. The server returned an incomplete or "
                                 "incompatible component. Please contact support. [Network -1016]";
    QTest::newRow("validly signed replay of an older release")
        << Fault::older << "2099.02.02" << "2099.01.01"
        << "Not installing the download component release 2099.01.01: it is older than the installed 2099.02.02." << 0;
    QTest::newRow("tag that is no version")
        << Fault::notAVersion << "2099.02.02" << "latest"
        << "Not installing the download component release \"latest\": it names no version like the installed "
           "2099.02.02." << 0;
    // The expected text stops before the end of the sentence; it is searched for as a part of a
    // line.
    QTest::newRow("installed version with other bytes")
        << Fault::sameVersionOtherBytes << "2099.02.02" << "2099.02.02"
        << "Not installing the download component release 2099.02.02: it has the installed version but other bytes"
        << 0;
    // Starts from the real, current yt-dlp because this row goes on to a real download, which the
    // installed program has to carry out.
    QTest::newRow("newer release signed by another key")
        << Fault::otherKey << "current" << "2099.02.02"
        << "Download component update failed. " + signed_checksums::badSignatureSentence() << 1;
    QTest::newRow("newer release with a bad digest") << Fault::badDigest << "2099.01.01" << "2099.02.02"
                                                      << incompatible << 1;
}

void TestReleaseTrust::refusedRelease()
{
    QFETCH(Fault, fault);
    QFETCH(QString, installed);
    QFETCH(QString, tag);
    QFETCH(QString, line);
    QFETCH(int, assetFetches);

    AppUpdater updater(hosts->services());
    installRecorded(updater, installed);
    const QByteArray before = readFile(helper->ytDlpPath);
    // Debian's program reports its own version, so no tag matches it.
    const QString served = fault == Fault::sameVersionOtherBytes ? ytDlpProgram() : ytDlpProgram(tag == "latest" ? "2099.01.01" : tag);
    // The served program is real in all rows, and only badDigest publishes a digest of its own.
    // For the tag "latest" the bytes are those of 2099.01.01, as no program can be asked for under
    // that name.
    hosts->publishRelease(tag, served, fault == Fault::badDigest ? "sha256:" + QString(64, '0') : QString());
    if (fault == Fault::otherKey) {
        // Good checksums, signed by a key that is not the release key.
        const QByteArray sums = (component_files::sha256Hex(readFile(served)) + "  "
                                 + LoopbackComponentHosts::assetName() + "\n")
                                    .toUtf8();
        hosts->release->setResponse(LoopbackComponentHosts::checksumsPath(tag), HttpsResponse::ok(sums));
        // The signature covers exactly the checksums that are served, and these match the asset.
        // The key is therefore the one thing wrong with this release.
        hosts->release->setResponse(LoopbackComponentHosts::signaturePath(tag), HttpsResponse::ok(otherKey->sign(sums)));
    }
    // Counting starts here and is not reset before the last count below, so the same number after
    // later passes means that nothing was fetched again.
    hosts->release->clearRequests();

    LogCapture log;
    const PassResult first = checkNow(updater);
    // A refused update must not make the pass fail: the installed tool is still usable, so the
    // components are ready.
    QVERIFY(first.ready);
    QVERIFY2(first.lines.filter(line).size() == 1, qPrintable(first.lines.join('\n')));
    // The runtime is the last component, so this line shows that the pass went on to its end after
    // the refusal.
    QCOMPARE(first.lines.constLast(), "JavaScript runtime component is ready.");
    QVERIFY(first.lines.contains("Download component is ready."));
    const bool fetched = assetFetches > 0;
    // Rows that fetched the asset log a general failure with its cause; the others log the refusal
    // itself.
    QVERIFY2(log.contains(fetched ? "Failed to update download component from GitHub: " : line), qPrintable(log.text()));
    QCOMPARE(assetRequests(), assetFetches);
    // The installed, proved yt-dlp stays in use.
    QCOMPARE(readFile(helper->ytDlpPath), before);
    QVERIFY(updater.installer().isComponentValidated(helper->ytDlpPath));
    // Entry 0 is the download component. value() gives a default summary if the list is empty,
    // which then fails the checks below instead of ending the program.
    ComponentSummary summary = updater.componentSummaries().value(0);
    QVERIFY(summary.isReleaseCheckFailed);
    QVERIFY2(summary.releaseCheck.contains(tag), qPrintable(summary.releaseCheck));

    // Not said, nor fetched, again while the service names the same release.
    const PassResult second = checkNow(updater);
    QVERIFY(second.ready);
    QVERIFY2(second.lines.filter(line).isEmpty(), qPrintable(second.lines.join('\n')));
    // Stronger than the search above: the second pass may not report the refusal in other words
    // either.
    QCOMPARE(second.lines, readyLines);
    QCOMPARE(assetRequests(), assetFetches);
    summary = updater.componentSummaries().value(0);
    // Silence in the lines does not mean success. The summary must go on showing the failed check
    // and the tag it concerns.
    QVERIFY(summary.isReleaseCheckFailed);
    QVERIFY2(summary.releaseCheck.contains(tag), qPrintable(summary.releaseCheck));
    const PassResult beside = passBeforeDownload(updater);
    QVERIFY(beside.ready);
    // That pass left its check running, so an asset request could still come; the count means
    // something only once the check has ended.
    QVERIFY(releaseChecksEnded());
    QCOMPARE(assetRequests(), assetFetches);

    // A real download after it runs with the yt-dlp that stayed.
    if (fault == Fault::otherKey) {
        MediaServer media;
        media.serveFile(QStringLiteral("/clip.mp4"), media::progressiveMp4());
        YtdlpManager engine;
        DownloadRequest request;
        request.url = media.url(QStringLiteral("/clip.mp4"));
        request.format = QStringLiteral("MP4");
        request.outputPath = Sandbox::current().makeFolder(QStringLiteral("after-refusal"));
        LogCapture downloadLog;
        const std::optional<QString> failure = QCoro::waitFor(downloaded(engine, request));
        QVERIFY2(!failure, qPrintable(failure.value_or(QString()) + "\n" + downloadLog.text()));
        // Exactly one file, so the clip is there and no partial or temporary file lies beside it.
        QCOMPARE(QDir(request.outputPath).entryList(QDir::Files).size(), 1);
        QCOMPARE(readFile(helper->ytDlpPath), before);
    }

    // Another release (here the same tag with another digest) is looked at afresh.
    if (fault == Fault::badDigest) {
        // Same tag and same program, but now without the false digest. If a refusal were
        // remembered by its tag alone, this good release would be skipped and 2099.01.01 would
        // stay installed.
        hosts->publishRelease("2099.02.02", ytDlpProgram("2099.02.02"));
        QVERIFY(checkNow(updater).ready);
        QCOMPARE(readFile(helper->ytDlpPath), readFile(ytDlpProgram("2099.02.02")));
        QVERIFY(!updater.componentSummaries().value(0).isReleaseCheckFailed);
    }
}

void TestReleaseTrust::deadlines_data()
{
    QTest::addColumn<bool>("slowAsset"); // else the release information
    QTest::addColumn<int>("bytesPerSecond");
    QTest::addColumn<QString>("reason");
    QTest::newRow("release information at 1 byte/s")
        << false << 1 << "The server took too long to send the release information of the download component (limit: 2 s).";
    QTest::newRow("release information at 2 KB/s, too long in all")
        << false << 50 << "The server took too long to send the release information of the download component (limit: 2 s).";
    // 1 s and 1 MB/s stand for 15 s and 50 KB/s: about 4 s for Debian's yt-dlp.
    QTest::newRow("asset at 2 KB/s")
        << true << 2048 << "The server took too long to send the download component 2099.02.02 ("
                               + LoopbackComponentHosts::assetName() + ") (limit: ";
}

void TestReleaseTrust::deadlines()
{
    QFETCH(bool, slowAsset);
    QFETCH(int, bytesPerSecond);
    QFETCH(QString, reason);

    ComponentServices services = hosts->services();
    // Limits short enough for a test. They are set before the updater is built from these
    // services.
    services.releaseInfoTimeoutSeconds = 2;
    services.deadlineGraceSeconds = 1;
    services.minimumTransferBytesPerSecond = 1024 * 1024;
    AppUpdater updater(services);
    installRecorded(updater, "2099.01.01");
    hosts->publishRelease("2099.02.02", ytDlpProgram("2099.02.02"));
    if (slowAsset) {
        // The slow answer carries the same bytes as the published asset, so speed is its only
        // fault and a digest error cannot be the cause.
        HttpsResponse slow = HttpsResponse::ok(readFile(ytDlpProgram("2099.02.02")));
        slow.bytesPerSecond = bytesPerSecond;
        hosts->release->setResponse("/assets/2099.02.02/" + LoopbackComponentHosts::assetName(), slow);
    } else {
        // Spaces before a JSON value are allowed, so the body is valid but long: at 50 bytes per
        // second the padding alone takes about 82 s. Data keeps arriving all the time, so the
        // limit of 2 s has to cover the whole transfer and not just a pause in it.
        HttpsResponse slow = HttpsResponse::ok(QByteArray(4096, ' ') + R"({"tag_name":"2099.02.02","assets":[]})");
        slow.bytesPerSecond = bytesPerSecond;
        hosts->release->setResponse(LoopbackComponentHosts::releasePath(), slow);
    }

    QStringList lines;
    // Calls the installer directly instead of running a pass, because a pass returns only whether
    // the components are ready and not the outcome checked below.
    const UpdateOutcome outcome = QCoro::waitFor(updater.installer().updateDownloadComponentIfNeeded(
        helper->ytDlpPath, updater.downloadComponentSource, AppUpdater::downloadComponentArguments,
        [&lines](const QString &line) { lines << line; }));
    const ComponentSummary summary = updater.componentSummaries().value(0);
    // The user sees which request timed out.
    QVERIFY(summary.isReleaseCheckFailed);
    QVERIFY2(summary.releaseCheck.contains(reason), qPrintable(summary.releaseCheck));
    QCOMPARE(readFile(helper->ytDlpPath), readFile(ytDlpProgram("2099.01.01")));
    if (slowAsset) {
        QCOMPARE(outcome, UpdateOutcome::updateFailed);
        // The failure is the second line. value(1) gives an empty string if there is none, so the
        // check fails with the lines printed.
        QVERIFY2(lines.value(1).startsWith("Download component update failed. " + reason), qPrintable(lines.join('\n')));
        // A slow way is no fault of the release: the next check tries again,
        // and the pass keeps the proved yt-dlp meanwhile.
        hosts->release->clearRequests();
        QVERIFY(checkNow(updater).ready);
        // The asset is still slow, so this check fails as well. The one new request shows that a
        // timeout is not remembered the way a refused release is.
        QCOMPARE(assetRequests(), 1);
    } else {
        // Without release information no update was begun, so nothing is said in the lines; the
        // summary alone tells of the timeout.
        QCOMPARE(outcome, UpdateOutcome::notHandled);
        QCOMPARE(lines, QStringList{});
    }
}

void TestReleaseTrust::silentServiceHoldsNoDownload()
{
    ComponentServices services = hosts->services();
    services.releaseInfoTimeoutSeconds = 2;
    AppUpdater updater(services);
    installRecorded(updater, "2099.01.01");
    HttpsResponse silent;
    // The service accepts the question and stays silent, so only the limit of 2 s ends the wait.
    // Both the yt-dlp and the runtime release are silenced, to cover both checks.
    silent.neverAnswer = true;
    hosts->release->setResponse(LoopbackComponentHosts::releasePath(), silent);
    hosts->release->setResponse(LoopbackComponentHosts::runtimeReleasePath(), silent);

    // The pass answers while both checks still wait for the service.
    const PassResult pass = passBeforeDownload(updater);
    QVERIFY(pass.ready);
    QCOMPARE(pass.lines, readyLines);
    // Shows that the pass did not wait for the answer. This must be looked at before the 2 s are
    // over, since the check then ends by itself.
    QVERIFY(component_records::isReleaseCheckRunning("yt-dlp"));
    ComponentSummary summary = updater.componentSummaries().value(0);
    QVERIFY(summary.isReleaseCheckPending);
    QCOMPARE(summary.releaseCheck, "Asking the Stable channel for its latest release...");
    // A pass meanwhile starts no second check.
    QTRY_COMPARE(hosts->release->requestCount(LoopbackComponentHosts::releasePath()), 1);
    hosts->release->clearRequests();
    QVERIFY(passBeforeDownload(updater).ready);

    QVERIFY(releaseChecksEnded());
    // The second pass joined the running check or left it alone, but sent no request of its own.
    QCOMPARE(hosts->release->requestCount(LoopbackComponentHosts::releasePath()), 0);
    summary = updater.componentSummaries().value(0);
    QVERIFY(summary.isReleaseCheckFailed);
    QVERIFY2(summary.releaseCheck == "Could not check the Stable channel: The server took too long to send the "
                                     "release information of the download component (limit: 2 s).",
             qPrintable(summary.releaseCheck));
    // Entry 3 is the JavaScript runtime, the last in the order of readyLines; its check must have
    // timed out as well.
    QVERIFY(updater.componentSummaries().value(3).isReleaseCheckFailed);
}

VEXLO_TEST_MAIN(TestReleaseTrust)
#include "tst_release_trust.moc"
