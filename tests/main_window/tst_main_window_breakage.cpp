// A download that fails the way a site change makes yt-dlp fail sends the
// main window, or the queue, to the release service at once. The downloader is a stand-in
// script printing yt-dlp's own texts (the breakage itself is YouTube's); the
// release service, the installer, the newer yt-dlp and the retry are real,
// on loopback.
#include "bulk/bulk_download_view_model.h"
#include "bulk/bulk_queue_store.h"
#include "bulk/bulk_test_support.h"
#include "bulk/bulk_title_probes.h"
#include "components/app_updater.h"
#include "components/component_installer.h"
#include "engine/download_failure.h"
#include "main_window/main_window_view_model.h"
#include "platform/settings_keys.h"
#include "support/option_edits.h"
#include "support/component_hosts.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/recording_prompts.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QDir>
#include <QFile>
#include <QtTest/QtTest>

#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {


// What yt-dlp prints when YouTube changed under it, one output per text
// that marks the breakage.
QByteArray breakageOutput(const QString &text)
{
    // The prefix yt-dlp puts before a message about one YouTube video. It is the same in each
    // output, so the text passed in is what tells the cases apart.
    const QByteArray id = "[youtube] dQw4w9WgXcQ: ";
    // This text and the next are warnings in yt-dlp; the run then ends with a general error about
    // missing formats. Both lines are given, so the cause has to be found in the warning and not
    // in the last line.
    if (text == QLatin1String("Only images are available"))
        return "WARNING: " + id + "Only images are available for download. Use --list-formats to see them\n"
               "ERROR: " + id + "No video formats found!\n";
    if (text == QLatin1String("n challenge solving failed"))
        return "WARNING: " + id + "n challenge solving failed: Some formats may be missing.\n"
               "ERROR: " + id + "No video formats found!\n";
    // The remaining texts are the error itself: "Unable to extract" gives "ERROR: [youtube]
    // dQw4w9WgXcQ: Unable to extract" and a line end.
    return "ERROR: " + id + text.toUtf8() + "\n";
}

} // namespace

// The tests share one handshake, and its order matters. A script takes the place of yt-dlp, the
// download starts, and the script creates "started" and waits. Once the release check of the
// component pass has ended, the test may publish a newer release and clears the recorded requests
// where it counts them. It then creates "go", the script fails, and what follows in the log, the
// alerts and the release service's requests is the reaction to that failure.
class MainWindowBreakageTest : public QObject
{
    Q_OBJECT

private:
    // Made once and shared by the tests. Published releases and recorded requests outlast a test,
    // so init() resets the first and the tests clear the second.
    std::unique_ptr<LoopbackComponentHosts> hosts;
    std::unique_ptr<MediaServer> media;
    // Gives the path of the installed yt-dlp, which installStandIn overwrites.
    FileManagerHelper helper;
    // The current yt-dlp, as the newer release.
    QString newerVersion;

    // Replaces yt-dlp with a script that reports the recorded version, waits
    // for the test's word (so a release can appear during the download) and
    // fails with `output`.
    QString installStandIn(const QByteArray &output)
    {
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("stand-in"));
        const QByteArray started = QFile::encodeName(folder + QStringLiteral("/started"));
        const QByteArray go = QFile::encodeName(folder + QStringLiteral("/go"));
        QFile text(folder + QStringLiteral("/output"));
        // The method returns a value, so QVERIFY, which leaves with a bare return, cannot be used
        // here.
        if (!text.open(QIODevice::WriteOnly) || text.write(output) != output.size())
            qFatal("cannot write the stand-in's output");
        text.close();
        // The installed program is removed first, so the script is written as a new file and not
        // into the old one.
        QFile::remove(helper.ytDlpPath);
        // A version query is answered before "started" is touched, so it cannot pass for a
        // download. The wait ends after 1200 rounds of 0.05 seconds, about a minute, even if "go"
        // does not come. The loop sets "seen" after its own test, so "--" is not counted as a
        // link: "-- a b" prints the output twice. Arguments without a link after "--" print it
        // once. The text goes to stderr, and the exit code is 1.
        writeExecutable(helper.ytDlpPath,
                        "#!/bin/sh\n# " + QByteArray(1100, 'x') + "\n"
                        "case \" $* \" in *\" --version \"*) echo " + debianYtDlpVersion().toUtf8() + "; exit 0;; esac\n"
                        ": > '" + started + "'\n"
                        "i=0\n"
                        "while [ ! -e '" + go + "' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
                        // Once for each link, as a batch run fails each of them.
                        "links=0; seen=\n"
                        "for a in \"$@\"; do\n"
                        "  if [ -n \"$seen\" ]; then cat '" + QFile::encodeName(folder) + "/output' >&2; links=1; fi\n"
                        "  [ \"$a\" = -- ] && seen=1\n"
                        "done\n"
                        "[ $links = 1 ] || cat '" + QFile::encodeName(folder) + "/output' >&2\n"
                        "exit 1\n");
        // Done after the script is in place, so that the validation mark and the stored version
        // speak for the script and not for the program it replaced. The script then counts as an
        // installed yt-dlp of the older version.
        AppUpdater updater(hosts->services());
        updater.installer().markComponentValidated(helper.ytDlpPath);
        updater.installer().storeComponentVersion(debianYtDlpVersion(), updater.downloadComponentSource);
        return folder;
    }

    // Cuts the 11-character prefix from each log line, so that lines can be compared with plain
    // text. A shorter line would become empty.
    static QStringList messages(const MainWindowViewModel &model)
    {
        QStringList plain;
        for (const QString &line : model.logMessages())
            plain << line.mid(11);
        return plain;
    }

    // Counts the questions about yt-dlp's latest release and leaves out requests to the same host
    // for anything else. Each comparison adds 1 or 0.
    int releaseRequests() const
    {
        int count = 0;
        for (const HttpsRequestRecord &request : hosts->release->requests())
            count += request.path.endsWith(QLatin1String("/releases/latest"))
                     && request.path.contains(QLatin1String("yt-dlp"));
        return count;
    }

private slots:
    void initTestCase()
    {
        // The hosts exist and the settings point at them before the first model is made, so the
        // component pass below stays on loopback.
        hosts = std::make_unique<LoopbackComponentHosts>();
        hosts->writeSettings();
        media = std::make_unique<MediaServer>();
        media->serveFile(QStringLiteral("/clip.mp4"), media::progressiveMp4());
        // A second link for the queue tests, which need two different entries.
        media->serveFile(QStringLiteral("/clip2.mp4"), media::progressiveMp4());
        newerVersion = currentYtDlpVersion();

        // One pass installs the components; each test then puts its stand-in in.
        MainWindowViewModel model;
        // Set by the continuation once the pass ends. The wait below runs the event loop, without
        // which the continuation might not get its turn.
        bool finished = false;
        model.checkComponents().then([&finished] { finished = true; });
        QTRY_VERIFY_WITH_TIMEOUT(finished, 120000);
    }

    void init()
    {
        // Both channels go back to the older version before each data row; otherwise a newer
        // release published by one row would still be out in the next.
        for (const ReleaseChannel channel : {ReleaseChannel::stable, ReleaseChannel::nightly})
            hosts->publishRelease(debianYtDlpVersion(), ytDlpProgram(), QString(), channel);
        // breakage() leaves its channel behind, while the queue tests set none and expect the
        // stable channel's wording.
        settings::remove(setting_keys::componentsDownloadChannel.name);
    }

    void breakage_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("newer"); // a newer release appears during the download

        // Five texts, each with and without a newer release, give ten rows on the stable channel.
        // The two rows after the loop try both outcomes on nightly.
        for (const char *text : {"Requested format is not available",
                                 "n challenge solving failed", "Only images are available",
                                 "Signature extraction failed", "Unable to extract"}) {
            const QByteArray output = breakageOutput(QString::fromLatin1(text));
            QTest::addRow("%s, newer out", text) << output << "stable" << true;
            QTest::addRow("%s, nothing newer on stable", text) << output << "stable" << false;
        }
        QTest::newRow("nothing newer on nightly")
            << breakageOutput(QStringLiteral("Unable to extract")) << "nightly" << false;
        QTest::newRow("newer on nightly")
            << breakageOutput(QStringLiteral("Requested format is not available")) << "nightly" << true;
    }

    void breakage()
    {
        QFETCH(QByteArray, output);
        QFETCH(QString, channel);
        QFETCH(bool, newer);
        // Checks the test's own input first: if the text were not classed as a broken extractor,
        // the rest would fail for a reason that is hard to see.
        QCOMPARE(classifyDownloadFailure(QString::fromUtf8(output)).kind, DownloadFailureKind::brokenExtractor);
        const ReleaseChannel releaseChannel = release_channel::fromRawValue(channel);
        // Stored before the updater in installStandIn and the model are made, so both are created
        // with the tested channel in place.
        settings::set(setting_keys::componentsDownloadChannel, channel);
        const QString folder = installStandIn(output);

        auto prompts = std::make_shared<RecordingPrompts>();
        MainWindowViewModel model;
        model.setUserPrompts(prompts);
        model.setUrlText(media->url(QStringLiteral("/clip.mp4")));
        test::setOption(model, &DownloadOptions::outputPath, Sandbox::current().makeFolder(QStringLiteral("out")));
        model.startDownload();
        // The file proves that the download's own process is running and now waits for "go".
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + QStringLiteral("/started")), 60000);
        // The pass's own release check runs beside the download.
        QVERIFY(releaseChecksEnded());
        // Published after the earlier check has ended, so only a check made after the failure can
        // find it.
        if (newer)
            hosts->publishRelease(newerVersion, currentYtDlpProgram(), QString(), releaseChannel);
        // Requests from the component pass are dropped here, before "go", so the count below holds
        // just what the failure caused.
        hosts->release->clearRequests();
        // The script looks at whether the file exists, so it can stay empty.
        QFile go(folder + QStringLiteral("/go"));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        QTRY_VERIFY_WITH_TIMEOUT(!model.isDownloadTaskRunning(), 120000);

        // One conditional request to the channel's release service.
        QCOMPARE(releaseRequests(), 1);
        const HttpsRequestRecord &request = hosts->release->requests().constFirst();
        QCOMPARE(request.path, releaseChannel == ReleaseChannel::nightly
                                   ? LoopbackComponentHosts::nightlyReleasePath()
                                   : LoopbackComponentHosts::releasePath());
        // The header shows that the app remembers the tag of an earlier answer, which lets the
        // service reply that nothing has changed.
        QVERIFY(!request.headers.value("if-none-match").isEmpty());

        const QStringList log = messages(model);
        const QString failure = classifyDownloadFailure(QString::fromUtf8(output)).userText();
        QVERIFY2(log.contains(QStringLiteral("Checking for a newer download component...")), qPrintable(log.join('\n')));
        // One alert in either case: the extra check must not add a second one.
        QCOMPARE(prompts->alerts.size(), 1);
        if (newer) {
            QVERIFY2(log.contains("The download component " + newerVersion
                                  + " is now installed. Retry the download to use it."),
                     qPrintable(log.join('\n')));
            // The failure is the last line but one, because the run's closing line follows it.
            QCOMPARE(log.at(log.size() - 2), "Download failed. " + failure);
            QVERIFY(model.isRetryOffered());
        } else {
            QVERIFY2(log.contains("No newer download component is out on the " + channel + " channel yet."),
                     qPrintable(log.join('\n')));
            // The advice to change channel is for users on stable. On nightly the string is empty,
            // and the failure text stands alone.
            const QString nightly = releaseChannel == ReleaseChannel::stable
                                        ? QStringLiteral(" The nightly channel usually has fixes for YouTube "
                                                         "first: choose it in Components, then try again.")
                                        : QString();
            QCOMPARE(log.at(log.size() - 2), "Download failed. " + failure + nightly);
            // With nothing newer, the alert carries the same words as the log line, without its
            // "Download failed." opening.
            QCOMPARE(prompts->alerts.first().second, failure + nightly);
            QVERIFY(!model.isRetryOffered());
        }
    }

    // The offer works: the newer download component, the real one, saves the file.
    void retryAfterUpdate()
    {
        const QString stand = installStandIn(breakageOutput(QStringLiteral("Requested format is not available")));
        auto prompts = std::make_shared<RecordingPrompts>();
        MainWindowViewModel model;
        model.setUserPrompts(prompts);
        const QString out = Sandbox::current().makeFolder(QStringLiteral("retry-out"));
        model.setUrlText(media->url(QStringLiteral("/clip.mp4")));
        test::setOption(model, &DownloadOptions::outputPath, out);
        model.startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(stand + QStringLiteral("/started")), 60000);
        // The pass's own release check runs beside the download.
        QVERIFY(releaseChecksEnded());
        // No channel is given here: init() removed the setting, so the default channel is the one
        // in use.
        hosts->publishRelease(newerVersion, currentYtDlpProgram());
        QFile go(stand + QStringLiteral("/go"));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        QTRY_VERIFY_WITH_TIMEOUT(!model.isDownloadTaskRunning(), 120000);
        QVERIFY(model.isRetryOffered());

        // By now the newer program has taken the script's place, so this run has no handshake and
        // fetches the clip from the media server.
        model.retryDownload();
        // The offer is withdrawn as soon as the retry starts, not when it ends.
        QVERIFY(!model.isRetryOffered());
        QTRY_VERIFY_WITH_TIMEOUT(!model.isDownloadTaskRunning(), 120000);
        QVERIFY2(messages(model).last() == QStringLiteral("Download completed successfully."),
                 qPrintable(messages(model).join('\n')));
        // One file in the folder shows that the failed first attempt left nothing beside the saved
        // one.
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), 1);
    }

    void queueBreakage_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::addColumn<bool>("newer");
        QTest::newRow("one yt-dlp for the run, newer out") << true << true;
        QTest::newRow("one yt-dlp for the run, nothing newer") << true << false;
        QTest::newRow("one yt-dlp per entry, newer out") << false << true;
        QTest::newRow("one yt-dlp per entry, nothing newer") << false << false;
    }

    // The queue asks once a run, and with a newer yt-dlp tries the failed
    // entries again: the real one then saves them.
    void queueBreakage()
    {
        QFETCH(bool, batch);
        QFETCH(bool, newer);
        // The setting is the reverse of the column: batch true stores false, and one yt-dlp then
        // gets all the links.
        settings::set(setting_keys::bulkOneProcessPerEntry, !batch);
        const QString folder = installStandIn(breakageOutput(QStringLiteral("Unable to extract")));
        // Pending writes are finished before the file is removed; in the other order a late write
        // could bring back the queue of an earlier row.
        BulkQueueStore::flushAll();
        QFile::remove(BulkQueueStore::defaultFilePath());
        BulkDownloadViewModel model;
        model.titleProbes()->setEnabled(false);
        model.setUserPrompts(std::make_shared<RecordingPrompts>());
        // The links are on loopback, so the intake rules come from the test support. The count of
        // two items below shows that both links were taken in.
        model.setIntakeRules(loopbackIntakeRules());
        const QString out = Sandbox::current().makeFolder(QStringLiteral("queue-out"));
        test::setOption(model, &DownloadOptions::outputPath, out);
        // The queue must have been loaded before links are added to it.
        QTRY_VERIFY(model.isQueueLoaded());
        model.setUrlsText(media->url(QStringLiteral("/clip.mp4")) + u'\n' + media->url(QStringLiteral("/clip2.mp4")));
        model.addURLs();
        QCOMPARE(model.downloadItems().size(), 2);

        model.startAllDownloads();
        // With one process per entry, whichever comes first creates the file. "go" then stays in
        // the folder, so a process that starts later does not wait.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + QStringLiteral("/started")), 60000);
        // The pass's own release check runs beside the download.
        QVERIFY(releaseChecksEnded());
        if (newer)
            hosts->publishRelease(newerVersion, currentYtDlpProgram());
        // Must come after the component pass's check and before "go", or the count of one below
        // would include requests that the failures did not cause.
        hosts->release->clearRequests();
        QFile go(folder + QStringLiteral("/go"));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        QTRY_VERIFY_WITH_TIMEOUT(!model.isRunInProgress(), 120000);

        // Two entries broke (or would have), one question was asked.
        QCOMPARE(releaseRequests(), 1);
        const QList<BulkDownloadItem> &items = model.downloadItems();
        if (newer) {
            QVERIFY2(model.notice().startsWith("The download component " + newerVersion + " is now installed"),
                     qPrintable(model.notice()));
            // The script fails each link it is given, so a completed entry has to come from a
            // second attempt with the newer program.
            for (const BulkDownloadItem &item : items)
                QCOMPARE(item.status, DownloadStatus::completed);
            QCOMPARE(QDir(out).entryList(QDir::Files).size(), 2);
        } else {
            const QString advice = QStringLiteral("The nightly channel usually has fixes for YouTube first: "
                                                  "choose it in Components, then try again.");
            QCOMPARE(model.notice(), "No newer download component is out on the stable channel yet. " + advice);
            for (const BulkDownloadItem &item : items) {
                QCOMPARE(item.status, DownloadStatus::failed);
                // Each failed entry carries the advice at the end of its own detail, besides the
                // notice for the whole queue.
                QVERIFY2(item.detail.endsWith(advice), qPrintable(item.detail));
            }
        }
        // init() resets the channel but not this setting, so it is removed here.
        settings::remove(setting_keys::bulkOneProcessPerEntry.name);
    }

    // Any other failure asks nothing of the release service; a refusal
    // (HTTP 403) points to browser cookies, not to a newer yt-dlp.
    void otherFailureChecksNothing_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("private video")
            << QByteArray("ERROR: [youtube] dQw4w9WgXcQ: Private video. Sign in if you've been granted access\n");
        QTest::newRow("403 on the media")
            << QByteArray("ERROR: unable to download video data: HTTP Error 403: Forbidden\n");
    }

    void otherFailureChecksNothing()
    {
        QFETCH(QByteArray, output);
        // The reverse of the check in breakage(): the output must be classed as something else, or
        // the zero below would prove nothing.
        QVERIFY(classifyDownloadFailure(QString::fromUtf8(output)).kind != DownloadFailureKind::brokenExtractor);
        const QString folder = installStandIn(output);
        MainWindowViewModel model;
        model.setUserPrompts(std::make_shared<RecordingPrompts>());
        model.setUrlText(media->url(QStringLiteral("/clip.mp4")));
        test::setOption(model, &DownloadOptions::outputPath, Sandbox::current().makeFolder(QStringLiteral("out")));
        model.startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + QStringLiteral("/started")), 60000);
        // The pass's own release check runs beside the download.
        QVERIFY(releaseChecksEnded());
        // The component pass may have asked for the release itself, so the count starts afresh
        // before the script is let go.
        hosts->release->clearRequests();
        QFile go(folder + QStringLiteral("/go"));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        QTRY_VERIFY_WITH_TIMEOUT(!model.isDownloadTaskRunning(), 120000);
        QCOMPARE(releaseRequests(), 0);
        QVERIFY(!messages(model).contains(QStringLiteral("Checking for a newer download component...")));
        // Nothing was installed, so another try would meet the same failure and none is offered.
        QVERIFY(!model.isRetryOffered());
    }
};

VEXLO_TEST_MAIN(MainWindowBreakageTest)
#include "tst_main_window_breakage.moc"
