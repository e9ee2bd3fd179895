// The bulk window's model without downloads: stored state, intake, the
// stops, deletes and enable rules, and the checks before a run.
#include "bulk/bulk_download_table_model.h"
#include "bulk/bulk_title_probes.h"
#include "bulk/bulk_download_view_model.h"
#include "bulk_test_support.h"
#include "storage/file_manager_helper.h"
#include "support/option_edits.h"
#include "support/recording_prompts.h"
#include "platform/app_settings.h"
#include "support/hostile_files.h"
#include "platform/settings_keys.h"
#include "support/stored_settings.h"
#include "support/test_sandbox.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest/QtTest>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// The links differ in host: www, the short domain and the m subdomain. Intake takes them all under
// the default domains.
const QString linkA = QStringLiteral("https://www.youtube.com/watch?v=a");
const QString linkB = QStringLiteral("https://youtu.be/b");
const QString linkC = QStringLiteral("https://m.youtube.com/watch?v=c");

// Lists the links in queue order, so one comparison checks both which entries are there and how
// they are ordered.
QStringList urlsOf(const QList<BulkDownloadItem> &items)
{
    QStringList urls;
    for (const BulkDownloadItem &item : items)
        urls << item.url;
    return urls;
}

// Uses the display text of a status, so expected lists read like the table's status column.
QStringList statusesOf(const QList<BulkDownloadItem> &items)
{
    QStringList statuses;
    for (const BulkDownloadItem &item : items)
        statuses << BulkDownloadItem::statusText(item.status);
    return statuses;
}

} // namespace

// The model is used here without a window. Stored state is read when a model is made, so a case
// that needs a stored queue or settings writes them first and creates its Fixture afterwards.
class BulkDownloadViewModelTest : public QObject
{
    Q_OBJECT

private:
    // A model with recorded prompts and a loaded queue. Cases that look at the time before the
    // load create a BulkDownloadViewModel directly, because this constructor waits for it.
    struct Fixture
    {
        Fixture() : prompts(std::make_shared<RecordingPrompts>())
        {
            model.setUserPrompts(prompts);
            QTRY_VERIFY(model.isQueueLoaded());
        }
        BulkDownloadViewModel model;
        std::shared_ptr<RecordingPrompts> prompts;

        // Links go in through the text, as a user's would, so they pass intake and any text set
        // before is replaced.
        void add(const QStringList &links)
        {
            model.setUrlsText(links.join(QLatin1Char('\n')));
            model.addURLs();
        }
        // Turns positions into entry ids as the queue stands now. Positions must be within the
        // queue, and the ids go on meaning the same entries after deletions.
        QSet<QUuid> idsAt(std::initializer_list<int> positions) const
        {
            QSet<QUuid> ids;
            for (int p : positions)
                ids.insert(model.downloadItems().at(p).id);
            return ids;
        }
    };

private slots:
    // Both the queue and the settings are cleared, so each case and each data row begins with the
    // default options and no entries.
    void init()
    {
        removeStoredQueue();
        test::clearStoredSettings();
    }

    void emptyStoreGivesTheDefaults()
    {
        Fixture f;
        QVERIFY(f.model.downloadItems().isEmpty());
        QCOMPARE(test::optionsOf(f.model)->options().outputPath, Sandbox::current().downloadsFolder());
        QCOMPARE(test::optionsOf(f.model)->options().format, QStringLiteral("MP3"));
        // A video quality is held even though the format is MP3: the options carry both qualities,
        // and the format decides which is used.
        QCOMPARE(test::optionsOf(f.model)->options().videoQuality, QStringLiteral("1080p"));
        QCOMPARE(test::optionsOf(f.model)->options().audioQuality, QStringLiteral("192k"));
        QVERIFY(!test::optionsOf(f.model)->options().useProxy);
        QVERIFY(!test::optionsOf(f.model)->options().useCookies);
        QVERIFY(test::optionsOf(f.model)->options().proxyURL.isEmpty());
        QVERIFY(test::optionsOf(f.model)->options().cookiesFilePath.isEmpty());
        QVERIFY(!f.model.isDownloading());
        QVERIFY(f.model.selection().isEmpty());
    }

    void storedStateComesBack()
    {
        {
            // The values are written straight to the settings under the bulk keys before the model
            // exists, because the model reads them when it is made.
            settings::setValue(QStringLiteral("bulkDownloadOutputPath"), QStringLiteral("/stored/out"));
            settings::setValue(QStringLiteral("bulkUseProxy"), true);
            settings::setValue(QStringLiteral("bulkProxyURL"), QStringLiteral("http://p:8080"));
            settings::setValue(QStringLiteral("bulkUseCookies"), true);
            settings::setValue(QStringLiteral("bulkCookiesFilePath"), QStringLiteral("/c.txt"));
            // The main window's keys are its own.
            settings::setValue(QStringLiteral("mainUseProxy"), false);
        }
        BulkDownloadItem running = BulkDownloadItem::make(linkA, QStringLiteral("MP4"),
                                                          QStringLiteral("720p"), QStringLiteral("64k"));
        // Such an entry is what a queue file holds when the application ended in the middle of a
        // download.
        running.status = DownloadStatus::downloading;
        running.progress = 42.5;
        const QList<BulkDownloadItem> stored{
            running, BulkDownloadItem::make(linkB, QStringLiteral("M4A"), QStringLiteral("Best"),
                                            QStringLiteral("320k"))};
        writeStoredQueue(bulk_queue_codec::encode(stored).data);

        Fixture f;
        // What ran when the application ended waits as Paused, at its percent.
        QList<BulkDownloadItem> expected = stored;
        // Only the status is expected to change; the progress stays at 42.5.
        expected[0].status = DownloadStatus::paused;
        QCOMPARE(f.model.downloadItems(), expected);
        // The expected entry was not given this text, so it is checked by itself. The percentage
        // is cut, not rounded: 42.5 reads 42.
        QCOMPARE(f.model.downloadItems().at(0).detail, QStringLiteral("Paused at 42 %"));
        QCOMPARE(test::optionsOf(f.model)->options().outputPath, QStringLiteral("/stored/out"));
        QVERIFY(test::optionsOf(f.model)->options().useProxy);
        QCOMPARE(test::optionsOf(f.model)->options().proxyURL, QStringLiteral("http://p:8080"));
        QVERIFY(test::optionsOf(f.model)->options().useCookies);
        QCOMPARE(test::optionsOf(f.model)->options().cookiesFilePath, QStringLiteral("/c.txt"));
        // The queue is not in the settings file.
        QVERIFY(!appSettings().contains(QStringLiteral("bulkDownloadItems")));
    }

    void queueStartsEmptyThenLoads()
    {
        const QList<BulkDownloadItem> stored{
            BulkDownloadItem::make(linkA, QStringLiteral("MP3"), QStringLiteral("1080p"), QStringLiteral("192k")),
            BulkDownloadItem::make(linkB, QStringLiteral("MP4"), QStringLiteral("720p"), QStringLiteral("192k"))};
        writeStoredQueue(bulk_queue_codec::encode(stored).data);
        BulkDownloadViewModel model;
        // The load is announced from the event loop, which has not run yet, so a spy attached
        // after construction still catches the signal.
        QSignalSpy loaded(&model, &BulkDownloadViewModel::queueLoaded);
        QVERIFY(!model.isQueueLoaded());
        QVERIFY(model.downloadItems().isEmpty());
        // Clear Queue is off until the load is done, although it is on for a loaded queue that is
        // empty. Otherwise it could wipe entries nobody has seen yet.
        QVERIFY(!model.canClearQueue());
        QTRY_COMPARE(loaded.size(), 1);
        QVERIFY(model.isQueueLoaded());
        QCOMPARE(model.downloadItems(), stored);
        QVERIFY(model.canStartAll());
        QVERIFY(model.canClearQueue());
    }

    void nothingBeforeTheLoadLosesTheStoredQueue_data()
    {
        // The action text steers the case: a name that starts with "add" adds links, one that ends
        // in "write" saves, and "add and write" does both in that order.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expected");
        const QString linkD = QStringLiteral("https://youtu.be/d");
        // Added links go after the stored ones; a stored link is not added twice.
        QTest::newRow("add links") << QStringLiteral("add") << QStringList{linkA, linkB, linkC, linkD};
        QTest::newRow("add links and write") << QStringLiteral("add and write")
                                             << QStringList{linkA, linkB, linkC, linkD};
        QTest::newRow("write") << QStringLiteral("write") << QStringList{linkA, linkB, linkC};
        QTest::newRow("clear queue") << QStringLiteral("clear") << QStringList{linkA, linkB, linkC};
        QTest::newRow("delete selected") << QStringLiteral("delete") << QStringList{linkA, linkB, linkC};
        QTest::newRow("stop all") << QStringLiteral("stop all") << QStringList{linkA, linkB, linkC};
        QTest::newRow("stop selected") << QStringLiteral("stop selected") << QStringList{linkA, linkB, linkC};
        QTest::newRow("start all") << QStringLiteral("start all") << QStringList{linkA, linkB, linkC};
    }

    // Acts on a model whose queue has not arrived yet, checks that the stored bytes are untouched,
    // and then checks what the load makes of it.
    void nothingBeforeTheLoadLosesTheStoredQueue()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, expected);
        QList<BulkDownloadItem> stored;
        for (const QString &link : {linkA, linkB, linkC})
            stored << BulkDownloadItem::make(link, QStringLiteral("MP3"), QStringLiteral("1080p"), QStringLiteral("192k"));
        const QByteArray storedData = bulk_queue_codec::encode(stored).data;
        writeStoredQueue(storedData);

        // A Fixture would wait for the load and miss the moment under test.
        BulkDownloadViewModel model;
        QVERIFY(!model.isQueueLoaded());
        if (action.startsWith(QStringLiteral("add"))) {
            // One link is stored already and one is new. After the load only the new one may
            // follow the three stored entries.
            model.setUrlsText(QStringList{linkB, QStringLiteral("https://youtu.be/d")}.join(QLatin1Char('\n')));
            model.addURLs();
            // The text is emptied at once although the links cannot join the queue before the
            // load.
            QVERIFY(model.urlsText().isEmpty());
        }
        if (action.endsWith(QStringLiteral("write")))
            model.saveDownloadItems();
        // The id belongs to a stored entry the model does not hold yet, so the selected-entry
        // actions have something to go wrong on.
        model.setSelection({stored.first().id});
        if (action == QLatin1String("clear"))
            model.clearQueue();
        else if (action == QLatin1String("delete"))
            model.deleteSelected();
        else if (action == QLatin1String("stop all"))
            model.stopAllDownloads();
        else if (action == QLatin1String("stop selected"))
            model.stopSelectedDownloads();
        else if (action == QLatin1String("start all"))
            model.startAllDownloads();
        // The start is not waited for, and even so no run may be in progress by this point.
        QVERIFY(!model.isRunInProgress());
        // Nothing has been written over the stored queue meanwhile.
        BulkQueueStore::flushAll();
        // Compares bytes, so even rewriting the same entries in another form would fail. Flushing
        // first makes a waiting write show itself.
        QCOMPARE(readFile(BulkQueueStore::defaultFilePath()), storedData);

        QTRY_VERIFY(model.isQueueLoaded());
        QCOMPARE(urlsOf(model.downloadItems()), expected);
        // Compares whole entries, not just links: the stored ones must keep their ids, formats and
        // qualities.
        QCOMPARE(model.downloadItems().mid(0, 3), stored);
        QCOMPARE(storedQueue(), model.downloadItems());
    }

    // A second model must see what the first one has queued even if the file has not caught up
    // yet. Reading only the file would give it the older queue.
    void aWindowOpenedWhileAWriteWaitsGetsIt()
    {
        QStringList links;
        for (int i = 0; i < 2000; ++i)
            links << QStringLiteral("https://youtu.be/%1").arg(i);
        // Each round opens the second window at another point of the first
        // one's write: waiting, being written, written.
        for (int round = 0; round < 6; ++round) {
            Fixture first;
            // The first model loads what the previous round stored. Without the clear those links
            // would be skipped as duplicates.
            first.model.clearQueue();
            // Each round queues a different number, 1000 up to 1500, so a queue left from the
            // round before cannot pass for the new one.
            first.add(links.mid(0, 1000 + round * 100));
            // Waits 0, 3, 6 and so on up to 15 ms, to meet the write at different stages.
            QTest::qWait(round * 3);
            BulkDownloadViewModel second;
            QTRY_VERIFY(second.isQueueLoaded());
            QCOMPARE(second.downloadItems(), first.model.downloadItems());
        }
    }

    void damagedStoredQueueStartsEmpty_data()
    {
        // The three rows fail at different depths: text that is not complete JSON, an entry
        // without videoQuality, and an entry whose status is no known word.
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("bad JSON") << QByteArray("[{\"id\":");
        QTest::newRow("missing member")
            << QByteArray("[{\"id\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\",\"url\":\"u\","
                          "\"status\":\"Pending\",\"progress\":0,\"format\":\"MP3\",\"audioQuality\":\"192k\"}]");
        QTest::newRow("unknown status")
            << QByteArray("[{\"id\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\",\"url\":\"u\","
                          "\"status\":\"Waiting\",\"progress\":0,\"format\":\"MP3\",\"videoQuality\":\"1080p\","
                          "\"audioQuality\":\"192k\"}]");
    }

    // A stored queue that cannot be read is kept aside under a name of its
    // own, the window says where, and no later write touches it.
    void damagedStoredQueueStartsEmpty()
    {
        QFETCH(QByteArray, data);
        writeStoredQueue(data);
        // Held by pointer so that it can be built inside the capture, where the message is
        // printed, and still be used after it.
        std::unique_ptr<Fixture> f;
        const QString printed = capturedStandardOutput([&f] { f = std::make_unique<Fixture>(); });
        QVERIFY2(printed.startsWith(QStringLiteral("Error decoding download items: ")), qPrintable(printed));
        QVERIFY(f->model.downloadItems().isEmpty());
        const QFileInfo stored(BulkQueueStore::defaultFilePath());
        // Part of the file's name varies, so it is looked up by pattern and must be the only
        // match.
        const QStringList aside = stored.dir().entryList({QStringLiteral("bulkDownloadItems.damaged-*.json")});
        QCOMPARE(aside.size(), 1);
        const QString asidePath = stored.dir().filePath(aside.first());
        // The damaged bytes are kept exactly as they were, so the content can still be recovered
        // by hand.
        QCOMPARE(readFile(asidePath), data);
        QVERIFY2(f->model.notice().contains(QStringLiteral("could not be read"))
                     && f->model.notice().contains(asidePath),
                 qPrintable(f->model.notice()));
        // A new entry is stored under the usual name, and the file set aside does not change with
        // it.
        f->add({linkA});
        QCOMPARE(urlsOf(storedQueue()), QStringList{linkA});
        QCOMPARE(readFile(asidePath), data);
        // The next data row expects exactly one file of this pattern, so this one is removed.
        QFile::remove(asidePath);
    }

    // Clear Queue and Delete Selected can be undone: the entries come back
    // at their places and the queue is stored once more.
    void removalsCanBeUndone()
    {
        Fixture f;
        f.add({linkA, linkB, linkC});
        const QList<BulkDownloadItem> before = f.model.downloadItems();
        // The middle entry is deleted, because only then does undo show whether the old place is
        // kept: appending it would give A, C, B.
        f.model.setSelection({before.at(1).id});
        f.model.deleteSelected();
        QCOMPARE(urlsOf(f.model.downloadItems()), (QStringList{linkA, linkC}));
        QVERIFY(f.model.canUndoRemoval());
        QVERIFY2(f.model.notice().startsWith(QStringLiteral("Deleted 1 entry.")), qPrintable(f.model.notice()));
        QCOMPARE(urlsOf(storedQueue()), (QStringList{linkA, linkC}));
        f.model.undoRemoval();
        // The whole entry returns, id included, not a new one made from the same link.
        QCOMPARE(f.model.downloadItems(), before);
        QCOMPARE(urlsOf(storedQueue()), (QStringList{linkA, linkB, linkC}));
        // One removal can be undone once; after that there is nothing left to put back.
        QVERIFY(!f.model.canUndoRemoval());

        f.model.clearQueue();
        QVERIFY(f.model.downloadItems().isEmpty());
        QVERIFY(storedQueue().isEmpty());
        // Three entries take the plural here, where the single deletion above reads "1 entry".
        QCOMPARE(f.model.notice(), QStringLiteral("Cleared 3 entries from the queue. Undo puts them back."));
        const QString added = QStringLiteral("https://youtu.be/added-meanwhile");
        f.add({added});
        f.model.undoRemoval();
        // The three old entries go back to places 0 to 2, so the link added after the clear moves
        // behind them and is not lost.
        QCOMPARE(urlsOf(f.model.downloadItems()), (QStringList{linkA, linkB, linkC, added}));
        QCOMPARE(urlsOf(storedQueue()), (QStringList{linkA, linkB, linkC, added}));
    }

    // Intake says how many lines it took and why it skipped the rest; the
    // accepted domains are a setting.
    void intakeSaysWhatItSkipped()
    {
        Fixture f;
        f.add({linkA});
        // Of the lines, linkB is added; linkA is queued already; the words and the loopback link
        // are not of an accepted domain. That makes 1 added and 3 skipped, and the empty line is
        // not counted.
        f.model.setUrlsText(linkA + QStringLiteral("\nnot a link\n\n") + linkB
                            + QStringLiteral("\nhttp://127.0.0.1:8080/clip.mp4\n"));
        f.model.addURLs();
        QCOMPARE(f.model.notice(),
                 QStringLiteral("Added 1 link. Skipped 3: 2 lines are not a link of youtube.com or "
                                "youtu.be, 1 link is in the queue already."));

        // The setting replaces the default domains: youtu.be is missing from it, so such a link is
        // refused in the next model although it was fine in the first.
        settings::set(setting_keys::bulkAcceptedLinkDomains,
                      QStringLiteral("127.0.0.1, youtube.com"));
        Fixture loopback;
        loopback.model.setUrlsText(QStringLiteral("http://127.0.0.1:8080/clip.mp4\nhttps://youtu.be/x"));
        loopback.model.addURLs();
        // This model also loads the queue the first one stored, so single links are looked up
        // instead of comparing the whole list.
        const QStringList taken = urlsOf(loopback.model.downloadItems());
        QVERIFY(taken.contains(QStringLiteral("http://127.0.0.1:8080/clip.mp4")));
        QVERIFY(!taken.contains(QStringLiteral("https://youtu.be/x")));
        settings::remove(setting_keys::bulkAcceptedLinkDomains.name);
    }

    void addURLsTakesAcceptableNewLinks()
    {
        Fixture f;
        test::setOption(f.model, &DownloadOptions::format, QStringLiteral("M4A"));
        test::setOption(f.model, &DownloadOptions::audioQuality, QStringLiteral("96k"));
        // Mixes blanks, tabs, Windows line ends, a line that is no link, a repeated link and a
        // last line without an end. What is left is A, B and C, trimmed and in the order they
        // first appear.
        f.model.setUrlsText(QStringLiteral(" \t") + linkA + QStringLiteral("\t \r\n") + linkB
                            + QStringLiteral("\r\nnot a link\r\n") + linkA + QStringLiteral("\r\n")
                            + linkC);
        f.model.addURLs();
        QCOMPARE(urlsOf(f.model.downloadItems()), (QStringList{linkA, linkB, linkC}));
        QVERIFY(f.model.urlsText().isEmpty());
        // Each entry copies the options in force when it was added, including the video quality
        // that M4A has no use for.
        for (const BulkDownloadItem &item : f.model.downloadItems()) {
            QCOMPARE(item.status, DownloadStatus::pending);
            QCOMPARE(item.format, QStringLiteral("M4A"));
            QCOMPARE(item.audioQuality, QStringLiteral("96k"));
            QCOMPARE(item.videoQuality, QStringLiteral("1080p"));
        }
        // Later choices leave queued entries alone; queued links are not added again.
        test::setOption(f.model, &DownloadOptions::format, QStringLiteral("MP4"));
        test::setOption(f.model, &DownloadOptions::videoQuality, QStringLiteral("720p"));
        // Exactly one of these three becomes an entry, which makes 3 + 1 = 4. It sits at position
        // 3 with the new MP4 and 720p, while position 1 keeps its M4A.
        f.add({linkB, QStringLiteral("HTTPS://YOUTU.BE/B"), linkB + QStringLiteral("/")});
        QCOMPARE(f.model.downloadItems().size(), 4);
        QCOMPARE(f.model.downloadItems().at(1).format, QStringLiteral("M4A"));
        QCOMPARE(f.model.downloadItems().at(3).format, QStringLiteral("MP4"));
        QCOMPARE(f.model.downloadItems().at(3).videoQuality, QStringLiteral("720p"));
        QCOMPARE(storedQueue(), f.model.downloadItems());
    }

    void thousandsOfDuplicatesInOddUnicode()
    {
        Fixture f;
        // The two spellings look the same: one has a single é, the other an e followed by a
        // combining accent. As strings they differ, so a plain comparison would queue both.
        const QString composed = QStringLiteral("https://youtu.be/caf\u00E9");
        const QString decomposed = QStringLiteral("https://youtu.be/cafe\u0301");
        const QString rightToLeft = QStringLiteral("https://youtu.be/\u200Fx");
        QStringList lines;
        // 6000 lines come down to two entries. Round 0 is even and brings the decomposed spelling
        // first, and the first spelling seen is the one kept.
        for (int i = 0; i < 3000; ++i)
            lines << (i % 2 ? composed : decomposed) << rightToLeft;
        f.add(lines);
        QCOMPARE(urlsOf(f.model.downloadItems()), (QStringList{decomposed, rightToLeft}));
    }

    // No yt-dlp is installed yet, so every title probe fails the moment it
    // starts: the probes go through the whole queue and the entries stay.
    void titleProbesThatFailAtOnceGoThroughAHugeQueue()
    {
        Fixture f;
        // The case depends on this: with the program installed, the probes would start and take
        // their time instead of failing at once.
        QVERIFY(!QFileInfo::exists(FileManagerHelper().ytDlpPath));
        QStringList lines;
        // Numbers are padded to six digits, as in huge000042, so all links have the same length
        // and none repeats.
        for (int i = 0; i < 100000; ++i)
            lines << QStringLiteral("https://www.youtube.com/watch?v=huge%1").arg(i, 6, 10, QLatin1Char('0'));
        f.add(lines);
        // Checked without waiting: the entries are queued when the call returns, and the probes
        // follow on their own.
        QCOMPARE(f.model.downloadItems().size(), 100000);
        BulkTitleProbes *probes = f.model.titleProbes();
        // If each failure started the next probe from inside its own call, 100000 of them would
        // nest that deep. Waiting for zero shows that the probes reach the end.
        QTRY_COMPARE(probes->waitingCount(), 0);
        QCOMPARE(probes->runningCount(), 0);
        // A failed probe removes nothing and reorders nothing: the stored queue equals the input
        // line by line.
        QCOMPARE(urlsOf(storedQueue()), lines);
    }

    void nothingAcceptableStillEmptiesTheText()
    {
        Fixture f;
        // Attached after the load, so the spy counts only what the add does.
        QSignalSpy stored(&f.model, &BulkDownloadViewModel::downloadItemsChanged);
        // The first has no scheme and the second is of another domain; neither is accepted.
        f.add({QStringLiteral("www.youtube.com/watch?v=a"), QStringLiteral("https://example.com/")});
        QVERIFY(f.model.downloadItems().isEmpty());
        QVERIFY(f.model.urlsText().isEmpty());
        // A queue that did not change must not be announced as changed.
        QCOMPARE(stored.size(), 0);
    }

    void linksFileFillsTheTextBox()
    {
        Fixture f;
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("links"));
        QStringList links;
        for (int i = 0; i < 10; ++i)
            links << QStringLiteral("https://youtu.be/%1").arg(i);
        const QString path = folder + QStringLiteral("/links.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(links.join(QLatin1Char('\n')).toUtf8());
        // Closing writes out what is buffered, so the model finds the complete file.
        file.close();

        // The recorder gives this path as the user's pick in the file panel.
        f.prompts->fileAnswer = path;
        QSignalSpy read(&f.model, &BulkDownloadViewModel::linksFileRead);
        f.model.loadURLsFromFile();
        // The file is read in the background, so the signal is waited for; its argument says
        // whether the reading succeeded.
        QTRY_COMPARE(read.size(), 1);
        QCOMPARE(read.first().first().toBool(), true);
        QCOMPARE(f.prompts->fileSuffixes, QStringList{QStringLiteral("txt")});
        QCOMPARE(f.model.urlsText(), links.join(QLatin1Char('\n')));
        // Reading a file only fills the text. The links are queued by a separate add, so the user
        // can look them over first.
        QVERIFY(f.model.downloadItems().isEmpty());
    }

    void unreadableLinksFileKeepsTheText_data()
    {
        QTest::addColumn<QString>("path");
        // One row is a path where nothing exists; the rows after it come from files that are there
        // but cannot be used as a links file.
        QTest::newRow("gone") << Sandbox::current().home() + QStringLiteral("/gone.txt");
        addHostileFileRows(Sandbox::current().makeFolder(QStringLiteral("hostile-links")));
    }

    void unreadableLinksFileKeepsTheText()
    {
        QFETCH(QString, path);
        Fixture f;
        f.model.setUrlsText(QStringLiteral("kept"));
        f.prompts->fileAnswer = path;
        QSignalSpy read(&f.model, &BulkDownloadViewModel::linksFileRead);
        // The message appears while the file is being read, so the wait has to be inside the
        // capture. After it the signal's argument can be looked at.
        const QString printed = capturedStandardOutput([&] {
            f.model.loadURLsFromFile();
            QTRY_COMPARE(read.size(), 1);
        });
        QCOMPARE(read.first().first().toBool(), false);
        QVERIFY2(printed.startsWith(QStringLiteral("Failed to read file: ")), qPrintable(printed));
        // A failed read must leave alone what the user had typed.
        QCOMPARE(f.model.urlsText(), QStringLiteral("kept"));
    }

    void pickersStoreTheirChoice()
    {
        Fixture f;
        f.prompts->folderAnswer = QStringLiteral("/chosen/folder");
        f.model.downloadOptions()->chooseOutputFolder();
        // The folder panel opens at the current output folder, which is still the default here.
        QCOMPARE(f.prompts->folderPanelStarts, QStringList{Sandbox::current().downloadsFolder()});
        QCOMPARE(appSettings().value(QStringLiteral("bulkDownloadOutputPath")).toString(),
                 QStringLiteral("/chosen/folder"));
        // Typing alone is not stored.
        test::setOption(f.model, &DownloadOptions::outputPath, QStringLiteral("/typed"));
        // Setting an option without a picker stands for typing: the options change and the
        // settings do not.
        test::setOption(f.model, &DownloadOptions::proxyURL, QStringLiteral("typed"));
        QCOMPARE(appSettings().value(QStringLiteral("bulkDownloadOutputPath")).toString(),
                 QStringLiteral("/chosen/folder"));
        f.prompts->fileAnswer = QStringLiteral("/chosen/cookies.txt");
        // This pick stores the connection settings together, so the proxy address typed before
        // goes into the settings along with the cookies path.
        f.model.downloadOptions()->chooseCookiesFile();
        QCOMPARE(test::optionsOf(f.model)->options().cookiesFilePath, QStringLiteral("/chosen/cookies.txt"));
        const QSettings settings = appSettings();
        QCOMPARE(settings.value(QStringLiteral("bulkCookiesFilePath")).toString(),
                 QStringLiteral("/chosen/cookies.txt"));
        QCOMPARE(settings.value(QStringLiteral("bulkProxyURL")).toString(), QStringLiteral("typed"));
    }

    void connectionCheckRefusesTheRun_data()
    {
        QTest::addColumn<bool>("useProxy");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<bool>("useCookies");
        QTest::addColumn<QString>("cookies");
        QTest::addColumn<QString>("title");
        // Commas and blanks hold no proxy address. Cookies are switched on without a path as well,
        // yet the title is the proxy's: that check comes first and ends the attempt.
        QTest::newRow("only commas and blanks") << true << QStringLiteral(" , ,") << true
                                                << QString() << QStringLiteral("Proxy Required");
        QTest::newRow("cookies file missing") << false << QString() << true
                                              << QStringLiteral("/no/such/cookies.txt")
                                              << QStringLiteral("cookies.txt Required");
        // The proxy is acceptable here, so the check goes on to the cookies, where a path of
        // blanks counts as none.
        QTest::newRow("cookies path blank") << true << QStringLiteral("http://p:1") << true
                                            << QStringLiteral("  ") << QStringLiteral("cookies.txt Required");
        // A path that exists is not enough: each of these files must be refused like a missing
        // one.
        for (const auto &[name, path] :
             makeHostileFiles(Sandbox::current().makeFolder(QStringLiteral("hostile-cookies"))))
            QTest::newRow(name) << false << QString() << true << path
                                << QStringLiteral("cookies.txt Required");
    }

    void connectionCheckRefusesTheRun()
    {
        QFETCH(bool, useProxy);
        QFETCH(QString, proxy);
        QFETCH(bool, useCookies);
        QFETCH(QString, cookies);
        QFETCH(QString, title);
        Fixture f;
        f.add({linkA});
        test::setOption(f.model, &DownloadOptions::useProxy, useProxy);
        test::setOption(f.model, &DownloadOptions::proxyURL, proxy);
        test::setOption(f.model, &DownloadOptions::useCookies, useCookies);
        test::setOption(f.model, &DownloadOptions::cookiesFilePath, cookies);
        // Blocks until the start has finished, so the alerts and states below are final.
        QCoro::waitFor(f.model.startAllDownloads());
        QCOMPARE(f.prompts->alerts.size(), 1);
        QCOMPARE(f.prompts->alerts.first().first, title);
        QVERIFY(!f.model.isDownloading());
        // Refused settings are not stored; the test after this one shows that they are once the
        // check passes.
        QVERIFY(!appSettings().contains(QStringLiteral("bulkUseCookies")));
        QCOMPARE(statusesOf(f.model.downloadItems()), QStringList{QStringLiteral("Pending")});
    }

    void setupFailureLeavesTheEntries()
    {
        // Done before the model exists, so that the setup of this run can find nothing to install
        // from.
        pointComponentsAtClosedPort();
        Fixture f;
        f.add({linkA, linkB});
        f.model.setSelection(f.idsAt({1}));
        QSignalSpy downloading(&f.model, &BulkDownloadViewModel::isDownloadingChanged);
        QCoro::waitFor(f.model.startSelectedDownloads());
        // Two changes mean on and off again: the model counts as downloading during the setup and
        // leaves that state when the setup fails.
        QCOMPARE(downloading.size(), 2);
        QVERIFY(!f.model.isDownloading());
        QVERIFY(!f.model.isRunInProgress());
        QCOMPARE(f.prompts->alerts.size(), 1);
        QCOMPARE(f.prompts->alerts.first().first, QStringLiteral("Setup Failed"));
        QCOMPARE(f.prompts->alerts.first().second,
                 QStringLiteral("The app could not install the required components. Please check "
                                "your internet connection and try again."));
        // The selected entry is still Pending, not Failed, so the same run can be tried again.
        QCOMPARE(statusesOf(f.model.downloadItems()), (QStringList{"Pending", "Pending"}));
        // The connection settings were stored when the check passed.
        QVERIFY(appSettings().contains(QStringLiteral("bulkUseProxy")));
    }

    void stopAllWithoutARunCancelsTheUnfinished()
    {
        // This entry was downloading at 30 when stored, so it loads as Paused: the queue holds an
        // interrupted, a completed and two new entries.
        BulkDownloadItem stored = BulkDownloadItem::make(linkC, QStringLiteral("MP3"),
                                                         QStringLiteral("1080p"), QStringLiteral("192k"));
        stored.status = DownloadStatus::downloading;
        stored.progress = 30;
        BulkDownloadItem done = BulkDownloadItem::make(QStringLiteral("https://youtu.be/done"),
                                                       QStringLiteral("MP3"), QStringLiteral("1080p"),
                                                       QStringLiteral("192k"));
        done.status = DownloadStatus::completed;
        done.progress = 100;
        writeStoredQueue(bulk_queue_codec::encode({stored, done}).data);
        Fixture f;
        f.add({linkA, linkB});
        f.model.setSelection(f.idsAt({0}));
        QVERIFY(f.model.canStopAll());
        f.model.stopAllDownloads();
        // Stored entries come first, then the added ones. Everything unfinished is cancelled, and
        // the completed one is passed over.
        QCOMPARE(statusesOf(f.model.downloadItems()),
                 (QStringList{"Cancelled", "Completed", "Cancelled", "Cancelled"}));
        // Cancelling drops the 30 percent the entry had, while the completed one keeps its 100.
        QCOMPARE(f.model.downloadItems().at(0).progress, 0.0);
        QCOMPARE(f.model.downloadItems().at(1).progress, 100.0);
        // Stop All leaves the selection alone, unlike Stop Selected, which empties it.
        QCOMPARE(f.model.selection().size(), 1);
        QCOMPARE(storedQueue(), f.model.downloadItems());
        // Cancelled and completed entries are both finished, so nothing is left to stop.
        QVERIFY(!f.model.canStopAll());
    }

    void stopSelectedCancelsOnlyTheSelected()
    {
        Fixture f;
        f.add({linkA, linkB, linkC});
        // The entries on both sides of linkB are chosen, so stopping a whole range instead of the
        // selected ids would be noticed.
        f.model.setSelection(f.idsAt({0, 2}));
        f.model.stopSelectedDownloads();
        QCOMPARE(statusesOf(f.model.downloadItems()), (QStringList{"Cancelled", "Pending", "Cancelled"}));
        QVERIFY(f.model.selection().isEmpty());
        QCOMPARE(storedQueue(), f.model.downloadItems());
    }

    void deleteSelectedKeepsTheOthersInOrder()
    {
        Fixture f;
        QStringList links;
        for (int i = 0; i < 5; ++i)
            links << QStringLiteral("https://youtu.be/%1").arg(i);
        f.add(links);
        // Taking out places 1 and 3 of five leaves 0, 2 and 4. Deleting by position without
        // allowing for the shift after the first would take the wrong entry.
        f.model.setSelection(f.idsAt({1, 3}));
        f.model.deleteSelected();
        QCOMPARE(urlsOf(f.model.downloadItems()), (QStringList{links[0], links[2], links[4]}));
        QVERIFY(f.model.selection().isEmpty());
        QCOMPARE(storedQueue(), f.model.downloadItems());
    }

    void clearQueueKeepsTheSelection()
    {
        Fixture f;
        f.add({linkA, linkB});
        const QSet<QUuid> selected = f.idsAt({0});
        f.model.setSelection(selected);
        f.model.clearQueue();
        QVERIFY(f.model.downloadItems().isEmpty());
        // The selection still holds the id of an entry that is gone, so a selected id need not be
        // in the queue.
        QCOMPARE(f.model.selection(), selected);
        // The writes for the add and the clear are still waiting, so there is nothing to read yet.
        // storedQueue brings them to the file, which then holds an empty list and not an empty
        // text.
        QCOMPARE(readFile(BulkQueueStore::defaultFilePath()), QByteArray());
        QVERIFY(storedQueue().isEmpty());
        QCOMPARE(readFile(BulkQueueStore::defaultFilePath()), QByteArray("[]"));
    }

    void enableRules()
    {
        Fixture f;
        // Empty queue.
        QVERIFY(!f.model.canStartAll());
        QVERIFY(!f.model.canStopAll());
        QVERIFY(f.model.canClearQueue());
        QVERIFY(!f.model.canStartSelected());
        QVERIFY(!f.model.canStopSelected());
        QVERIFY(!f.model.canDeleteSelected());
        f.model.setUrlsText(QStringLiteral("  \n\t\n"));
        QVERIFY(!f.model.canAddURLs());
        // Only non-blank text is needed to enable the add. Whether it is a link is decided when it
        // is added.
        f.model.setUrlsText(QStringLiteral(" x"));
        QVERIFY(f.model.canAddURLs());

        f.add({linkA, linkB});
        QVERIFY(f.model.canStartAll());
        QVERIFY(f.model.canStopAll());
        // Only finished entries selected, no run.
        f.model.setSelection(f.idsAt({0}));
        f.model.stopSelectedDownloads();
        // Stopping emptied the selection, so the entry, now cancelled, is selected again.
        f.model.setSelection(f.idsAt({0}));
        QVERIFY(!f.model.canStopSelected());
        // A cancelled entry can be started again or deleted, but not stopped.
        QVERIFY(f.model.canStartSelected());
        QVERIFY(f.model.canDeleteSelected());
        // The other entry is still pending, so stopping is offered for it.
        f.model.setSelection(f.idsAt({1}));
        QVERIFY(f.model.canStopSelected());
    }
};

VEXLO_TEST_MAIN(BulkDownloadViewModelTest)
#include "tst_bulk_download_view_model.moc"
