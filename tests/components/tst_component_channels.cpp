// yt-dlp's channels, its signed SHA2-256SUMS, the copy kept for rollback and
// the user's roll back, against the loopback release service.
#include "components/app_updater.h"
#include "components/component_files.h"
#include "components/component_installer.h"
#include "components/component_version.h"
#include "components/release_channel.h"
#include "components/signed_checksums.h"
#include "platform/process_launcher.h"
#include "platform/settings_keys.h"
#include "support/component_hosts.h"
#include "support/component_log.h"
#include "support/openpgp_signer.h"
#include "support/stored_settings.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <QCoroTask>

#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Reads the settings store directly instead of asking an updater, so a test sees what was really
// persisted under the key.
QString record(const QString &name)
{
    return settings::value(name).toString();
}

// An updater built before this call follows the change at its next check, which
// nightlyThenBackToStable relies on.
void setChannel(const QString &channel)
{
    settings::set(setting_keys::componentsDownloadChannel, channel);
}

// The lines are kept beside the outcome because handled covers both a release that was installed
// and one that was passed over. Tests need the lines, the files or the records to tell these
// apart.
struct Update
{
    UpdateOutcome outcome = UpdateOutcome::notHandled;
    QStringList lines;
};

// Runs one check to its end while a local event loop spins. The callback writes into the local
// result by reference, which works because the wait ends before this function returns.
Update update(AppUpdater &updater)
{
    Update result;
    result.outcome = QCoro::waitFor(updater.installer().updateDownloadComponentIfNeeded(
        updater.fileManager.ytDlpPath, updater.downloadComponentSource,
        AppUpdater::downloadComponentArguments, [&result](const QString &line) { result.lines << line; }));
    return result;
}

// What the program at `path` says to --version.
QString reportedVersion(const QString &path)
{
    QProcess process;
    process.start(path, {QStringLiteral("--version")});
    // A program that does not start, or is still running after 60 seconds, gives an empty string.
    // That equals no expected version, so the test fails instead of hanging.
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Finds temporary files that an install or rollback should have removed. Hidden and System are
// asked for because a plain listing would skip dot files and special entries. The kept ".previous"
// copy matches neither pattern, so it does not count as a leftover.
QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({"*.download", "*.rollback"}, QDir::Files | QDir::Hidden | QDir::System);
}

// QCoro tasks start running when they are called, so both are already under way when they arrive
// here. Awaiting one after the other only collects their ends and does not put them in sequence.
// The outcomes are dropped because either operation may come out ahead.
QCoro::Task<void> both(QCoro::Task<UpdateOutcome> first, QCoro::Task<RollbackOutcome> second)
{
    co_await std::move(first);
    co_await std::move(second);
}

} // namespace

// One set of servers and one tools folder serve the whole class. init() resets what the release
// service offers before each test and each data row, while installRecorded() resets the tools and
// settings and has to be called by the test itself.
class TestComponentChannels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void signedChecksums_data();
    void signedChecksums();
    void nightlyThenBackToStable();
    void rollBackAndNotOfferedAgain();
    void rollBackWithoutEarlierCopy();
    void updateLocks_data();
    void updateLocks();
    void updateAndRollBackRacing();

private:
    void installRecorded(AppUpdater &updater);

    std::unique_ptr<LoopbackComponentHosts> hosts;
    std::unique_ptr<FileManagerHelper> helper;
    // Makes well-formed signatures with a key other than the release key, so that the signer is
    // the only thing wrong in the "other key" row.
    std::unique_ptr<OpenPgpSigner> otherKey;
};

void TestComponentChannels::initTestCase()
{
    hosts = std::make_unique<LoopbackComponentHosts>();
    helper = std::make_unique<FileManagerHelper>();
    otherKey = std::make_unique<OpenPgpSigner>(QStringLiteral("Not the release key"));
    // The returned paths are not needed yet. The tests ask for these same three versions again
    // when they publish releases.
    for (const char *version : {"2099.01.01", "2099.02.02", "2099.01.01.232724"})
        ytDlpProgram(QString::fromLatin1(version));
}

void TestComponentChannels::init()
{
    // Old responses go first, since clearing after publishing would remove the new releases too.
    // Both channels then offer the version that installRecorded() installs, so a check finds
    // nothing newer until a test publishes it. Requests are cleared last so that tests count only
    // their own.
    hosts->release->clearResponses();
    hosts->publishRelease(debianYtDlpVersion(), ytDlpProgram());
    hosts->publishRelease(debianYtDlpVersion(), ytDlpProgram(), QString(), ReleaseChannel::nightly);
    hosts->release->clearRequests();
}

// Puts the tools folder and the settings into one known state: the Debian yt-dlp installed, its
// version recorded, and all four tools marked as validated. Call it before publishing or checking
// anything that depends on the installed version.
void TestComponentChannels::installRecorded(AppUpdater &updater)
{
    QDir tools(helper->toolsFolderPath);
    // This also removes a ".previous" copy from an earlier test, which would otherwise give
    // rollBackWithoutEarlierCopy something to go back to. entryList returns a finished list, so
    // removing files does not disturb the loop.
    for (const QString &name : tools.entryList(QDir::Files | QDir::Hidden | QDir::System))
        tools.remove(name);
    // Has to come before the version is stored below, because that record lives in the settings
    // and would be wiped with them.
    clearStoredSettings();
    installTools(*helper);
    for (const QString &path : {helper->ytDlpPath, helper->ffmpegPath, helper->ffprobePath, helper->denoPath})
        updater.installer().markComponentValidated(path);
    updater.installer().storeComponentVersion(debianYtDlpVersion(), updater.downloadComponentSource);
}

// "form" selects the branch in signedChecksums() that spoils the release, and "sentence" is the
// ending of the failure line shown to the user. Several faults share a sentence: an absent file,
// an unlisted file and an absent line for the asset all count as a missing checksum.
void TestComponentChannels::signedChecksums_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("sentence"); // empty: accepted
    using namespace signed_checksums;
    QTest::newRow("good") << "good" << "";
    QTest::newRow("missing .sig") << "missing sig" << missingSentence();
    QTest::newRow("missing SHA2-256SUMS") << "missing sums" << missingSentence();
    QTest::newRow("not listed in the release") << "not listed" << missingSentence();
    QTest::newRow("bad signature") << "bad signature" << badSignatureSentence();
    QTest::newRow("signature by another key") << "other key" << badSignatureSentence();
    QTest::newRow("no line for the asset") << "no line" << missingSentence();
    QTest::newRow("line whose hash differs") << "other hash" << mismatchSentence();
    QTest::newRow("malformed line") << "malformed" << malformedSentence();
    QTest::newRow("very long line") << "long line" << malformedSentence();
    QTest::newRow("sums file of many MB") << "huge" << malformedSentence();
}

// Publishes a complete 2099.01.01 over the installed Debian version, then replaces just the part
// that the row names. A rejected row must leave the installed program untouched, and an accepted
// one must keep the replaced program for rollback.
void TestComponentChannels::signedChecksums()
{
    QFETCH(QString, form);
    QFETCH(QString, sentence);
    AppUpdater updater(hosts->services());
    installRecorded(updater);
    const QString tag = "2099.01.01";
    const QString newer = ytDlpProgram(tag);
    hosts->publishRelease(tag, newer);
    const QString asset = LoopbackComponentHosts::assetName();
    const QString hash = component_files::sha256Hex(readFile(newer));
    const QString sumsPath = LoopbackComponentHosts::checksumsPath(tag);
    const QString sigPath = LoopbackComponentHosts::signaturePath(tag);
    // Served as given, with a good signature by the release key.
    const auto serveSigned = [&](const QByteArray &sums) {
        // Signs whatever it is given, so rows that use it can fail only on the contents. In "long
        // line" and "huge" the correct line for the asset comes first and the file is still
        // refused, so one good line does not save a malformed file.
        hosts->release->setResponse(sumsPath, HttpsResponse::ok(sums));
        hosts->release->setResponse(sigPath, HttpsResponse::ok(hosts->releaseSigner.sign(sums)));
    };
    // Hash, two spaces, file name: the form that sha256sum prints. The "malformed" row differs
    // from it only by a tab in place of the spaces.
    const QByteArray goodSums = (hash + "  " + asset + "\n").toUtf8();
    // "good" matches no branch and keeps what publishRelease served. In "not listed" the release
    // JSON still carries the correct digest for the asset, yet the update must fail: that digest
    // does not stand in for the signed file. "bad signature" uses the right key but signs one
    // newline too many.
    if (form == "missing sig")
        hosts->release->setResponse(sigPath, HttpsResponse::withStatus(404));
    else if (form == "missing sums")
        hosts->release->setResponse(sumsPath, HttpsResponse::withStatus(404));
    else if (form == "not listed")
        hosts->setReleaseJson(QStringLiteral(R"({"tag_name":"%1","assets":[{"name":"%2","browser_download_url":"%3","digest":"sha256:%4"}]})")
                                  .arg(tag, asset, hosts->release->url("/assets/" + tag + "/" + asset).toString(), hash)
                                  .toUtf8());
    else if (form == "bad signature")
        hosts->release->setResponse(sigPath, HttpsResponse::ok(hosts->releaseSigner.sign(goodSums + "\n")));
    else if (form == "other key") {
        // The sums are served explicitly so that the signature below covers exactly these bytes,
        // leaving the key as the only mismatch.
        hosts->release->setResponse(sumsPath, HttpsResponse::ok(goodSums));
        hosts->release->setResponse(sigPath, HttpsResponse::ok(otherKey->sign(goodSums)));
    } else if (form == "no line")
        serveSigned((hash + "  yt-dlp_macos\n").toUtf8());
    else if (form == "other hash")
        serveSigned((QString(64, 'e') + "  " + asset + "\n").toUtf8());
    else if (form == "malformed")
        serveSigned((hash + "\t" + asset + "\n").toUtf8());
    else if (form == "long line")
        serveSigned(goodSums + (hash + "  " + QString(2000, 'n') + "\n").toUtf8());
    else if (form == "huge")
        serveSigned(goodSums + QByteArray(3 * 1024 * 1024, '\n'));

    LogCapture log;
    const Update result = update(updater);
    if (sentence.isEmpty()) {
        QCOMPARE(result.outcome, UpdateOutcome::handled);
        QCOMPARE(readFile(helper->ytDlpPath), readFile(newer));
        QVERIFY(log.contains("asset " + asset + " matches its signed checksum."));
        // The one it replaced is kept for rollback.
        QCOMPARE(readFile(helper->ytDlpPath + ".previous"), readFile(ytDlpProgram()));
        // The rollback version names the kept copy, not the installed one: after going from the
        // Debian version to 2099.01.01 it is the Debian version.
        QCOMPARE(updater.rollbackVersion().value_or(QString()), debianYtDlpVersion());
    } else {
        // A refused checksum comes back as an outcome plus a line for the user, not as an
        // exception. The progress line has already been sent by then, so the failure is the second
        // line.
        QCOMPARE(result.outcome, UpdateOutcome::updateFailed);
        QCOMPARE(result.lines.value(0), "Updating download component...");
        QCOMPARE(result.lines.value(1), "Download component update failed. " + sentence);
        // The installed yt-dlp stays, proved, and nothing was kept or left.
        QCOMPARE(readFile(helper->ytDlpPath), readFile(ytDlpProgram()));
        QVERIFY(updater.installer().isComponentValidated(helper->ytDlpPath));
        QVERIFY(!QFile::exists(helper->ytDlpPath + ".previous"));
    }
    // Checked for accepted and refused rows alike, as both may have written a temporary download.
    QCOMPARE(leftovers(helper->toolsFolderPath), QStringList{});
}

// Goes from the Debian version to nightly 2099.01.01.232724 and then to stable 2099.01.01. The
// second step lowers the version, so it works only if a change of channel overrides the usual rule
// that an update must be newer.
void TestComponentChannels::nightlyThenBackToStable()
{
    AppUpdater updater(hosts->services());
    installRecorded(updater);
    const QString nightly = "2099.01.01.232724";
    hosts->publishRelease(nightly, ytDlpProgram(nightly), QString(), ReleaseChannel::nightly);
    hosts->publishRelease("2099.01.01", ytDlpProgram("2099.01.01"));

    // The switch takes effect at the next check, in an updater made before it.
    setChannel("nightly");
    // With the list emptied, the first request below belongs to this check, and its path shows
    // which channel was asked.
    hosts->release->clearRequests();
    QCOMPARE(update(updater).outcome, UpdateOutcome::handled);
    QCOMPARE(reportedVersion(helper->ytDlpPath), nightly);
    QCOMPARE(record("componentChannel.yt-dlp"), "nightly");
    QCOMPARE(hosts->release->requests().constFirst().path, LoopbackComponentHosts::nightlyReleasePath());
    // Guards the premise of the second half: if the nightly did not rank above the stable release,
    // the switch back would be an ordinary update and prove nothing.
    QVERIFY(component_version::isNewer(nightly, "2099.01.01"));

    // Back to stable: its latest is installed although its version is lower,
    // and the switch says which version it installs.
    setChannel("stable");
    hosts->release->clearRequests();
    const Update back = update(updater);
    QCOMPARE(back.outcome, UpdateOutcome::handled);
    QCOMPARE(back.lines.value(0), "Switching the download component to the Stable channel: installing 2099.01.01 "
                                  "in place of " + nightly + ".");
    QCOMPARE(reportedVersion(helper->ytDlpPath), "2099.01.01");
    QCOMPARE(record("componentChannel.yt-dlp"), "stable");
    QCOMPARE(hosts->release->requests().constFirst().path, LoopbackComponentHosts::releasePath());
    // The replaced nightly is now the copy kept for rollback, so its channel is remembered apart
    // from that of the installed program.
    QCOMPARE(record("componentPreviousChannel.yt-dlp"), "nightly");
    const QList<ComponentSummary> summaries = updater.componentSummaries();
    QCOMPARE(summaries.value(0).version, "2099.01.01");
    QCOMPARE(summaries.value(0).origin, "Stable channel");
    QVERIFY(summaries.value(0).checkedAt.isValid() || summaries.value(0).provedAt.isValid());
}

// An update to 2099.01.01 is undone, a check must then leave that version alone, and the later
// 2099.02.02 must be installed again.
void TestComponentChannels::rollBackAndNotOfferedAgain()
{
    AppUpdater updater(hosts->services());
    installRecorded(updater);
    hosts->publishRelease("2099.01.01", ytDlpProgram("2099.01.01"));
    QCOMPARE(update(updater).outcome, UpdateOutcome::handled);

    const RollbackOutcome rolled = QCoro::waitFor(updater.rollBackDownloadComponent());
    QVERIFY2(rolled.rolledBack, qPrintable(rolled.line));
    QCOMPARE(rolled.line, "Rolled back the download component from 2099.01.01 to " + debianYtDlpVersion() + ".");
    QCOMPARE(readFile(helper->ytDlpPath), readFile(ytDlpProgram()));
    QVERIFY(updater.installer().isComponentValidated(helper->ytDlpPath));
    QCOMPARE(record("componentVersion.yt-dlp"), debianYtDlpVersion());
    // Rolling back swaps the two copies: the Debian version is installed again, and 2099.01.01
    // becomes the one that a further rollback would bring back.
    QCOMPARE(updater.rollbackVersion().value_or(QString()), "2099.01.01");

    // The check does not offer the version rolled back from again...
    hosts->release->clearRequests();
    LogCapture log;
    const Update again = update(updater);
    QCOMPARE(again.outcome, UpdateOutcome::handled);
    QCOMPARE(again.lines, QStringList{});
    QVERIFY(log.contains("download component 2099.01.01 was rolled back; keeping " + debianYtDlpVersion()));
    QCOMPARE(readFile(helper->ytDlpPath), readFile(ytDlpProgram()));
    // The single request is the look-up of the latest release. A second one would mean that the
    // check had begun to fetch files of a version it is meant to skip.
    QCOMPARE(hosts->release->requests().size(), 1);

    // ...until a newer one appears.
    hosts->publishRelease("2099.02.02", ytDlpProgram("2099.02.02"));
    QCOMPARE(update(updater).outcome, UpdateOutcome::handled);
    QCOMPARE(reportedVersion(helper->ytDlpPath), "2099.02.02");
    // Installing a newer release also removes the note about the version rolled back from.
    QVERIFY(!settings::contains("componentRolledBack.yt-dlp"));
}

// No update has run since installRecorded(), so no copy was kept. The refusal is a normal outcome
// with a line for the user, and the installed program stays as it was.
void TestComponentChannels::rollBackWithoutEarlierCopy()
{
    AppUpdater updater(hosts->services());
    installRecorded(updater);
    QVERIFY(!updater.rollbackVersion());
    const RollbackOutcome rolled = QCoro::waitFor(updater.rollBackDownloadComponent());
    QVERIFY(!rolled.rolledBack);
    QCOMPARE(rolled.line, "There is no earlier download component to go back to.");
    QCOMPARE(readFile(helper->ytDlpPath), readFile(ytDlpProgram()));
}

// A lock line carries a version and a pattern for the systems that must stop at it. The rows lock
// at the installed version, so a match holds back 2099.01.01. The lockV2 form also names a
// repository, and the row for another one must have no effect.
void TestComponentChannels::updateLocks_data()
{
    QTest::addColumn<QByteArray>("locksFile");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("logged"); // a debug-log line the check must write
    // yt-dlp's own form: locks for old systems of other builds and this one.
    const QByteArray current = debianYtDlpVersion().toUtf8();
    const QByteArray header = "# This file is used for regulating self-update\n";
    QTest::newRow("lockV2 matching this build and system")
        << header + "lockV2 yt-dlp/yt-dlp 2022.08.18.36 .+ Python 3\\.6\n"
                    "lockV2 yt-dlp/yt-dlp " + current + " (?!win_x86_exe)\\w+ Python 3\\.\\d+\\.\\d+ \\(\n"
        << true << "matches \"";
    QTest::newRow("older lock line matching")
        << header + "lock " + current + " .+ Python 3\\.\n" << true << "matches \"";
    QTest::newRow("lock for another platform")
        << header + "lockV2 yt-dlp/yt-dlp " + current + " win_x86_exe .+ Windows-(?:Vista|2008Server)\n"
                    "lockV2 yt-dlp/yt-dlp " + current + " darwin_legacy_exe .+\n"
        << false << "No update lock of yt-dlp/yt-dlp matches \"";
    QTest::newRow("lock of the nightly channel only")
        << "lockV2 yt-dlp/yt-dlp-nightly-builds " + current + " .+\n" << false << "";
    // The older line would match every system, but it is ignored once the file has a lockV2 line,
    // and that one is for another build.
    QTest::newRow("older lines beside lockV2 lines")
        << "lock " + current + " .+\nlockV2 yt-dlp/yt-dlp 2099.01.01 win_exe .+\n" << false << "";
    // From here on the locks are unusable, and the update goes ahead in each case. The broken
    // pattern has an opening bracket without a closing one.
    QTest::newRow("pattern that does not compile")
        << "lockV2 yt-dlp/yt-dlp " + current + " (unclosed .+\n" << false
        << "does not compile";
    QTest::newRow("lock line without a pattern")
        << "lockV2 yt-dlp/yt-dlp " + current + "\n" << false << "lacks a tag or a pattern";
    // The first line alone would hold the update, but 204,800 bytes of padding follow it and the
    // file is dropped as a whole.
    QTest::newRow("huge locks file")
        << "lockV2 yt-dlp/yt-dlp " + current + " .+\n" + QByteArray(200 * 1024, '#') << false
        << "Ignoring the _update_spec of release 2099.01.01";
    // The bytes FF and FE never occur in UTF-8, so this file is dropped too, although its first
    // line is a matching lock.
    QTest::newRow("binary locks file")
        << QByteArray("lockV2 yt-dlp/yt-dlp ") + current + " .+\n\xff\xfe\x00" << false << "no UTF-8 text";
}

// A held update is not an error: the outcome is handled in both cases, and only the installed
// program and the summary show whether the lock took effect.
void TestComponentChannels::updateLocks()
{
    QFETCH(QByteArray, locksFile);
    QFETCH(bool, held);
    QFETCH(QString, logged);
    AppUpdater updater(hosts->services());
    installRecorded(updater);
    const QString tag = "2099.01.01";
    hosts->publishRelease(tag, ytDlpProgram(tag), QString(), ReleaseChannel::stable, locksFile);

    LogCapture log;
    const Update result = update(updater);
    QCOMPARE(result.outcome, UpdateOutcome::handled);
    // Rows without an expected log line pass here. The whole log is printed on failure, since it
    // tells how each lock was judged.
    QVERIFY2(logged.isEmpty() || log.contains(logged), qPrintable(log.text()));
    const ComponentSummary summary = updater.componentSummaries().value(0);
    if (!held) {
        QCOMPARE(reportedVersion(helper->ytDlpPath), tag);
        return;
    }
    const QString why = "Keeping " + debianYtDlpVersion() + ": the Stable channel says its releases after "
                        + debianYtDlpVersion() + " do not run on this system, so " + tag + " is not installed.";
    QCOMPARE(readFile(helper->ytDlpPath), readFile(ytDlpProgram()));
    // The user gets no progress line for a held update; the reason appears only in the component
    // summary.
    QCOMPARE(result.lines, QStringList{});
    QCOMPARE(summary.releaseCheck, why);
    QVERIFY(!summary.isReleaseCheckFailed);
    QVERIFY(updater.installer().isComponentValidated(helper->ytDlpPath));
    // The next check keeps it without fetching the locks file or the asset again.
    hosts->release->clearRequests();
    // One request again means only the release look-up, so the decision about 2099.01.01 was
    // remembered from the first check.
    QCOMPARE(update(updater).outcome, UpdateOutcome::handled);
    QCOMPARE(hosts->release->requests().size(), 1);
    QCOMPARE(updater.componentSummaries().value(0).releaseCheck, why);
    QCOMPARE(readFile(helper->ytDlpPath), readFile(ytDlpProgram()));
}

// Two updaters share one tools folder and one settings store, like two windows of the program. The
// timing can differ from run to run, so the test repeats and checks what must hold for every order
// instead of one fixed result.
void TestComponentChannels::updateAndRollBackRacing()
{
    for (int round = 0; round < 3; ++round) {
        AppUpdater first(hosts->services());
        AppUpdater second(hosts->services());
        installRecorded(first);
        hosts->publishRelease("2099.01.01", ytDlpProgram("2099.01.01"));
        // This first update is needed so that a kept copy exists; without it the rollback would
        // have nothing to do and there would be no race.
        QCOMPARE(update(first).outcome, UpdateOutcome::handled);
        // One window updates to a newer release while another rolls back.
        hosts->publishRelease("2099.02.02", ytDlpProgram("2099.02.02"));
        LogCapture log;
        // The update starts here and runs until it first has to wait; only then does the rollback
        // below start. From there they interleave on the event loop.
        QCoro::Task<UpdateOutcome> updating = first.installer().updateDownloadComponentIfNeeded(
            helper->ytDlpPath, first.downloadComponentSource, AppUpdater::downloadComponentArguments, {});
        QCoro::Task<RollbackOutcome> rolling = second.rollBackDownloadComponent();
        QCoro::waitFor(both(std::move(updating), std::move(rolling)));

        // One whole, working yt-dlp whose records tell the truth about it.
        const QString running = reportedVersion(helper->ytDlpPath);
        // Each version fits some order. Update first, then rollback, returns to 2099.01.01.
        // Rollback first gives the Debian version, and the update may then still install
        // 2099.02.02.
        QVERIFY2(QStringList({debianYtDlpVersion(), "2099.01.01", "2099.02.02"}).contains(running),
                 qPrintable(running));
        QVERIFY(first.installer().isComponentValidated(helper->ytDlpPath));
        // Compares the record with what the program itself reports, which catches one operation's
        // file being paired with the other's record.
        QVERIFY2(record("componentVersion.yt-dlp") == running, qPrintable(log.text()));
        QCOMPARE(leftovers(helper->toolsFolderPath), QStringList{});
    }
}

VEXLO_TEST_MAIN(TestComponentChannels)
#include "tst_component_channels.moc"
