// Prints, for a generated history of 100,000 rows: the file's size, how long
// after the last key press of a search the History window lists its results
// (and shows their first rows), and the main thread's longest stall while
// the user types and scrolls.
#include "history/history_database.h"
#include "history/history_list_model.h"
#include "history/history_store.h"
#include "history/history_view.h"
#include "stall_meter.h"
#include "support/test_sandbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTableView>
#include <QtTest/QtTest>

#include <cstdio>
#include <cstdlib>

using namespace vexlo;

namespace {

// A figure taken after a wait that gave up would be wrong: say so and stop.
template <typename Condition>
void waitFor(Condition condition, int timeoutMs)
{
    // qWaitFor turns the event loop while it polls, so the window goes on loading and painting
    // during the wait.
    if (!QTest::qWaitFor(condition, timeoutMs)) {
        std::fprintf(stderr, "bench_history: a wait timed out after %d ms\n", timeoutMs);
        std::exit(1);
    }
}

// Also the mark of an unfiltered list: the waits in main() compare the model's row count with it.
constexpr int rowCount = 100000;

// Gives 3 to 9 lower-case letters, as bounded(7) yields 0 to 6. Words may repeat, so the
// vocabulary can hold the same one twice.
QString word(QRandomGenerator &random)
{
    QString text;
    const int length = 3 + int(random.bounded(7));
    for (int i = 0; i < length; ++i)
        text += QChar(u'a' + random.bounded(26));
    return text;
}

// Titles of 4 to 9 words from a vocabulary of 5,000, uploaders from 800,
// YouTube-like links, one file each, a few option sets.
void generate(const QString &path)
{
    // The fixed seed gives the same words, titles and links on each run, so figures can be
    // compared. The dates still follow the current day.
    QRandomGenerator random(34);
    QStringList words;
    for (int i = 0; i < 5000; ++i)
        words << word(random);
    // Puts a known word into the vocabulary for the searches. With 6.5 words a title on average it
    // is drawn about 130 times over 100,000 titles, and as its index is below 800 it also names
    // the uploader of about 125 rows.
    words[10] = QStringLiteral("evening");
    QList<DownloadRecord> records;
    records.reserve(rowCount);
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-400);
    for (int i = 0; i < rowCount; ++i) {
        DownloadRecord record;
        QStringList title;
        const int length = 4 + int(random.bounded(6));
        for (int w = 0; w < length; ++w)
            title << words.at(int(random.bounded(words.size())));
        // The title's word shares its data with the vocabulary until it is written to. It detaches
        // then, so the entry in `words` stays lower-case.
        title.first()[0] = title.first()[0].toUpper();
        record.title = title.join(u' ');
        record.uploader = words.at(int(random.bounded(800))) + QStringLiteral(" Channel");
        QString id;
        for (int c = 0; c < 11; ++c)
            id += QChar(u'a' + random.bounded(26));
        record.link = QStringLiteral("https://www.youtube.com/watch?v=") + id;
        record.durationSeconds = random.bounded(3600);
        record.options.format = i % 3 == 0 ? QStringLiteral("MP4") : QStringLiteral("MP3");
        record.options.outputPath = QStringLiteral("/home/user/Downloads");
        // 99,999 steps of 340 s are about 393.5 days, so starting 400 days back keeps every row in
        // the past.
        record.started = start.addSecs(qint64(i) * 340);
        record.ended = record.started.addSecs(20);
        // Every 50th row is a failure: 2,000 rows carry a reason and no file, and the other 98,000
        // have one file each.
        record.outcome = i % 50 == 0 ? DownloadRecord::Outcome::failed : DownloadRecord::Outcome::saved;
        if (record.outcome == DownloadRecord::Outcome::failed) {
            record.reason = QStringLiteral("The download failed. Check the link and try again.");
        } else {
            // The ending follows the same i % 3 test as the format above. The two must be changed
            // together, or rows would name files that don't fit their format.
            record.files << QStringLiteral("/home/user/Downloads/") + record.title + QStringLiteral(" [") + id
                    + (i % 3 == 0 ? QStringLiteral("].mp4") : QStringLiteral("].mp3"));
            // One size goes with the one file, so both lists keep the same length.
            record.sizes << 1000000 + qint64(random.bounded(90000000));
        }
        record.ytDlpVersion = QStringLiteral("yt-dlp 2026.10.26, stable channel");
        records << record;
    }
    HistoryDatabase database(path);
    database.open();
    // All rows go in with a single call, and the database object is gone before main() opens the
    // same file.
    database.add(records);
}

} // namespace

int main(int argc, char **argv)
{
    vexlo::test::Sandbox sandbox;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString path = sandbox.makeFolder(QStringLiteral("history")) + QStringLiteral("/history.sqlite");

    QElapsedTimer timer;
    timer.start();
    // The printed time covers making the records as well as storing them.
    generate(path);
    std::printf("History of %d rows written in %.0f ms: %.1f MB\n", rowCount, timer.nsecsElapsed() / 1e6,
                QFileInfo(path).size() / 1e6);

    {
        // The database's own times, without the window.
        HistoryDatabase database(path);
        database.open();
        // The words differ in how common they are: each uploader ends in " Channel" and each link
        // contains "watch?v=", while "evening" is in a few hundred rows.
        for (const QString &typed : {QStringLiteral("evening"), QStringLiteral("a"), QStringLiteral("channel"),
                                     QStringLiteral("watch v")}) {
            HistoryQuery query;
            query.text = typed;
            timer.restart();
            // A search that gives no value is shown as 0 rows.
            const QList<qint64> ids = database.search(query).value_or(QList<qint64>{});
            const double searchMs = timer.nsecsElapsed() / 1e6;
            timer.restart();
            // mid() copes with fewer ids than a page holds, and with none at all.
            const QList<HistoryEntry> page = database.entries(ids.mid(0, HistoryListModel::pageSize));
            std::printf("Database: \"%s\" finds %lld rows in %.1f ms; their first %lld rows read in %.1f ms\n",
                        qPrintable(typed), qlonglong(ids.size()), searchMs, qlonglong(page.size()),
                        timer.nsecsElapsed() / 1e6);
        }
    }

    // Declared before the view, which keeps a pointer to it, so that the store is destroyed after
    // the view.
    HistoryStore store(path);
    HistoryView view(&store);
    view.resize(820, 600);
    view.show();
    auto *rows = view.findChild<QTableView *>(QStringLiteral("historyTable"));
    auto *field = view.findChild<QLineEdit *>(QStringLiteral("historySearch"));
    // The cast is unchecked: it holds as long as the table shows the list model itself, with no
    // proxy model in between.
    auto *list = static_cast<HistoryListModel *>(rows->model());
    // Restarted after show(), so building the window is not in this figure.
    timer.restart();
    // The row count can be right before a row has been read, so the wait also asks for the first
    // entry.
    waitFor([&] { return list->rowCount() == rowCount && list->entryAt(0).has_value(); }, 30000);
    std::printf("Window listed %d rows with the first shown in %.0f ms\n", list->rowCount(),
                timer.nsecsElapsed() / 1e6);

    bench::StallMeter meter;
    // Runs without a break through all searches and the scrolling, so the stall printed at the end
    // is the longest of the whole session.
    meter.start();
    qint64 worstMs = 0;
    for (const QString &typed : {QStringLiteral("evening"), QStringLiteral("a"), QStringLiteral("channel"),
                                 QStringLiteral("evening talk"), QStringLiteral("zzzzq"),
                                 QStringLiteral("watch v")}) {
        field->clear();
        // The row count alone would not do: a search that matches everything also lists all the
        // rows, so the query itself has to be empty first.
        waitFor([&] { return list->query().text.isEmpty(); }, 30000);
        waitFor([&] { return list->rowCount() == rowCount && list->entryAt(0).has_value(); }, 30000);
        // Keys as a quick typist presses them; the clock starts at the last.
        for (const QChar c : typed.chopped(1)) {
            // For "evening" this types "evenin" and leaves the "g" for the timed key below. For
            // "a" nothing is typed here.
            QTest::keyClick(field, c.toLatin1());
            QTest::qWait(40);
        }
        bool listed = false;
        // Connected before the last key, so its listing can't be missed. Results for a shorter
        // text such as "evenin" may still arrive late, which is why the query is compared with the
        // full text.
        const QMetaObject::Connection watching = QObject::connect(list, &HistoryListModel::listed, list,
            [&listed, list, typed] { listed = listed || list->query().text == typed; });
        timer.restart();
        QTest::keyClick(field, typed.back().toLatin1());
        waitFor([&] { return listed; }, 30000);
        // The lambda holds a reference to `listed`, which ends with this round, so the connection
        // must not outlive it.
        QObject::disconnect(watching);
        const double listedMs = timer.nsecsElapsed() / 1e6;
        // A search without results has no first row to wait for, so an empty list counts as shown.
        waitFor([&] { return list->rowCount() == 0 || list->entryAt(0).has_value(); }, 30000);
        const double shownMs = timer.nsecsElapsed() / 1e6;
        worstMs = qMax(worstMs, qint64(shownMs));
        std::printf("Search \"%s\": %d rows listed %.0f ms after the last key, first rows shown at %.0f ms\n",
                    qPrintable(typed), list->rowCount(), listedMs, shownMs);
    }
    // Scrolling through the unfiltered list reads its pages as they show.
    field->clear();
    // Scrolling has to start from the full list, since the bar's range depends on the number of
    // rows.
    waitFor([&] { return list->rowCount() == rowCount && list->entryAt(0).has_value(); }, 30000);
    QScrollBar *bar = rows->verticalScrollBar();
    for (int step = 0; step <= 50; ++step) {
        // Multiplying first keeps the steps even and the end exact: with a maximum of 1,030, step
        // 1 gives 20 and step 50 gives 1,030. Dividing first would stop at 1,000.
        bar->setValue(bar->maximum() * step / 50);
        // Gives the loop time to paint and to begin reading pages before the next jump.
        QTest::qWait(10);
    }
    // The last jump ends at the bottom, so waiting for the last row keeps the reading of its page
    // within the meter's span.
    waitFor([&] { return list->entryAt(rowCount - 1).has_value(); }, 30000);
    std::printf("Slowest search: results shown %lld ms after the last key; longest main-thread stall "
                "while typing and scrolling: %lld ms\n",
                worstMs, meter.stop());
    return 0;
}
