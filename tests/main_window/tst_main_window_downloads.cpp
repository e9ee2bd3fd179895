// The main window's model with the real installer, engine and programs:
// components from loopback hosts, media from a loopback server.
#include "engine/download_failure.h"
#include "engine/youtube_record.h"
#include "engine/ytdlp_error.h"
#include "main_window/main_window_view_model.h"
#include "main_window/format_table_model.h"
#include "main_window/media_details_model.h"
#include "main_window/playlist_entries_model.h"
#include "platform/settings.h"
#include "support/option_edits.h"
#include "support/recording_prompts.h"
#include "storage/debug_logger.h"
#include "support/component_hosts.h"
#include "support/media_fixtures.h"
#include "support/media_pages.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <memory>
#include <unistd.h>

using namespace vexlo;
using namespace vexlo::test;

// The first method starts the loopback servers, fills them with clips and a feed, and lets one
// pass install the components. Each test then takes a new model in a Fixture, sets a link and an
// output folder, runs the download, and compares log, alerts and files. The tools folder, the
// settings, the download archive and the request counts are shared, so a test that changes one of
// them for its own purpose restores it, uses a link of its own, or compares with the value before.
class MainWindowDownloadsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LoopbackComponentHosts> hosts;
    std::unique_ptr<MediaServer> media;

    // A model with prompts that record instead of showing dialogs. The prompts are shared with the
    // model, so a test can read the alerts once the run is over.
    struct Fixture
    {
        Fixture() : prompts(std::make_shared<RecordingPrompts>()) { model.setUserPrompts(prompts); }
        MainWindowViewModel model;
        std::shared_ptr<RecordingPrompts> prompts;

        // Returns when the task has ended, not just the download. After 120 seconds it records a
        // failure and returns to the test.
        void runToEnd()
        {
            model.startDownload();
            QTRY_VERIFY_WITH_TIMEOUT(!model.isDownloadTaskRunning(), 120000);
        }
        QStringList messages() const
        {
            QStringList plain;
            // The first 11 characters are the prefix of a log line; the comparisons are with the
            // text after it.
            for (const QString &line : model.logMessages())
                plain << line.mid(11);
            return plain;
        }
    };

    // The line that closes the log of a failed run. The stop test uses it the other way round, to
    // show that a stop is not treated as a failure.
    static QString logPathLine()
    {
        return QStringLiteral("Debug log saved at: ") + DebugLogger::shared().logFileURL();
    }

private slots:
    void initTestCase()
    {
        hosts = std::make_unique<LoopbackComponentHosts>();
        // The release on offer is the same version as the program it delivers, so later passes
        // find nothing newer.
        hosts->publishRelease(debianYtDlpVersion(), ytDlpProgram());
        hosts->writeSettings();
        media = std::make_unique<MediaServer>();
        media->serveFile(QStringLiteral("/clip.mp4"), media::progressiveMp4());
        // The same clip under a slower link, which gives the stop test time to act while the
        // download is running.
        media->serveFile(QStringLiteral("/slow/clip.mp4"), media::progressiveMp4(), 4000);
        // A link of its own for the archive test, whose expected lines and files carry the name
        // "song".
        media->serveFile(QStringLiteral("/kept/song.mp4"), media::progressiveMp4());
        const QString pagesFolder = Sandbox::current().makeFolder(QStringLiteral("pages"));
        QList<pages::FeedItem> items;
        for (const char *title : {"Episode One", "Episode Two", "Episode Three"}) {
            // The number is taken before the item is appended, so the first episode is
            // /episodes/1.mp4 and the third /episodes/3.mp4.
            const QString path = QStringLiteral("/episodes/%1.mp4").arg(items.size() + 1);
            media->serveFile(path, media::progressiveMp4());
            items.append({QLatin1String(title), media->url(path)});
        }
        media->serveFile(QStringLiteral("/feed.rss"),
                         pages::writeFeed(pagesFolder, QStringLiteral("feed.rss"),
                                          QStringLiteral("Three Episodes"), items));

        // One pass installs the components, so each test starts from a
        // ready tools folder.
        MainWindowViewModel model;
        bool finished = false;
        model.checkComponents().then([&finished] { finished = true; });
        QTRY_VERIFY_WITH_TIMEOUT(finished, 120000);
        // A pass that reported next to nothing would leave the later tests without tools, so it is
        // caught here with its log.
        QVERIFY2(model.logMessages().size() > 3, qPrintable(model.logMessages().join('\n')));
    }

    void audioDownloadSucceeds()
    {
        Fixture f;
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("audio"));
        // The two leading spaces stand for a carelessly pasted link; the download must work all
        // the same.
        f.model.setUrlText(QStringLiteral("  ") + media->url(QStringLiteral("/clip.mp4")));
        test::setOption(f.model, &DownloadOptions::outputPath, folder);
        f.runToEnd();
        const QStringList log = f.messages();
        QCOMPARE(log.first(), QStringLiteral("Preparing your download..."));
        QCOMPARE(log.at(1), QStringLiteral("Checking required components..."));
        QCOMPARE(log.last(), QStringLiteral("Download completed successfully."));
        QVERIFY(log.contains(QStringLiteral("Download component is ready.")));
        QCOMPARE(f.model.downloadProgress(), 100.0);
        QVERIFY(!f.model.isDownloading());
        QVERIFY(f.prompts->alerts.isEmpty());
        // The exact list also shows that no partial or intermediate file stays beside the MP3 made
        // from the MP4.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("clip.mp3")});
    }

    void failures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");

        const QString folder = Sandbox::current().makeFolder(QStringLiteral("failures"));
        // An ordinary file, used below as the output folder that cannot be one.
        QFile file(folder + QStringLiteral("/a-file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString readOnly = Sandbox::current().makeFolder(QStringLiteral("read-only"));
        // Read and execute let the folder be listed and entered; without the write permission
        // nothing can be saved in it.
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);

        // yt-dlp says it is no URL; the failure table turns that into words.
        QTest::newRow("not a link")
            << QStringLiteral("just some words") << folder
            << classifyDownloadFailure(QStringLiteral("ERROR: 'x' is not a valid URL")).userText();
        QTest::newRow("nothing at the link")
            << media->url(QStringLiteral("/missing.mp4")) << folder
            << makeError(YtdlpError::downloadFailed).description();
        QTest::newRow("output folder is a file")
            << media->url(QStringLiteral("/clip.mp4")) << folder + QStringLiteral("/a-file")
            << makeError(YtdlpError::outputFolderUnavailable).description();
        // Root may write whatever the permission bits say, so for root this row would not fail and
        // is left out.
        if (geteuid() != 0) {
            QTest::newRow("read-only output folder")
                << media->url(QStringLiteral("/clip.mp4")) << readOnly
                << makeError(YtdlpError::outputFolderNotWritable).description();
        }
    }

    void failures()
    {
        QFETCH(QString, url);
        QFETCH(QString, output);
        QFETCH(QString, error);

        Fixture f;
        f.model.setUrlText(url);
        test::setOption(f.model, &DownloadOptions::outputPath, output);
        // Listed before the run and compared after it, so a failed download must leave no trace.
        // The folder of the first two rows already holds "a-file", so expecting an empty list
        // would be wrong.
        const QStringList folderBefore = QDir(output).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        f.runToEnd();

        const QStringList log = f.messages();
        // A failed run ends with two fixed lines: the failure, then the place of the debug log.
        QCOMPARE(log.at(log.size() - 2), QStringLiteral("Download failed. ") + error);
        QCOMPARE(log.last(), logPathLine());
        QVERIFY(!f.model.isDownloading());
        QCOMPARE(f.prompts->alerts.size(), 1);
        QCOMPARE(f.prompts->alerts.at(0).first, QStringLiteral("Download Failed"));
        QCOMPARE(f.prompts->alerts.at(0).second, error);
        // These links are not YouTube's, so the alert has no extra buttons.
        QVERIFY(f.prompts->alertActions.isEmpty());
        QCOMPARE(QDir(output).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), folderBefore);

        // The log file is written apart from the call that logs, so reading without this wait
        // could miss the last lines.
        DebugLogger::shared().waitUntilWritten();
        QFile debugLog(DebugLogger::shared().logFilePath());
        QVERIFY(debugLog.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(debugLog.readAll())
                    .contains(QStringLiteral("[Download] Download failed in main window: ") + error));

        // The window stays usable: the next download may start.
        f.model.setUrlText(media->url(QStringLiteral("/clip.mp4")));
        test::setOption(f.model, &DownloadOptions::outputPath, Sandbox::current().makeFolder(QStringLiteral("after-failure")));
        // The same model runs again, so state left over from the failure would show here.
        f.runToEnd();
        QCOMPARE(f.messages().last(), QStringLiteral("Download completed successfully."));
    }

    // A YouTube link's failure (here through a proxy that refuses on
    // loopback) offers the readiness check and the report, with the link,
    // the window's options and the failure; and is kept for the check.
    void youtubeFailureOffersReadinessAndReport()
    {
        Fixture f;
        const QString link = QStringLiteral("https://www.youtube.com/watch?v=BaW_jenozKc");
        f.model.setUrlText(link);
        setOption(f.model, &DownloadOptions::outputPath, Sandbox::current().makeFolder(QStringLiteral("youtube")));
        setOption(f.model, &DownloadOptions::useProxy, true);
        setOption(f.model, &DownloadOptions::proxyURL, QStringLiteral("http://127.0.0.1:9"));
        f.runToEnd();
        QCOMPARE(f.prompts->alerts.size(), 1);
        QCOMPARE(f.prompts->alerts.at(0).first, QStringLiteral("Download Failed"));
        // The order matters to the rest of the test: the first action opens the readiness check,
        // the second is for the report.
        QCOMPARE(f.prompts->alertActions.size(), 2);
        QCOMPARE(f.prompts->alertActions.at(0).label, QStringLiteral("YouTube Readiness"));
        QCOMPARE(f.prompts->alertActions.at(1).label, QStringLiteral("Copy Report"));

        // Both actions send the same signal. Its arguments are read by position: 0 is the link, 1
        // the options, 2 the failure's sentence, and 4 tells the report from the check.
        QSignalSpy asked(&f.model, &MainWindowViewModel::youtubeReadinessRequested);
        // Calls what the alert's button would call; the recorded prompts show no button to click.
        f.prompts->alertActions.at(1).onChosen();
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.at(0).at(0).toString(), link);
        QCOMPARE(asked.at(0).at(1).value<DownloadOptions>().proxyURL, QStringLiteral("http://127.0.0.1:9"));
        QVERIFY(!asked.at(0).at(2).toString().isEmpty());
        QCOMPARE(asked.at(0).at(4).toBool(), true);
        f.prompts->alertActions.at(0).onChosen();
        QCOMPARE(asked.at(1).at(4).toBool(), false);

        QCOMPARE(youtube_record::lastLink(), link);
        const std::optional<youtube_record::Failure> kept = youtube_record::lastFailure();
        // Checked before the value is read, since a failure that was not kept gives an empty
        // optional.
        QVERIFY(kept);
        QCOMPARE(kept->link, link);
        // The kept sentence must be the one the signal carried, so that a later check speaks of
        // the same failure.
        QCOMPARE(kept->sentence, asked.at(0).at(2).toString());
        // The next windows load the stored connection settings: no proxy.
        settings::remove(QStringLiteral("mainUseProxy"));
        // Removed together with the switch above; both were stored when the options were edited.
        settings::remove(QStringLiteral("mainProxyURL"));
    }

    void stopDuringTheDownloadEndsQuietly()
    {
        Fixture f;
        f.model.setUrlText(media->url(QStringLiteral("/slow/clip.mp4")));
        test::setOption(f.model, &DownloadOptions::outputPath, Sandbox::current().makeFolder(QStringLiteral("stopped")));
        f.model.startDownload();
        // Waits for the first progress line, so that the stop falls in the download and not in the
        // component check before it.
        QTRY_VERIFY_WITH_TIMEOUT(f.messages().contains(QStringLiteral("Downloading... 0%")), 60000);
        f.model.stopDownload();
        // The model stops counting as downloading at once, while the task behind it may still need
        // time to wind down.
        QVERIFY(!f.model.isDownloading());
        QTRY_VERIFY_WITH_TIMEOUT(!f.model.isDownloadTaskRunning(), 60000);
        QCOMPARE(f.messages().last(), QStringLiteral("Download was stopped by the user."));
        QVERIFY(!f.messages().contains(logPathLine()));
        QVERIFY(f.prompts->alerts.isEmpty());
    }

    void stopDuringTheComponentCheckStartsNoDownload()
    {
        Fixture f;
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("never"));
        f.model.setUrlText(media->url(QStringLiteral("/clip.mp4")));
        test::setOption(f.model, &DownloadOptions::outputPath, folder);
        // Other tests fetch this clip too, so the count is compared with its value before the run
        // and not with zero.
        const int requestsBefore = media->requestCount(QStringLiteral("/clip.mp4"));
        // A proved yt-dlp of known version would let the pass answer at
        // once; without its version the pass waits for its release check.
        settings::remove(QStringLiteral("componentVersion.yt-dlp"));
        f.model.startDownload();
        QVERIFY(f.model.isDownloadTaskRunning());
        // Nothing runs the event loop between start and stop, so the stop comes while the
        // component check is still waiting for its answer.
        f.model.stopDownload();
        QTRY_VERIFY_WITH_TIMEOUT(!f.model.isDownloadTaskRunning(), 60000);
        const QStringList log = f.messages();
        const qsizetype stopped = log.indexOf(QStringLiteral("Download was stopped by the user."));
        QVERIFY2(stopped > 0, qPrintable(log.join(QLatin1Char('\n'))));
        // The pass still ends in the log; nothing of a download follows it.
        QCOMPARE(log.last(), QStringLiteral("JavaScript runtime component is ready."));
        // Progress lines hold both words, as in "Downloading... 0%", so two filters in a row find
        // them at any percentage.
        QVERIFY(log.filter(QStringLiteral("Download")).filter(QStringLiteral("%")).isEmpty());
        QVERIFY(f.prompts->alerts.isEmpty());
        QCOMPARE(media->requestCount(QStringLiteral("/clip.mp4")), requestsBefore);
        QVERIFY(QDir(folder).isEmpty());
    }

    // An install still under way when the user stops keeps reporting, its
    // failure included; only the download's own lines would be dropped.
    void installAfterAStopKeepsReachingTheLog()
    {
        // Without the program the pass has to install it, which is the step this test stops in.
        QVERIFY(QFile::remove(FileManagerHelper().ytDlpPath));
        HttpsResponse slowFailure = HttpsResponse::withStatus(503);
        // Each server answers after 1.5 seconds, so primary and backup together keep the install
        // busy for about 3 seconds, long enough for the stop to fall inside it.
        slowFailure.delayMs = 1500;
        hosts->primary->setResponse(QStringLiteral("/yt-dlp"), slowFailure);
        hosts->backup->setResponse(QStringLiteral("/yt-dlp"), slowFailure);
        // Whatever happens here, the next tests find the components ready.
        const auto restore = qScopeGuard([this] {
            hosts->primary->removeResponse(QStringLiteral("/yt-dlp"));
            hosts->backup->removeResponse(QStringLiteral("/yt-dlp"));
            MainWindowViewModel model;
            bool finished = false;
            model.checkComponents().then([&finished] { finished = true; });
            // The wait is made by hand because a failed QTRY macro would just leave the lambda. A
            // warning is enough here, since the test itself is already over.
            if (!QTest::qWaitFor([&finished] { return finished; }, 120000))
                qWarning("the components could not be installed again");
        });

        Fixture f;
        f.model.setUrlText(media->url(QStringLiteral("/clip.mp4")));
        test::setOption(f.model, &DownloadOptions::outputPath, Sandbox::current().makeFolder(QStringLiteral("stopped-install")));
        f.model.startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(f.messages().contains(QStringLiteral("Installing download component...")),
                                 60000);
        f.model.stopDownload();
        QTRY_VERIFY_WITH_TIMEOUT(!f.model.isDownloadTaskRunning(), 60000);

        const QStringList log = f.messages();
        // What comes after the stop line, so that the lines checked below cannot have been logged
        // before the stop.
        const QStringList afterStop =
            log.mid(log.indexOf(QStringLiteral("Download was stopped by the user.")) + 1);
        QVERIFY2(!afterStop.filter(QStringLiteral("Trying backup server")).isEmpty(),
                 qPrintable(log.join(QLatin1Char('\n'))));
        QVERIFY2(!afterStop.filter(QStringLiteral("Could not install download component.")).isEmpty(),
                 qPrintable(log.join(QLatin1Char('\n'))));
        // The pass goes on to its last component although the download component could not be
        // installed.
        QCOMPARE(afterStop.last(), QStringLiteral("JavaScript runtime component is ready."));
        QVERIFY(f.prompts->alerts.isEmpty());
    }

    // The picker's choice is what Download fetches: entries 1 and 3 only.
    void downloadsTheChosenEntries()
    {
        Fixture f;
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("chosen"));
        f.model.setUrlText(media->url(QStringLiteral("/feed.rss")));
        test::setOption(f.model, &DownloadOptions::outputPath, folder);
        MediaDetailsModel *details = f.model.mediaDetails();
        // The entries can be chosen once the details of the link have been read, which starts by
        // itself after the link is set.
        QTRY_COMPARE_WITH_TIMEOUT(details->state(), MediaDetailsModel::State::shown, 60000);
        QCOMPARE(details->entries()->rowCount(), 3);
        // Rows count from 0, so this drops the second episode.
        details->entries()->setChosen(1, false);
        f.runToEnd();
        QCOMPARE(f.messages().last(), QStringLiteral("Download completed successfully."));
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("Episode One.mp3"), QStringLiteral("Episode Three.mp3")}));
        // Each entry is named as it starts; the end says how many files
        // were saved, and where.
        const QStringList log = f.messages();
        // The numbers count the chosen entries, not the feed's: Episode Three is third in the feed
        // but "Entry 2 of 2".
        QVERIFY2(log.contains(QStringLiteral("Entry 1 of 2: Episode One"))
                     && log.contains(QStringLiteral("Entry 2 of 2: Episode Three")),
                 qPrintable(log.join(u'\n')));
        QVERIFY(log.indexOf(QStringLiteral("Entry 1 of 2: Episode One"))
                < log.indexOf(QStringLiteral("Entry 2 of 2: Episode Three")));
        QCOMPARE(f.model.savedCount(), 2);
        // With more than one file saved, this is the folder and not a single file.
        QCOMPARE(f.model.savedFile(), QDir(folder).absolutePath());
        QVERIFY(log.contains(QStringLiteral("Saved 2 files in ") + QDir(folder).absolutePath()));
    }

    // With the switch on, the second download of a link is skipped: the run
    // ends with the line that says so and writes nothing.
    void archiveSkipsTheSecondDownload()
    {
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("archive"));
        // Each call builds a new model, as a newly opened window would, so what the second run
        // knows of the first must come from disk.
        const auto download = [&] {
            Fixture f;
            test::setOption(f.model.downloadOptions(), &DownloadOptions::skipAlreadyDownloaded, true);
            f.model.setUrlText(media->url(QStringLiteral("/kept/song.mp4")));
            test::setOption(f.model, &DownloadOptions::outputPath, folder);
            f.runToEnd();
            // An alert would end the run before its last line.
            QStringList lines = f.messages();
            // Alerts are added after the log lines, so a failed run shows its reason where the
            // test compares the last line.
            for (const auto &alert : f.prompts->alerts)
                lines << QStringLiteral("alert: ") + alert.second;
            return lines;
        };
        QCOMPARE(download().last(), QStringLiteral("Download completed successfully."));
        QVERIFY(QFile::exists(FileManagerHelper().downloadArchivePath));
        // With the saved file gone, the second run can be skipped only because of the archive, not
        // because the file is already there.
        QVERIFY(QFile::remove(folder + QStringLiteral("/song.mp3")));
        const QStringList again = download();
        QCOMPARE(again.last(), QStringLiteral("Already downloaded: song"));
        QVERIFY(!again.contains(QStringLiteral("Download completed successfully.")));
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
    }

    // Streams picked from the details, then the site stops offering one:
    // the download fails saying so, never takes another, and offers to
    // read the link again, which clears the picks.
    void pickedStreamGone()
    {
        const QString site = Sandbox::current().makeFolder(QStringLiteral("changing-site"));
        // The site is copied, because the test edits the manifest and the original folder is a
        // shared fixture.
        for (const QString &name : QDir(media::dubbedDashFolder()).entryList(QDir::Files))
            QVERIFY(QFile::copy(media::dubbedDashFolder() + u'/' + name, site + u'/' + name));
        media->serveFolder(QStringLiteral("/changing"), site);
        Fixture f;
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("picked"));
        test::setOption(f.model, &DownloadOptions::format, QStringLiteral("MP4"));
        test::setOption(f.model, &DownloadOptions::outputPath, folder);
        f.model.setUrlText(media->url(QStringLiteral("/changing/manifest.mpd")));
        MediaDetailsModel *details = f.model.mediaDetails();
        QTRY_COMPARE_WITH_TIMEOUT(details->state(), MediaDetailsModel::State::shown, 60000);
        // The same id as the adaptation set that is cut from the manifest below, so the picked
        // stream is the one that disappears.
        details->pickAudioTrack(QStringLiteral("3"));

        // The Spanish adaptation set is gone from the manifest.
        const QString manifest = site + QStringLiteral("/manifest.mpd");
        QString text = QString::fromUtf8(readFile(manifest));
        const qsizetype at = text.indexOf(QStringLiteral("<AdaptationSet id=\"3\""));
        QVERIFY(at > 0);
        // Cuts from the opening tag to the end of the closing one, which is 16 characters long. If
        // the set began at 500 and its closing tag at 900, 900 + 16 - 500 = 416 characters would
        // go.
        text.remove(at, text.indexOf(QStringLiteral("</AdaptationSet>"), at) + 16 - at);
        QFile file(manifest);
        // The new text is shorter, so the file is truncated first; otherwise the end of the old
        // manifest would remain.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();

        // The details were read before the edit, so the pick still names the stream that is gone.
        f.runToEnd();
        QCOMPARE(f.prompts->alerts.size(), 1);
        QCOMPARE(f.prompts->alerts.first().second,
                 QStringLiteral("The site no longer offers the stream you picked. "
                                "Pick the streams again from what the link offers now."));
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
        QVERIFY(f.model.isPickAgainOffered());

        // Reads the link again at once: the state checked below is already loading when the call
        // returns.
        f.model.pickStreamsAgain();
        QVERIFY(!f.model.isPickAgainOffered());
        QCOMPARE(details->state(), MediaDetailsModel::State::loading);
        QTRY_COMPARE_WITH_TIMEOUT(details->state(), MediaDetailsModel::State::shown, 60000);
        // The old pick must not survive the new reading, or the next download would fail in the
        // same way.
        QVERIFY(details->picksFor(f.model.urlText()).isEmpty());
        // The rows come from the edited manifest, so the table offers what is left there.
        QCOMPARE(details->formatTable()->rowCount(), 3);
    }

    void secondStartIsRefusedWhileDownloading()
    {
        Fixture f;
        f.model.setUrlText(media->url(QStringLiteral("/clip.mp4")));
        test::setOption(f.model, &DownloadOptions::outputPath, Sandbox::current().makeFolder(QStringLiteral("twice")));
        f.model.startDownload();
        QVERIFY(f.model.isDownloading());
        // Called while the first run is under way. It must neither start a second run nor disturb
        // the first, so the opening line appears once and the run still ends well.
        f.model.startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(!f.model.isDownloadTaskRunning(), 120000);
        QCOMPARE(f.messages().count(QStringLiteral("Preparing your download...")), 1);
        QCOMPARE(f.messages().last(), QStringLiteral("Download completed successfully."));
    }
};

VEXLO_TEST_MAIN(MainWindowDownloadsTest)
#include "tst_main_window_downloads.moc"
