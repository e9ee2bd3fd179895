// The queue with one yt-dlp for a run of entries: the same outcomes as one
// process per entry, markers no title can forge, a Stop of the running entry
// and a yt-dlp that dies on the way. Real yt-dlp and ffmpeg against media on
// loopback.
#include "bulk/bulk_download_table_model.h"
#include "bulk/bulk_download_view_model.h"
#include "bulk/bulk_title_probes.h"
#include "bulk/bulk_queue_runner.h"
#include "bulk_test_support.h"
#include "engine/batch_output.h"
#include "engine/ytdlp_error.h"
#include "platform/process_launcher.h"
#include "platform/settings_keys.h"
#include "storage/debug_logger.h"
#include "support/option_edits.h"
#include "support/component_hosts.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/recording_prompts.h"
#include "support/test_sandbox.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <csignal>
#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Runs whole queues through the view model and checks each outcome from several sides: the
// entries' statuses, the files in the folder, the stored queue, the log and the number of
// processes started. A fixture gives each queue test its own model and output folder, while the
// media server and the component hosts are shared by the whole suite. Because the queue file and
// the process mode outlive a model, they are put back around each test. Two tests need no queue:
// one feeds lines straight to the marker parser, the other checks the sleep arguments.
QStringList statusesOf(const QList<BulkDownloadItem> &items)
{
    QStringList statuses;
    for (const BulkDownloadItem &item : items)
        statuses << BulkDownloadItem::statusText(item.status);
    return statuses;
}

// The entries that showed progress of their own while they downloaded.
QSet<QUuid> *watchProgress(const BulkDownloadTableModel *table, QObject *context)
{
    // The set lives as long as the context object, which also ends the connection below. The
    // returned pointer must not be used after the context is gone.
    auto *seen = new QSet<QUuid>;
    QObject::connect(context, &QObject::destroyed, [seen] { delete seen; });
    QObject::connect(table, &QAbstractItemModel::dataChanged, context,
                     [table, seen](const QModelIndex &from, const QModelIndex &to) {
                         // One signal can cover several rows, and both ends of the range belong to
                         // it.
                         for (int row = from.row(); row <= to.row(); ++row) {
                             const BulkDownloadItem &item = table->items().at(row);
                             // The status is checked as well, so progress shown only after an
                             // entry has ended does not count. An entry that fails before any data
                             // arrives stays out of the set.
                             if (item.status == DownloadStatus::downloading && item.progress > 0)
                                 seen->insert(item.id);
                         }
                     });
    return seen;
}

} // namespace

class BulkBatchTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LoopbackComponentHosts> hosts;
    std::unique_ptr<MediaServer> media;

    // One model with its prompts and output folder. The constructor returns only after waiting for
    // the stored queue to load, so a test can add links right away.
    struct Fixture
    {
        explicit Fixture(const QString &folderName, bool batch = true)
            : model(std::make_unique<BulkDownloadViewModel>()),
              prompts(std::make_shared<RecordingPrompts>()),
              folder(Sandbox::current().makeFolder(folderName))
        {
            // The setting is the reverse of the argument: batch = true stores false. It is global
            // and not part of the model, which is why cleanup() resets it.
            settings::set(setting_keys::bulkOneProcessPerEntry, !batch);
            // Only the run's own children are counted here.
            model->titleProbes()->setEnabled(false);
            model->setUserPrompts(prompts);
            model->setIntakeRules(loopbackIntakeRules());
            test::setOption(model, &DownloadOptions::outputPath, folder);
            QTRY_VERIFY(model->isQueueLoaded());
        }
        std::unique_ptr<BulkDownloadViewModel> model;
        std::shared_ptr<RecordingPrompts> prompts;
        QString folder;

        // Goes the way of typed text, one link to a line. Each entry gets the options that are set
        // at this moment, so a test that changes an option does so before the add() it is meant
        // for.
        void add(const QStringList &links)
        {
            model->setUrlsText(links.join(QLatin1Char('\n')));
            model->addURLs();
        }
    };

    QString url(const QString &path) const { return media->url(path); }

private slots:
    void initTestCase()
    {
        hosts = std::make_unique<LoopbackComponentHosts>();
        // The release offered on the loopback hosts is the local yt-dlp program, so the install in
        // the first run needs no outside host.
        hosts->publishRelease(debianYtDlpVersion(), ytDlpProgram());
        hosts->writeSettings();
        media = std::make_unique<MediaServer>();
        media->serveFile(QStringLiteral("/one.mp4"), media::progressiveMp4());
        media->serveFile(QStringLiteral("/two.mp4"), media::progressiveMp4());
        // A title that holds marker words and an error line's start.
        media->serveFile(QStringLiteral("/ERROR: x vexlo-0 end begin.mp4"), media::progressiveMp4());
        for (int i = 0; i < 3; ++i)
            media->serveFile(QStringLiteral("/slow/%1.mp4").arg(i), media::progressiveMp4(), 4000);
        media->serveFolder(QStringLiteral("/dash"), media::dashFolder());
        // Must come before the fixture below, whose model loads whatever the queue file holds.
        removeStoredQueue();
        // The first run installs the components, so later runs start yt-dlp only.
        Fixture f(QStringLiteral("components"));
        f.add({url(QStringLiteral("/one.mp4"))});
        QCoro::waitFor(f.model->startAllDownloads());
        QCOMPARE(statusesOf(f.model->downloadItems()), QStringList{"Completed"});
        f.model->clearQueue();
    }

    // A queue left in the file by one test would be loaded by the next test's model and shift its
    // entry indexes.
    void init() { removeStoredQueue(); }
    // QtTest calls this after a failed test too, so a test that used one process per entry does
    // not pass that mode on.
    void cleanup() { settings::set(setting_keys::bulkOneProcessPerEntry, false); }

    void bothModesGiveTheSameOutcomes_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::addColumn<int>("processes");
        // Three entries are run in both rows: together they take one process, one by one they take
        // three.
        QTest::newRow("one yt-dlp for the run") << true << 1;
        QTest::newRow("one yt-dlp per entry") << false << 3;
    }

    // A failing entry in the middle: the entries after it still run, and
    // its error is what yt-dlp printed for it.
    void bothModesGiveTheSameOutcomes()
    {
        QFETCH(bool, batch);
        QFETCH(int, processes);
        Fixture f(batch ? QStringLiteral("batch") : QStringLiteral("each"), batch);
        const QString missing = url(QStringLiteral("/missing.mp4"));
        f.add({url(QStringLiteral("/one.mp4")), missing, url(QStringLiteral("/two.mp4"))});
        // The count runs on over the whole suite, so only the difference from here belongs to this
        // run.
        const int started = ProcessLauncher::startedCount();
        // The log is written behind the caller's back. Without this wait, late lines of an earlier
        // run could land after logStart and be counted as this run's.
        DebugLogger::shared().waitUntilWritten();
        const qsizetype logStart = readFile(DebugLogger::shared().logFilePath()).size();
        QSignalSpy ended(f.model.get(), &BulkDownloadViewModel::runEnded);
        // Declared after the fixture and so destroyed before it; the progress set goes with it at
        // the end of the test.
        QObject watching;
        const QSet<QUuid> *progressed = watchProgress(f.model->tableModel(), &watching);
        QCoro::waitFor(f.model->startAllDownloads());

        QCOMPARE(statusesOf(f.model->downloadItems()), (QStringList{"Completed", "Failed", "Completed"}));
        // Both modes say the same about the failure: yt-dlp's error for it.
        QCOMPARE(f.model->downloadItems().at(1).detail, description(YtdlpError::downloadFailed));
        QCOMPARE(ended.size(), 1);
        // The signal carries the completed entries first and the failed ones second: 2 and 1 here.
        QCOMPARE(ended.first().at(0).toInt(), 2);
        QCOMPARE(ended.first().at(1).toInt(), 1);
        // The missing link must leave nothing behind, not even a partial file.
        QCOMPARE(QDir(f.folder).entryList(QDir::Files),
                 (QStringList{QStringLiteral("one.mp3"), QStringLiteral("two.mp3")}));
        QCOMPARE(ProcessLauncher::startedCount() - started, processes);
        // Compares the entries whole, not just their statuses, after storedQueue() has flushed the
        // pending writes.
        QCOMPARE(storedQueue(), f.model->downloadItems());

        // Every line of yt-dlp's is in the log once (and again only in a
        // failure's last output).
        DebugLogger::shared().waitUntilWritten();
        const QStringList runLog = QString::fromUtf8(readFile(DebugLogger::shared().logFilePath()).mid(logStart)).split(u'\n');
        for (const QString &link : {url(QStringLiteral("/one.mp4")), missing}) {
            const QString line = QStringLiteral("[generic] Extracting URL: ") + link;
            int copies = 0;
            // A logged line may have text in front of yt-dlp's own, so only its end is compared.
            // Each match adds 1, and a second copy would make the sum 2.
            for (const QString &logged : runLog)
                copies += logged.endsWith(line) && !logged.contains(QLatin1String("Last output: "));
            QCOMPARE(copies, 1);
        }
        // Each entry has its own progress.
        for (const BulkDownloadItem &item : f.model->downloadItems())
            QCOMPARE(progressed->contains(item.id), item.status == DownloadStatus::completed);
    }

    // The user's earlier file, of the name the later conversion would take
    // as its intermediate, stays byte for byte.
    void laterFormatKeepsEarlierFile_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("files");
        const QString progressive = QStringLiteral("/one.mp4");
        const QString dash = QStringLiteral("/dash/manifest.mpd");
        QTest::newRow("MP4 then MP3") << progressive << "MP4" << "MP3" << QStringList{"one.mp3", "one.mp4"};
        QTest::newRow("MP4 then M4A") << progressive << "MP4" << "M4A" << QStringList{"one.m4a", "one.mp4"};
        // The expected names are in the order entryList() sorts them, by name, and not in the
        // order the files were made.
        QTest::newRow("M4A then MP3") << dash << "M4A" << "MP3" << QStringList{"manifest.m4a", "manifest.mp3"};
        QTest::newRow("MP3 then MP4") << dash << "MP3" << "MP4" << QStringList{"manifest.mp3", "manifest.mp4"};
    }

    void laterFormatKeepsEarlierFile()
    {
        QFETCH(QString, source);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, files);
        // The row's tag is part of the folder name, so the four cases do not find each other's
        // files.
        Fixture f(QStringLiteral("later-") + QTest::currentDataTag());
        test::setOption(f.model, &DownloadOptions::format, first);
        f.add({url(source)});
        QCoro::waitFor(f.model->startAllDownloads());
        QCOMPARE(statusesOf(f.model->downloadItems()), QStringList{"Completed"});
        // The name comes from the link's last part and the first format: /dash/manifest.mpd with
        // M4A gives manifest.m4a in the fixture's folder.
        const QString earlier = f.folder + u'/' + QFileInfo(source).completeBaseName() + u'.' + first.toLower();
        const QByteArray before = readFile(earlier);
        // Guards the comparison further down, which two empty reads would also pass.
        QVERIFY(!before.isEmpty());

        // Leaves only the second format's entry in the queue, so first() below means that one.
        f.model->clearQueue();
        test::setOption(f.model, &DownloadOptions::format, second);
        f.add({url(source)});
        QCoro::waitFor(f.model->startAllDownloads());
        QCOMPARE(statusesOf(f.model->downloadItems()), QStringList{"Completed"});
        QCOMPARE(f.model->downloadItems().first().detail, QString());
        QCOMPARE(readFile(earlier), before);
        // Hidden files and folders are listed as well, so an intermediate left over from the
        // conversion fails the test.
        QCOMPARE(QDir(f.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), files);
    }

    // A playlist's entry whose link yt-dlp smuggled data into: the queue
    // shows and stores the plain link, and yt-dlp gets its own form.
    void playlistEntryShowsItsPlainLink()
    {
        Fixture f(QStringLiteral("smuggled"));
        const QString link = url(QStringLiteral("/one.mp4"));
        const QString smuggled = link + QStringLiteral("#__youtubedl_smuggle=%7B%22force_videoid%22%3A+%22item-1%22%7D");
        PlaylistEntry entry;
        entry.title = QStringLiteral("Episode One");
        entry.url = link;
        // The entry carries both forms: url is what the user sees, ytDlpURL is what goes on the
        // command line.
        entry.ytDlpURL = smuggled;
        f.model->addEntries({entry});
        QCOMPARE(f.model->downloadItems().first().url, link);
        const BulkDownloadTableModel *table = f.model->tableModel();
        // Tooltips are checked along with the cell text, since a column may show the link in
        // either.
        for (int column = 0; column < table->columnCount(); ++column) {
            for (const int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)})
                QVERIFY(!table->index(0, column).data(role).toString().contains(u"smuggle"));
        }
        BulkQueueStore::flushAll();
        // Read as plain JSON here and not through the codec, to see what the file itself has under
        // "url". The codec is used just below for the other form.
        const QJsonArray stored = QJsonDocument::fromJson(readFile(BulkQueueStore::defaultFilePath())).array();
        QCOMPARE(stored.first().toObject().value(QStringLiteral("url")).toString(), link);
        QCOMPARE(storedQueue().first().ytDlpURL, smuggled);

        DebugLogger::shared().waitUntilWritten();
        const qsizetype logStart = readFile(DebugLogger::shared().logFilePath()).size();
        QCoro::waitFor(f.model->startAllDownloads());
        QCOMPARE(statusesOf(f.model->downloadItems()), QStringList{"Completed"});
        QCOMPARE(QDir(f.folder).entryList(QDir::Files), QStringList{QStringLiteral("one.mp3")});
        const QString runLog = QString::fromUtf8(readFile(DebugLogger::shared().logFilePath()).mid(logStart));
        // The link stands between the "--" that ends the options and the end of the line, so it is
        // the command's only link and reached yt-dlp unchanged.
        QVERIFY(runLog.contains(QStringLiteral(" -- ") + smuggled + u'\n'));
    }

    void entriesWithOtherOptionsStartANewProcess()
    {
        Fixture f(QStringLiteral("options"));
        f.add({url(QStringLiteral("/one.mp4"))});
        // Changed between the two adds: the first entry keeps MP3 and only the second gets M4A, as
        // the file names at the end show. One process cannot serve both, hence the two starts.
        test::setOption(f.model, &DownloadOptions::format, QStringLiteral("M4A"));
        f.add({url(QStringLiteral("/two.mp4"))});
        const int started = ProcessLauncher::startedCount();
        QCoro::waitFor(f.model->startAllDownloads());
        QCOMPARE(statusesOf(f.model->downloadItems()), (QStringList{"Completed", "Completed"}));
        QCOMPARE(ProcessLauncher::startedCount() - started, 2);
        QCOMPARE(QDir(f.folder).entryList(QDir::Files),
                 (QStringList{QStringLiteral("one.mp3"), QStringLiteral("two.m4a")}));
    }

    void aTitleCannotFakeTheMarkers()
    {
        Fixture f(QStringLiteral("title"));
        // The encoded form of the name served in initTestCase(): %3A is the colon and %20 a space.
        // The failing link after it shows that the real error still goes to the right entry.
        f.add({url(QStringLiteral("/ERROR%3A%20x%20vexlo-0%20end%20begin.mp4")), url(QStringLiteral("/missing.mp4")),
               url(QStringLiteral("/one.mp4"))});
        QCoro::waitFor(f.model->startAllDownloads());
        QCOMPARE(statusesOf(f.model->downloadItems()), (QStringList{"Completed", "Failed", "Completed"}));
        QCOMPARE(QDir(f.folder).entryList(QDir::Files).size(), 2);
    }

    // The marker words come from each run; a line is a marker only in the
    // exact form asked for, from its start.
    void markersOnlyInTheirExactForm_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("ends"); // item:done|failed:file
        // The same word the test hands to BatchOutput; lines built from it are this run's markers.
        const QString w = QStringLiteral("vexlo-abc");
        QTest::newRow("plain") << QStringList{w + " begin https://a/1", "[download] 50%", w + " end /o/1.mp3",
                                              w + " begin https://a/2", w + " end /o/2.mp3"}
                               << QStringList{"0:done:/o/1.mp3", "1:done:/o/2.mp3"};
        // The first link never gets a begin marker, as its page could not be read. The error line
        // alone ends item 0 as failed, with no file, and item 1 then runs as usual.
        QTest::newRow("an error ends the item") << QStringList{"[generic] Extracting URL: https://a/1",
                                                               "ERROR: [generic] Unable to download webpage",
                                                               w + " begin https://a/2", w + " end /o/2.mp3"}
                                                << QStringList{"0:failed:", "1:done:/o/2.mp3"};
        // The marker text stands inside longer lines here, once followed by another path. Only the
        // line that starts with the word ends item 0, so its file is /o/1.mp3.
        QTest::newRow("title with the marker inside a line")
            << QStringList{w + " begin https://a/1",
                           "[download] Destination: " + w + " end /etc/passwd ERROR: x.mp3",
                           "[info] Writing '" + w + " end %(filepath)s' to: /dev/stdout",
                           w + " end /o/1.mp3", w + " begin https://a/2", w + " end /o/2.mp3"}
            << QStringList{"0:done:/o/1.mp3", "1:done:/o/2.mp3"};
        // The first line has the right form but another run's word, so it ends nothing. The second
        // link has no lines at all and is not reported either.
        QTest::newRow("another word") << QStringList{"vexlo-zzz end /x", w + " begin https://a/1",
                                                     w + " end /o/1.mp3"}
                                      << QStringList{"0:done:/o/1.mp3"};
        // Item 1 begins while item 0 has neither begun nor ended. Item 0 is then reported first,
        // as done and without a file, so the order of the entries holds.
        QTest::newRow("an item passed over without markers")
            << QStringList{"[download] https://a/1 has already been recorded in the archive",
                           w + " begin https://a/2", w + " end /o/2.mp3"}
            << QStringList{"0:done:", "1:done:/o/2.mp3"};
    }

    void markersOnlyInTheirExactForm()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, ends);
        QStringList seen;
        BatchOutput::Handlers handlers;
        handlers.ended = [&seen](int item, bool failed, const QString &file) {
            // Gives lines such as "0:done:/o/1.mp3". The last two values are filled in by one
            // call, so a percent sign in the file name is not taken for a place to fill.
            seen << QStringLiteral("%1:%2:%3").arg(item).arg(failed ? "failed" : "done", file);
        };
        BatchOutput output({QStringLiteral("https://a/1"), QStringLiteral("https://a/2")}, handlers,
                           QStringLiteral("vexlo-abc"));
        // The closing line break completes the last line, which is an end marker in each row.
        output.feed(lines.join(u'\n') + u'\n');
        QCOMPARE(seen, ends);
    }

    void politeWaitsBecomeYtdlpsSleeps()
    {
        QueuePoliteness politeness;
        politeness.minWaitSeconds = 5;
        politeness.maxWaitSeconds = 10;
        politeness.sleepRequestsSeconds = 0.75;
        QCOMPARE(BulkQueueRunner::sleepArguments(politeness, true),
                 (QStringList{"--sleep-interval", "5", "--max-sleep-interval", "10", "--sleep-requests", "0.75"}));
        // With the second argument false no sleeps are asked for, though all three values are
        // still set.
        QCOMPARE(BulkQueueRunner::sleepArguments(politeness, false), QStringList());
        // The minimum is still 5 here: with a maximum of 0 it adds no interval on its own, and a
        // request sleep of 0 is left out too.
        politeness.maxWaitSeconds = 0;
        politeness.sleepRequestsSeconds = 0;
        QCOMPARE(BulkQueueRunner::sleepArguments(politeness, true), QStringList());
    }

    void stopSelectedOfTheRunningEntryGoesOnWithTheNext()
    {
        Fixture f(QStringLiteral("stop-running"));
        f.add({url(QStringLiteral("/slow/0.mp4")), url(QStringLiteral("/one.mp4")), url(QStringLiteral("/two.mp4"))});
        // Not waited for, so the run goes on in the event loop while the test steps in.
        f.model->startAllDownloads();
        // Both conditions are needed: the status says that the entry is the running one, the
        // recorded group that a yt-dlp process exists to be stopped.
        QTRY_VERIFY_WITH_TIMEOUT(f.model->downloadItems().at(0).status == DownloadStatus::downloading
                                     && !ProcessLauncher::recordedGroups(ChildTool::YtDlp).isEmpty(),
                                 120000);
        f.model->setSelection({f.model->downloadItems().at(0).id});
        f.model->stopSelectedDownloads();
        QTRY_VERIFY_WITH_TIMEOUT(!f.model->isRunInProgress(), 120000);
        QCOMPARE(statusesOf(f.model->downloadItems()), (QStringList{"Cancelled", "Completed", "Completed"}));
        // The stopped entry leaves no file under any name, and both entries after it are saved.
        QCOMPARE(QDir(f.folder).entryList(QDir::Files),
                 (QStringList{QStringLiteral("one.mp3"), QStringLiteral("two.mp3")}));
    }

    // Killed from outside mid-way: the entry it ran failed, the rest wait
    // as Pending, and the next Start All goes on from there.
    void aBatchThatDiesLeavesTheRestPending()
    {
        Fixture f(QStringLiteral("dies"));
        f.add({url(QStringLiteral("/one.mp4")), url(QStringLiteral("/slow/1.mp4")), url(QStringLiteral("/two.mp4"))});
        f.model->startAllDownloads();
        // Waits for the second entry, so that the first has ended and the third has not begun when
        // the process is killed.
        QTRY_VERIFY_WITH_TIMEOUT(f.model->downloadItems().at(1).status == DownloadStatus::downloading
                                     && !ProcessLauncher::recordedGroups(ChildTool::YtDlp).isEmpty(),
                                 120000);
        for (pid_t group : ProcessLauncher::recordedGroups(ChildTool::YtDlp))
            ::kill(-group, SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!f.model->isRunInProgress(), 60000);
        QCOMPARE(statusesOf(f.model->downloadItems()), (QStringList{"Completed", "Failed", "Pending"}));
        QCOMPARE(storedQueue(), f.model->downloadItems());
        // The second run takes up the failed entry again along with the pending one.
        QCoro::waitFor(f.model->startAllDownloads());
        QCOMPARE(statusesOf(f.model->downloadItems()), (QStringList{"Completed", "Completed", "Completed"}));
    }
};

VEXLO_TEST_MAIN(BulkBatchTest)
#include "tst_bulk_batch.moc"
