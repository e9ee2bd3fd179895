// Runs of the bulk queue with the real installer, yt-dlp and ffmpeg:
// components from loopback hosts, media from a loopback server.
#include "bulk/bulk_download_table_model.h"
#include "bulk/bulk_download_view_model.h"
#include "bulk/bulk_title_probes.h"
#include "engine/ytdlp_error.h"
#include "platform/settings_keys.h"
#include "bulk_test_support.h"
#include "support/option_edits.h"
#include "support/recording_prompts.h"
#include "platform/process_launcher.h"
#include "storage/debug_logger.h"
#include "support/component_hosts.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"

#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <csignal>
#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

QStringList statusesOf(const QList<BulkDownloadItem> &items)
{
    QStringList statuses;
    for (const BulkDownloadItem &item : items)
        statuses << BulkDownloadItem::statusText(item.status);
    return statuses;
}

QList<double> progressOf(const QList<BulkDownloadItem> &items)
{
    QList<double> values;
    for (const BulkDownloadItem &item : items)
        values << item.progress;
    return values;
}

bool groupIsGone(pid_t group)
{
    return ::kill(-group, 0) == -1 && errno == ESRCH;
}

} // namespace

class BulkDownloadsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LoopbackComponentHosts> hosts;
    std::unique_ptr<MediaServer> media;

    struct Fixture
    {
        explicit Fixture(const QString &folderName)
            : model(std::make_unique<BulkDownloadViewModel>()),
              prompts(std::make_shared<RecordingPrompts>()),
              folder(Sandbox::current().makeFolder(folderName))
        {
            model->setUserPrompts(prompts);
            model->setIntakeRules(loopbackIntakeRules());
            test::setOption(model, &DownloadOptions::outputPath, folder);
            QTRY_VERIFY(model->isQueueLoaded());
        }
        std::unique_ptr<BulkDownloadViewModel> model;
        std::shared_ptr<RecordingPrompts> prompts;
        QString folder;

        void add(const QStringList &links)
        {
            model->setUrlsText(links.join(QLatin1Char('\n')));
            model->addURLs();
        }
    };

private slots:
    void initTestCase()
    {
        hosts = std::make_unique<LoopbackComponentHosts>();
        hosts->publishRelease(debianYtDlpVersion(), ytDlpProgram());
        hosts->writeSettings();
        media = std::make_unique<MediaServer>();
        media->serveFile(QStringLiteral("/one.mp4"), media::progressiveMp4());
        media->serveFile(QStringLiteral("/two.mp4"), media::progressiveMp4());
        for (const char *name : {"/titled/first.mp4", "/titled/second.mp4", "/titled/third.mp4",
                                 "/kept/song.mp4", "/kept/tune.mp4"})
            media->serveFile(QLatin1String(name), media::progressiveMp4());
        for (int i = 0; i < 5; ++i)
            media->serveFile(QStringLiteral("/slow/%1.mp4").arg(i), media::progressiveMp4(), 4000);
        removeStoredQueue();
    }

    void init() { removeStoredQueue(); }

    void startAllRecordsEachOutcome()
    {
        Fixture f(QStringLiteral("start-all"));
        f.add({media->url(QStringLiteral("/one.mp4")), media->url(QStringLiteral("/missing.mp4")),
               media->url(QStringLiteral("/two.mp4"))});
        QSignalSpy ended(f.model.get(), &BulkDownloadViewModel::runEnded);
        QCoro::waitFor(f.model->startAllDownloads());

        QCOMPARE(statusesOf(f.model->downloadItems()), (QStringList{"Completed", "Failed", "Completed"}));
        QCOMPARE(progressOf(f.model->downloadItems()), (QList<double>{100, 0, 100}));
        QVERIFY(!f.model->isDownloading());
        QVERIFY(f.prompts->alerts.isEmpty());
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().at(0).toInt(), 2);
        QCOMPARE(ended.first().at(1).toInt(), 1);
        QCOMPARE(QDir(f.folder).entryList(QDir::Files),
                 (QStringList{QStringLiteral("one.mp3"), QStringLiteral("two.mp3")}));
        // The failed row says why, in the failure table's words.
        QCOMPARE(f.model->downloadItems().at(1).detail, description(YtdlpError::downloadFailed));

        // The stored queue says so to a model made afresh.
        const QList<BulkDownloadItem> before = f.model->downloadItems();
        f.model.reset();
        BulkQueueStore::flushAll();
        BulkDownloadViewModel again;
        QTRY_VERIFY(again.isQueueLoaded());
        QCOMPARE(again.downloadItems(), before);
    }

    // The site limits requests: the run pauses for the stored pause length
    // with its line; a quit then loses nothing, and the next run, with the
    // limit gone, ends with every entry Completed.
    void quitDuringTheRateLimitPauseLosesNothing()
    {
        settings::set(setting_keys::queueRateLimitPauseMinutes, 60.0);
        const QStringList links{media->url(QStringLiteral("/one.mp4")), media->url(QStringLiteral("/two.mp4")),
                                media->url(QStringLiteral("/three.mp4"))};
        media->serveFile(QStringLiteral("/three.mp4"), media::progressiveMp4());
        QList<BulkDownloadItem> stored;
        {
            Fixture f(QStringLiteral("quit-in-pause"));
            // Title probes would spend the server's request budget first.
            f.model->titleProbes()->setEnabled(false);
            f.add(links);
            media->limitRequests(2, 1000);
            f.model->startAllDownloads();
            QTRY_VERIFY_WITH_TIMEOUT(f.model->isPaused(), 120000);
            QVERIFY2(f.model->pauseMessage().startsWith(QStringLiteral("Paused until ")),
                     qPrintable(f.model->pauseMessage()));
            QCOMPARE(statusesOf(f.model->downloadItems()), (QStringList{"Completed", "Pending", "Pending"}));
            stored = f.model->downloadItems();
            // The quit: the window's model goes while the run waits.
        }
        BulkQueueStore::flushAll();
        media->limitRequests(-1, 0);
        settings::set(setting_keys::queueRateLimitPauseMinutes, 0.01);

        Fixture again(QStringLiteral("after-quit"));
        QCOMPARE(again.model->downloadItems(), stored);
        QCoro::waitFor(again.model->startAllDownloads());
        QCOMPARE(statusesOf(again.model->downloadItems()), (QStringList{"Completed", "Completed", "Completed"}));
        settings::remove(setting_keys::queueRateLimitPauseMinutes.name);
    }

    void startSelectedRunsOnlyTheUnfinishedSelected()
    {
        Fixture f(QStringLiteral("start-selected"));
        f.add({media->url(QStringLiteral("/one.mp4")), media->url(QStringLiteral("/two.mp4"))});
        QCoro::waitFor(f.model->startSelectedDownloads());  // nothing selected: nothing runs
        f.model->setSelection({f.model->downloadItems().at(1).id});
        QCoro::waitFor(f.model->startSelectedDownloads());
        QCOMPARE(statusesOf(f.model->downloadItems()), (QStringList{"Pending", "Completed"}));
        QVERIFY(f.model->selection().isEmpty());
        QCOMPARE(QDir(f.folder).entryList(QDir::Files), QStringList{QStringLiteral("two.mp3")});
    }

    void stopAllDuringTheSecondOfFive()
    {
        Fixture f(QStringLiteral("stop-all"));
        // Only the run starts children.
        f.model->titleProbes()->setEnabled(false);
        QSignalSpy ended(f.model.get(), &BulkDownloadViewModel::runEnded);
        QStringList links;
        for (int i = 0; i < 5; ++i)
            links << media->url(QStringLiteral("/slow/%1.mp4").arg(i));
        links[0] = media->url(QStringLiteral("/one.mp4"));
        f.add(links);
        f.model->startAllDownloads();
        QTRY_VERIFY_WITH_TIMEOUT(f.model->downloadItems().at(1).status == DownloadStatus::downloading
                                     && !ProcessLauncher::recordedGroups(ChildTool::YtDlp).isEmpty(),
                                 120000);
        const QList<pid_t> groups = ProcessLauncher::recordedGroups(ChildTool::YtDlp);
        const int started = ProcessLauncher::startedCount();

        f.model->stopAllDownloads();
        QVERIFY(!f.model->isDownloading());
        QVERIFY(f.model->isRunInProgress());
        // The stopped run must end before another can start.
        QVERIFY(!f.model->canStartAll());
        QCOMPARE(statusesOf(f.model->downloadItems()),
                 (QStringList{"Completed", "Cancelled", "Cancelled", "Cancelled", "Cancelled"}));
        for (pid_t group : groups)
            QTRY_VERIFY_WITH_TIMEOUT(groupIsGone(group), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.model->isRunInProgress(), 30000);
        QCOMPARE(ProcessLauncher::startedCount(), started);
        QCOMPARE(statusesOf(f.model->downloadItems()),
                 (QStringList{"Completed", "Cancelled", "Cancelled", "Cancelled", "Cancelled"}));
        QCOMPARE(progressOf(f.model->downloadItems()), (QList<double>{100, 0, 0, 0, 0}));
        QVERIFY(f.model->canStartAll());
        // The stopped entry is no failure.
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().at(0).toInt(), 1);
        QCOMPARE(ended.first().at(1).toInt(), 0);
        QCOMPARE(f.model->downloadItems().at(1).detail, QString());
        QCOMPARE(storedQueue(), f.model->downloadItems());
    }

    void stopSelectedOfAnotherEntryLetsTheRunningOneGoOn()
    {
        Fixture f(QStringLiteral("stop-selected"));
        f.add({media->url(QStringLiteral("/slow/0.mp4")), media->url(QStringLiteral("/one.mp4")),
               media->url(QStringLiteral("/two.mp4"))});
        f.model->startAllDownloads();
        QTRY_VERIFY_WITH_TIMEOUT(f.model->downloadItems().at(0).status == DownloadStatus::downloading,
                                 120000);
        f.model->setSelection({f.model->downloadItems().at(1).id});
        f.model->stopSelectedDownloads();
        // A link added during the run waits for the next one.
        f.add({media->url(QStringLiteral("/slow/1.mp4"))});
        QTRY_VERIFY_WITH_TIMEOUT(!f.model->isRunInProgress(), 120000);
        // The run passed over the entry cancelled after it began.
        QCOMPARE(statusesOf(f.model->downloadItems()),
                 (QStringList{"Completed", "Cancelled", "Completed", "Pending"}));
    }

    // New entries get their titles from probes, two at a time, and keep
    // them in the stored queue.
    void newEntriesGetTitles()
    {
        Fixture f(QStringLiteral("titles"));
        f.add({media->url(QStringLiteral("/titled/first.mp4")),
               media->url(QStringLiteral("/titled/second.mp4")),
               media->url(QStringLiteral("/titled/third.mp4"))});
        BulkTitleProbes *probes = f.model->titleProbes();
        QCOMPARE(probes->runningCount(), 2);
        QCOMPARE(probes->waitingCount(), 1);
        const auto titles = [&f] {
            QStringList all;
            for (const BulkDownloadItem &item : f.model->downloadItems())
                all << item.title;
            return all;
        };
        const QStringList expected{"first", "second", "third"};
        QTRY_COMPARE_WITH_TIMEOUT(titles(), expected, 60000);
        QCOMPARE(f.model->tableModel()->index(2, BulkDownloadTableModel::titleColumn).data(),
                 QVariant(QStringLiteral("third")));
        QTRY_COMPARE_WITH_TIMEOUT(storedQueue(), f.model->downloadItems(), 5000);
    }

    // With the switch on, an entry whose link was saved before ends
    // Completed with the line that says so, and nothing is written.
    void archiveSkipsASecondDownload_data()
    {
        QTest::addColumn<bool>("oneProcessPerEntry");
        // The archive stays between rows: an item of each row's own.
        QTest::addColumn<QString>("name");
        QTest::newRow("one yt-dlp for the run") << false << "song";
        QTest::newRow("one yt-dlp per entry") << true << "tune";
    }

    void archiveSkipsASecondDownload()
    {
        QFETCH(bool, oneProcessPerEntry);
        settings::set(setting_keys::bulkOneProcessPerEntry, oneProcessPerEntry);
        const auto shared = qScopeGuard([] { settings::remove(setting_keys::bulkOneProcessPerEntry.name); });
        Fixture f(QStringLiteral("archive"));
        test::setOption(f.model->downloadOptions(), &DownloadOptions::skipAlreadyDownloaded, true);
        QFETCH(QString, name);
        const QString link = media->url(QStringLiteral("/kept/%1.mp4").arg(name));
        f.add({link});
        QCoro::waitFor(f.model->startAllDownloads());
        QCOMPARE(statusesOf(f.model->downloadItems()), QStringList{"Completed"});
        QVERIFY(QFile::remove(f.folder + u'/' + name + QStringLiteral(".mp3")));

        f.model->clearQueue();
        f.add({link});
        QCoro::waitFor(f.model->startAllDownloads());
        QCOMPARE(statusesOf(f.model->downloadItems()), QStringList{"Completed"});
        const BulkDownloadItem &entry = f.model->downloadItems().first();
        QCOMPARE(entry.detail, QStringLiteral("Already downloaded: ") + name);
        QCOMPARE(f.model->tableModel()->index(0, BulkDownloadTableModel::detailColumn).data(),
                 QVariant(QStringLiteral("Already downloaded: ") + name));
        QVERIFY(QDir(f.folder).entryList(QDir::Files).isEmpty());
    }

    // With two at once, entries of two servers download side by side;
    // those of one server still wait for each other.
    void entriesOfTwoServersDownloadAtOnce()
    {
        MediaServer other;
        other.serveFile(QStringLiteral("/slow/4.mp4"), media::progressiveMp4(), 4000);
        Fixture f(QStringLiteral("two-servers"));
        f.model->titleProbes()->setEnabled(false);
        f.model->setParallelEntries(2);
        const auto kept = qScopeGuard([] { settings::remove(setting_keys::bulkParallelEntries.name); });
        f.add({media->url(QStringLiteral("/slow/3.mp4")), media->url(QStringLiteral("/one.mp4")),
               other.url(QStringLiteral("/slow/4.mp4"))});
        QSignalSpy ended(f.model.get(), &BulkDownloadViewModel::runEnded);
        f.model->startAllDownloads();
        QTRY_VERIFY_WITH_TIMEOUT(f.model->tableModel()->count(DownloadStatus::downloading) == 2, 120000);
        QCOMPARE(statusesOf(f.model->downloadItems()), (QStringList{"Downloading", "Pending", "Downloading"}));
        QTRY_VERIFY_WITH_TIMEOUT(!f.model->isRunInProgress(), 120000);
        QCOMPARE(statusesOf(f.model->downloadItems()), (QStringList{"Completed", "Completed", "Completed"}));
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().at(0).toInt(), 3);
        QCOMPARE(QDir(f.folder).entryList(QDir::Files),
                 (QStringList{QStringLiteral("3.mp3"), QStringLiteral("4.mp3"), QStringLiteral("one.mp3")}));
    }

    void closingTheWindowDuringARunLeavesNoProcess()
    {
        Fixture f(QStringLiteral("closed"));
        f.add({media->url(QStringLiteral("/slow/2.mp4"))});
        f.model->startAllDownloads();
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessLauncher::recordedGroups(ChildTool::YtDlp).isEmpty(), 120000);
        const QList<pid_t> groups = ProcessLauncher::recordedGroups(ChildTool::YtDlp);
        f.model.reset();
        for (pid_t group : groups)
            QTRY_VERIFY_WITH_TIMEOUT(groupIsGone(group), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(ProcessLauncher::recordedGroups(ChildTool::YtDlp).isEmpty(), 10000);
    }
};

VEXLO_TEST_MAIN(BulkDownloadsTest)
#include "tst_bulk_downloads.moc"
