// The polite queue: waits between YouTube entries, and a pause after a
// rate-limit answer that ends by itself, early with Resume Now, or with Stop;
// against a loopback site that limits requests, with the real yt-dlp.
#include "bulk/bulk_download_table_model.h"
#include "bulk/bulk_queue_runner.h"
#include "bulk/queue_politeness.h"
#include "engine/ytdlp_manager.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <QCoroTask>

#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Gives the statuses as text in table order, so one comparison covers the whole queue and a
// failure prints readable names.
QStringList statusesOf(const BulkDownloadTableModel &queue)
{
    QStringList statuses;
    for (const BulkDownloadItem &item : queue.items())
        statuses << BulkDownloadItem::statusText(item.status);
    return statuses;
}

// Removes the wait between entries, leaving the pause after a rate limit as the only deliberate
// delay a test has to time.
QueuePoliteness quick(double pauseSeconds)
{
    QueuePoliteness politeness;
    politeness.minWaitSeconds = 0;
    politeness.maxWaitSeconds = 0;
    politeness.pauseSeconds = pauseSeconds;
    return politeness;
}

} // namespace

// The runner tests share one loopback server and set its request limit before starting a run. Each
// builds its own Fixture, reacts to pauseChanged while QCoro::waitFor spins the event loop, and
// checks statuses and outcome once the run has ended. The link, message and QueueWait tests need
// no server.
class TestQueuePoliteness : public QObject
{
    Q_OBJECT

    std::unique_ptr<MediaServer> media;

    struct Fixture
    {
        // Must stay above the runner, which is built with its address: members are destroyed in
        // reverse order, so the model outlives the runner.
        BulkDownloadTableModel queue;
        BulkQueueRunner runner{&queue};
        QString folder;
        QList<QUuid> order;

        Fixture(const QString &name, const QStringList &links) : folder(Sandbox::current().makeFolder(name))
        {
            installTools(FileManagerHelper());
            QList<BulkDownloadItem> items;
            for (const QString &link : links)
                items << BulkDownloadItem::make(link, QStringLiteral("MP4"), QStringLiteral("Best"), QStringLiteral("192k"));
            queue.append(items);
            // The ids come from the local list, not from the model, so the run finds its entries
            // only if append keeps the ids that make gave them.
            for (const BulkDownloadItem &item : items)
                order << item.id;
        }

        QCoro::Task<BulkQueueRunner::Outcome> start()
        {
            // The lambda takes a copy of the folder and not the fixture itself, so it stays valid
            // however late the runner asks for a request.
            const QString output = folder;
            return runner.run(order, [output] {
                DownloadRequest request;
                request.outputPath = output;
                return request;
            });
        }
    };

    // Builds addresses such as /limit/0.mp4 on the shared server, so initTestCase must have run.
    // Paths are registered for indexes 0 to 2 only; a larger count needs more files there.
    QStringList links(const QString &prefix, int count) const
    {
        QStringList result;
        for (int i = 0; i < count; ++i)
            result << media->url(QStringLiteral("/%1/%2.mp4").arg(prefix).arg(i));
        return result;
    }

private slots:
    void initTestCase()
    {
        media = std::make_unique<MediaServer>();
        // A prefix for each runner test keeps their addresses apart on the one server.
        for (const char *prefix : {"limit", "resume", "stop"}) {
            for (int i = 0; i < 3; ++i)
                media->serveFile(QStringLiteral("/%1/%2.mp4").arg(QLatin1String(prefix)).arg(i), media::progressiveMp4());
        }
    }

    void youTubeLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("youtube");
        QTest::newRow("watch") << "https://www.youtube.com/watch?v=abc" << true;
        QTest::newRow("short link") << "https://youtu.be/abc" << true;
        QTest::newRow("music") << "https://music.youtube.com/watch?v=abc" << true;
        QTest::newRow("no scheme") << "youtube.com/shorts/abc" << true;
        QTest::newRow("nocookie") << "https://www.youtube-nocookie.com/embed/abc" << true;
        // The host ends in the same letters, so a bare suffix check would accept it; a match has
        // to begin at a dot or at the start of the host.
        QTest::newRow("look-alike host") << "https://notyoutube.com/watch?v=abc" << false;
        QTest::newRow("in the path") << "https://example.org/youtube.com/watch" << false;
        QTest::newRow("loopback") << "http://127.0.0.1:8000/a.mp4" << false;
    }

    void youTubeLinks()
    {
        QFETCH(QString, url);
        QFETCH(bool, youtube);
        QCOMPARE(isYouTubeLink(url), youtube);
        // Left at its defaults on purpose: these give a YouTube link between 5000 and 10000 ms,
        // both ends included, and any other link in the table no wait.
        QueuePoliteness politeness;
        const qint64 wait = politeness.waitBefore(url).count();
        if (youtube)
            QVERIFY2(wait >= 5000 && wait <= 10000, qPrintable(QString::number(wait)));
        else
            QCOMPARE(wait, qint64(0));
    }

    void pausedMessage_data()
    {
        QTest::addColumn<bool>("youtube");
        QTest::addColumn<QString>("text");
        QTest::newRow("YouTube") << true << "Paused until 14:05 because YouTube is limiting requests";
        QTest::newRow("another site") << false << "Paused until 14:05 because the site is limiting requests";
    }

    void pausedMessage()
    {
        QFETCH(bool, youtube);
        QFETCH(QString, text);
        // The 40 seconds show that the time is cut to the minute, not rounded: the text says
        // 14:05, not 14:06.
        const QDateTime until(QDate(2026, 12, 30), QTime(14, 5, 40), Qt::LocalTime);
        QCOMPARE(vexlo::pausedMessage(until, youtube), text);
    }

    // The site refuses the second entry's requests: that entry goes back to
    // Pending, the run pauses with its line and goes on by itself, and every
    // entry ends Completed.
    void rateLimitPausesAndResumesByItself()
    {
        Fixture f(QStringLiteral("limit"), links(QStringLiteral("limit"), 3));
        f.runner.setPoliteness(quick(3));
        QSignalSpy pauses(&f.runner, &BulkQueueRunner::pauseChanged);
        QStringList seen;
        QDateTime until;
        // The state is read inside the signal because the pause is over by the time waitFor
        // returns. The signal also fires when the pause ends, hence the isPaused check; one pause
        // leaves two texts in the list, statuses first, then the message.
        connect(&f.runner, &BulkQueueRunner::pauseChanged, this, [&] {
            if (f.runner.isPaused()) {
                seen << statusesOf(f.queue).join(u',');
                until = f.runner.pausedUntil();
                seen << f.runner.pauseMessage();
            }
        });
        // Each entry costs yt-dlp about two requests; the third request is refused.
        media->limitRequests(2, 1);
        QElapsedTimer clock;
        clock.start();
        const BulkQueueRunner::Outcome outcome = QCoro::waitFor(f.start());

        QCOMPARE(statusesOf(f.queue), (QStringList{"Completed", "Completed", "Completed"}));
        QCOMPARE(outcome.completed, 3);
        QCOMPARE(outcome.failed, 0);
        QCOMPARE(pauses.size(), 2);  // began, ended
        // Captured as the pause began: the first entry is done, the refused one is already back to
        // Pending, and the third has not started.
        QCOMPARE(seen.value(0), QStringLiteral("Completed,Pending,Pending"));
        QCOMPARE(seen.value(1), vexlo::pausedMessage(until, false));
        QVERIFY(!f.runner.isPaused());
        // Proves that the three-second pause was really waited out; the 100 ms of slack allow for
        // a timer that fires slightly early.
        QVERIFY2(clock.elapsed() >= 2900, qPrintable(QString::number(clock.elapsed())));
        // Exactly one file for each entry, so the refused attempt left nothing extra behind in the
        // folder.
        QCOMPARE(QDir(f.folder).entryList(QDir::Files).size(), 3);
    }

    void resumeNowEndsThePause()
    {
        Fixture f(QStringLiteral("resume"), links(QStringLiteral("resume"), 2));
        // An hour is far longer than the test may take, so a run that finishes under the
        // ten-minute check below can only have been resumed early.
        f.runner.setPoliteness(quick(3600));
        // Resuming 100 ms later, from the event loop, lets the runner finish emitting the signal
        // and settle into its pause first. The runner is also the timer's context object, so the
        // call is dropped if it is destroyed before then.
        connect(&f.runner, &BulkQueueRunner::pauseChanged, this, [&] {
            if (f.runner.isPaused())
                QTimer::singleShot(100, &f.runner, &BulkQueueRunner::resumeNow);
        });
        // With no requests let through first, the very first one is refused and the pause begins
        // before any entry has completed.
        media->limitRequests(0, 1);
        QElapsedTimer clock;
        clock.start();
        const BulkQueueRunner::Outcome outcome = QCoro::waitFor(f.start());
        QCOMPARE(statusesOf(f.queue), (QStringList{"Completed", "Completed"}));
        QCOMPARE(outcome.completed, 2);
        QVERIFY(clock.elapsed() < 600000);
    }

    // Stop during the pause ends the run at once; the entry put back stays
    // unfinished for the next run, and nothing else starts.
    void stopDuringThePause()
    {
        Fixture f(QStringLiteral("stop"), links(QStringLiteral("stop"), 3));
        f.runner.setPoliteness(quick(3600));
        connect(&f.runner, &BulkQueueRunner::pauseChanged, this, [&] {
            if (f.runner.isPaused())
                QTimer::singleShot(100, &f.runner, &BulkQueueRunner::stopAll);
        });
        // Two requests pass, enough for the first entry; the long run of refusals after them means
        // that the second could not slip through if it were tried again.
        media->limitRequests(2, 100);
        const BulkQueueRunner::Outcome outcome = QCoro::waitFor(f.start());
        // The server outlives this test, so the unused refusals are cleared here, ahead of the
        // checks, because a failing check returns at once and would skip it.
        media->limitRequests(-1, 0);
        // Stop marks the entry that was put back as Cancelled, while the third, never started,
        // keeps its Pending.
        QCOMPARE(statusesOf(f.queue), (QStringList{"Completed", "Cancelled", "Pending"}));
        QCOMPARE(outcome.completed, 1);
        QCOMPARE(outcome.failed, 0);
        QVERIFY(!f.runner.isPaused());
        QVERIFY(!f.runner.isRunning());
    }

    // The wait between YouTube entries ends with a Stop as well.
    void stopDuringTheWaitBetweenEntries()
    {
        QueueWait wait;
        // Must be armed before the wait begins, since waitFor blocks this function and only its
        // event loop can deliver the stop. The wait answers false when stopped and true when it
        // runs its full time.
        QTimer::singleShot(100, &wait, &QueueWait::stop);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!QCoro::waitFor(wait.wait(std::chrono::minutes(10))));
        QVERIFY(clock.elapsed() < 60000);
        // A later wait of the same (stopped) run ends at once; a fresh run waits.
        QVERIFY(!QCoro::waitFor(wait.wait(std::chrono::minutes(10))));
        // The stop is remembered until this call; without it the 50 ms wait below would also end
        // at once and answer false.
        wait.reset();
        QVERIFY(QCoro::waitFor(wait.wait(std::chrono::milliseconds(50))));
    }
};

VEXLO_TEST_MAIN(TestQueuePoliteness)
#include "tst_queue_politeness.moc"
