// The history of real downloads: the main window's model with the real
// installer, engine and yt-dlp, media and pages from loopback, and the
// history file read again by a new store as after a restart.
#include "engine/ytdlp_error.h"
#include "engine/ytdlp_manager.h"
#include "history/history_list_model.h"
#include "history/history_store.h"
#include "history/history_view_model.h"
#include "main_window/main_window_view_model.h"
#include "support/option_edits.h"
#include "support/component_hosts.h"
#include "support/media_fixtures.h"
#include "support/media_pages.h"
#include "support/media_server.h"
#include "support/recording_prompts.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QDir>
#include <QFile>
#include <QtTest/QtTest>

#include <QCoroTask>

#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Runs downloads against loopback pages and checks the records they leave, first in the history
// file, then straight from the shared recorder, then through the history's view model. The slots
// depend on their order: the first leaves four rows in the file at historyPath, and the last opens
// that same file and counts on finding them. The slot between listens with a plain list and
// connects no store, so its downloads leave the file as it was. Store reads and engine calls are
// coroutines, which the tests block on with QCoro::waitFor.
const QStringList talkTitles{QStringLiteral("Morning Walk"), QStringLiteral("Evening Talk"),
                             QStringLiteral("Night Drive")};

} // namespace

class HistoryDownloadsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LoopbackComponentHosts> hosts;
    std::unique_ptr<MediaServer> media;
    QString historyPath;
    QString folder;

    // One download through the main window's model, to its end.
    void download(MainWindowViewModel &model, const QString &link)
    {
        // The wait ends as soon as the running flag is down, so startDownload must have raised it
        // by the time it returns. The folder is set again for each download because it belongs to
        // the model passed in.
        model.setUrlText(link);
        test::setOption(model, &DownloadOptions::outputPath, folder);
        model.startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(!model.isDownloadTaskRunning(), 120000);
    }

    // Two steps: the search yields ids, then the entries are loaded for them. A search without a
    // result gives an empty list, so a caller cannot tell it from one that matched nothing. Empty
    // text asks for the whole history.
    static QList<HistoryEntry> rows(HistoryStore &store, const QString &text = {})
    {
        HistoryQuery query;
        query.text = text;
        const std::optional<HistoryResults> found = QCoro::waitFor(store.search(query));
        return found ? QCoro::waitFor(store.entries(found->ids)) : QList<HistoryEntry>{};
    }

private slots:
    void initTestCase()
    {
        hosts = std::make_unique<LoopbackComponentHosts>();
        // The release carries the same version string that the saved records are checked for
        // later.
        hosts->publishRelease(debianYtDlpVersion(), ytDlpProgram());
        hosts->writeSettings();
        media = std::make_unique<MediaServer>();
        const QString pages = Sandbox::current().makeFolder(QStringLiteral("pages"));
        for (int i = 0; i < talkTitles.size(); ++i) {
            // Numbers start at 1 while the titles count from 0: "Morning Walk" at index 0 is
            // /talk-1.html and plays /clips/1.mp4. Title, channel and the PT3S length come from
            // the page, and the records must repeat them, the length as 3.0 seconds.
            const QString clip = QStringLiteral("/clips/%1.mp4").arg(i + 1);
            media->serveFile(clip, media::progressiveMp4());
            const QString page = QStringLiteral("talk-%1.html").arg(i + 1);
            media->serveFile(u'/' + page,
                             pages::writeVideoPage(pages, page,
                                                   {talkTitles.at(i), QStringLiteral("Loopback Channel"),
                                                    QStringLiteral("PT3S"), {}, media->url(clip)}));
        }
        QList<pages::FeedItem> episodes;
        for (const char *title : {"Episode One", "Episode Two"}) {
            // The size is read before the append, so the two clips become /episodes/1.mp4 and
            // /episodes/2.mp4.
            const QString clip = QStringLiteral("/episodes/%1.mp4").arg(episodes.size() + 1);
            media->serveFile(clip, media::progressiveMp4());
            episodes.append({QLatin1String(title), media->url(clip)});
        }
        media->serveFile(QStringLiteral("/feed.rss"),
                         pages::writeFeed(pages, QStringLiteral("feed.rss"), QStringLiteral("Two Episodes"), episodes));
        // Just the path is fixed here; the file itself is first made by the store in the next
        // slot.
        historyPath = Sandbox::current().makeFolder(QStringLiteral("data")) + QStringLiteral("/history.sqlite");
        folder = Sandbox::current().makeFolder(QStringLiteral("downloads"));
    }

    void downloadsAreRowsAfterARestart()
    {
        {
            // Locals are destroyed in reverse, so the model goes before the store that takes its
            // records. The store further down is then a new object that can know these rows from
            // the disk alone.
            HistoryStore store(historyPath);
            // With the store as context object the connection ends when the store does, so the
            // lambda's reference cannot outlive it. This is also why later downloads do not reach
            // this store.
            connect(&DownloadRecords::shared(), &DownloadRecords::recorded, &store,
                    [&store](const DownloadRecord &record) { store.add(record); });
            MainWindowViewModel model;
            model.setUserPrompts(std::make_shared<RecordingPrompts>());
            for (int i = 0; i < talkTitles.size(); ++i)
                download(model, media->url(QStringLiteral("/talk-%1.html").arg(i + 1)));
            // Nothing is served at this path, so the download fails. It runs last and is therefore
            // the newest row.
            download(model, media->url(QStringLiteral("/missing.mp4")));
        } // the quit: the store's writes land

        HistoryStore store(historyPath);
        const QList<HistoryEntry> all = rows(store);
        QCOMPARE(all.size(), 4);
        // Rows come newest first, so index 0 is the download made last.
        const DownloadRecord &failed = all.at(0).record;
        QCOMPARE(failed.outcome, DownloadRecord::Outcome::failed);
        QCOMPARE(failed.reason, makeError(YtdlpError::downloadFailed).description());
        QCOMPARE(failed.link, media->url(QStringLiteral("/missing.mp4")));
        for (int i = 0; i < talkTitles.size(); ++i) {
            // Counts back from the oldest row: with four rows, i = 0 reads index 3, i = 1 index 2
            // and i = 2 index 1, which leaves index 0 to the failed one.
            const HistoryEntry &entry = all.at(all.size() - 1 - i);
            QCOMPARE(entry.record.title, talkTitles.at(i));
            QCOMPARE(entry.record.uploader, QStringLiteral("Loopback Channel"));
            QCOMPARE(entry.record.durationSeconds, 3.0);
            QCOMPARE(entry.record.outcome, DownloadRecord::Outcome::saved);
            QCOMPARE(entry.record.files.size(), 1);
            const QFileInfo file(entry.record.files.first());
            QCOMPARE(file.absolutePath(), folder);
            QVERIFY2(file.isFile(), qPrintable(file.filePath()));
            QCOMPARE(entry.record.sizes, QList<qint64>{file.size()});
            // Tested with contains because the recorded text may hold more than the bare version
            // number.
            QVERIFY(entry.record.ytDlpVersion.contains(debianYtDlpVersion()));
            QVERIFY(entry.record.started <= entry.record.ended);
            // The test sets no format, only the folder, so this is the one the model starts with.
            QCOMPARE(entry.record.options.format, QStringLiteral("MP3"));
        }

        // A word of one title finds that row alone.
        const QList<HistoryEntry> found = rows(store, QStringLiteral("eve"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().record.title, QStringLiteral("Evening Talk"));
    }

    // Each entry of a playlist and each link of a queue's batch is a
    // record of its own.
    void everyEntryIsARecord()
    {
        YtdlpManager engine;
        QList<DownloadRecord> records;
        // The receiver is the test object, which outlives this slot, while the lambda writes to a
        // local list. The connection has to be cut by hand at the end, or the next slot's download
        // would append to a list that is gone.
        const QMetaObject::Connection taking = connect(&DownloadRecords::shared(), &DownloadRecords::recorded,
            this, [&records](const DownloadRecord &record) { records << record; });
        DownloadRequest playlist = DownloadRequest::of(media->url(QStringLiteral("/feed.rss")), {});
        playlist.format = QStringLiteral("M4A");
        playlist.downloadPlaylists = true;
        playlist.outputPath = Sandbox::current().makeFolder(QStringLiteral("feed"));
        // Turns the engine's exception into false, so that QVERIFY can judge it outside the
        // coroutine. The lambda captures nothing and takes the request by value, so the suspended
        // coroutine holds its own copy; the engine is a reference and must live until the task
        // ends.
        const auto run = [](YtdlpManager &engine, DownloadRequest request) -> QCoro::Task<bool> {
            try {
                co_await engine.downloadVideo(request, [](double) {}, [](const QString &) {});
            } catch (const Error &) {
                co_return false;
            }
            co_return true;
        };
        QVERIFY(QCoro::waitFor(run(engine, playlist)));
        // One call with one link gives two records, in the feed's order.
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0).title, QStringLiteral("Episode One"));
        QCOMPARE(records.at(1).title, QStringLiteral("Episode Two"));
        for (const DownloadRecord &record : std::as_const(records)) {
            QCOMPARE(record.outcome, DownloadRecord::Outcome::saved);
            QVERIFY(QFileInfo(record.files.value(0)).isFile());
            // The feed serves mp4 clips, so this suffix shows that the requested format was
            // applied to each entry.
            QCOMPARE(QFileInfo(record.files.value(0)).suffix(), QStringLiteral("m4a"));
        }

        // Emptied so that the counts and indexes below cover the batch alone.
        records.clear();
        DownloadRequest batch = DownloadRequest::of({}, {});
        batch.format = QStringLiteral("M4A");
        batch.outputPath = Sandbox::current().makeFolder(QStringLiteral("batch"));
        // The first link is served and the second is not. The batch must still end as finished,
        // with the failure told by its own record and not by the ending.
        const QStringList links{media->url(QStringLiteral("/talk-2.html")), media->url(QStringLiteral("/gone.mp4"))};
        const BatchEnding ending = QCoro::waitFor(engine.downloadBatch(batch, links, {}, {}));
        QCOMPARE(ending.kind, BatchEnding::Kind::finished);
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0).title, QStringLiteral("Evening Talk"));
        QCOMPARE(records.at(0).outcome, DownloadRecord::Outcome::saved);
        QVERIFY(QFileInfo(records.at(0).files.value(0)).isFile());
        QCOMPARE(records.at(1).link, links.at(1));
        QCOMPARE(records.at(1).outcome, DownloadRecord::Outcome::failed);
        QVERIFY(!records.at(1).reason.isEmpty());
        disconnect(taking);
    }

    void removeMissingAndDownloadAgain()
    {
        HistoryStore store(historyPath);
        // The new download made below has to reach this store too, as it would in the running
        // program.
        connect(&DownloadRecords::shared(), &DownloadRecords::recorded, &store,
                [&store](const DownloadRecord &record) { store.add(record); });
        HistoryViewModel history(&store);
        HistoryListModel *list = history.rows();
        // The list fills after the event loop has run, hence the retrying compare. The four rows
        // are those the first slot left.
        QTRY_COMPARE(list->rowCount(), 4);

        history.removeFromHistory({0}); // the failed one
        QTRY_COMPARE(list->rowCount(), 3);

        // With the failed row gone the list is Night Drive, Evening Talk, Morning Walk, so index 2
        // is the oldest download.
        const std::optional<HistoryEntry> walk = QCoro::waitFor(list->loadEntry(2));
        QVERIFY(walk);
        QCOMPARE(walk->record.title, QStringLiteral("Morning Walk"));
        const QString file = walk->firstFile();
        QVERIFY(QFile::remove(file));
        // The file was deleted behind the list's back, so the row is loaded anew. It keeps its
        // place at index 2; what changes is its state.
        QCoro::waitFor(list->refresh());
        const std::optional<HistoryEntry> missing = QCoro::waitFor(list->loadEntry(2));
        QVERIFY(missing && missing->fileMissing);
        QCOMPARE(HistoryListModel::outcomeText(*missing), QStringLiteral("File missing"));

        // Download Again: the main window gets the link and its options.
        MainWindowViewModel model;
        model.setUserPrompts(std::make_shared<RecordingPrompts>());
        // Deliberately another folder than the one recorded. If the file comes back at its old
        // path, the recorded options were used and not the model's own.
        test::setOption(model, &DownloadOptions::outputPath, Sandbox::current().makeFolder(QStringLiteral("elsewhere")));
        connect(&history, &HistoryViewModel::downloadAgainRequested, &model,
                [&model](const QString &link, const DownloadOptions &options, bool current) {
                    // Without options the model is left to its own; with them it gets those of the
                    // record. This test passes false and so takes the second way.
                    model.downloadAgain(link, current ? std::nullopt : std::optional(options));
                });
        history.downloadAgain(2, false);
        // Checked with no turn of the event loop, so the request must reach the model and start
        // the task within the call. Otherwise the wait below would pass before anything had begun.
        QVERIFY(model.isDownloadTaskRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!model.isDownloadTaskRunning(), 120000);
        QVERIFY(QFileInfo(file).isFile());
        // Three rows were left, and the repeat is added as a fourth at the top; it does not
        // replace the old row.
        QTRY_COMPARE(list->rowCount(), 4);
        const std::optional<HistoryEntry> again = QCoro::waitFor(list->loadEntry(0));
        QVERIFY(again);
        QCOMPARE(again->record.files, QStringList{file});
        QCOMPARE(again->record.title, QStringLiteral("Morning Walk"));
        QVERIFY(!again->fileMissing);
    }
};

VEXLO_TEST_MAIN(HistoryDownloadsTest)
#include "tst_history_downloads.moc"
