// The queue runner's outcome rules against an engine that plays a script:
// each entry's end, Stop All, a skipped and a stopped entry, the pause after
// a rate limit, the one check for a newer yt-dlp after a site change, and a
// batch's yt-dlp that dies. Both ways of running (one yt-dlp for a run of
// entries, one per entry) where both apply, and several hosts at once.
#include "bulk/bulk_download_table_model.h"
#include "bulk/bulk_queue_runner.h"
#include "fake_queue_engine.h"
#include "support/test_sandbox.h"

#include <QSignalSpy>
#include <QtTest/QtTest>

#include <QCoroTask>

using namespace vexlo;
using namespace vexlo::test;

namespace {

struct Fixture
{
    std::shared_ptr<EngineScript> script = std::make_shared<EngineScript>();
    BulkDownloadTableModel queue;
    BulkQueueRunner runner{&queue, nullptr, FakeQueueEngine::maker(script)};
    QList<QUuid> order;

    Fixture(int count, bool batch) : Fixture(linksOf(count), batch) {}
    Fixture(const QStringList &links, bool batch)
    {
        runner.setBatchMode(batch);
        QueuePoliteness politeness;
        politeness.pauseSeconds = 0.05;
        politeness.minWaitSeconds = 0;
        politeness.maxWaitSeconds = 0;
        runner.setPoliteness(politeness);
        QList<BulkDownloadItem> items;
        for (const QString &one : links)
            items << BulkDownloadItem::make(one, QStringLiteral("MP4"), QStringLiteral("Best"),
                                            QStringLiteral("192k"));
        queue.append(items);
        for (const BulkDownloadItem &item : items)
            order << item.id;
    }

    static QString link(int i) { return QStringLiteral("https://127.0.0.1/e%1").arg(i); }
    static QStringList linksOf(int count)
    {
        QStringList links;
        for (int i = 0; i < count; ++i)
            links << link(i);
        return links;
    }
    QUuid id(int i) const { return order.at(i); }
    const BulkDownloadItem &entry(int i) const { return *queue.find(id(i)); }

    QCoro::Task<BulkQueueRunner::Outcome> start()
    {
        return runner.run(order, [] { return DownloadRequest(); });
    }
    BulkQueueRunner::Outcome run() { return QCoro::waitFor(start()); }

    QStringList statuses() const
    {
        QStringList all;
        for (const BulkDownloadItem &item : queue.items())
            all << BulkDownloadItem::statusText(item.status);
        return all;
    }
    // What the window does on Stop Selected of these entries.
    void stopSelected(const QSet<QUuid> &ids)
    {
        for (const QUuid &running : runner.runningIds()) {
            if (ids.contains(running))
                runner.stopEntry(running);
        }
        for (const QUuid &one : ids)
            queue.setStatus(one, DownloadStatus::cancelled, 0);
        runner.skipEntries(ids);
    }
};

void addModes()
{
    QTest::addColumn<bool>("batch");
    QTest::newRow("one yt-dlp for the run") << true;
    QTest::newRow("one yt-dlp per entry") << false;
}

} // namespace

class BulkQueueRunnerTest : public QObject
{
    Q_OBJECT

private slots:
    void eachEntryEndsOnItsOwn_data()
    {
        addModes();
    }

    void eachEntryEndsOnItsOwn()
    {
        QFETCH(bool, batch);
        Fixture f(3, batch);
        f.script->attempts[Fixture::link(1)] = {Attempt::fail};
        f.script->attempts[Fixture::link(2)] = {Attempt::alreadyThere};
        QSignalSpy recorded(&f.runner, &BulkQueueRunner::outcomeRecorded);
        QSignalSpy failed(&f.runner, &BulkQueueRunner::entryFailed);

        const BulkQueueRunner::Outcome outcome = f.run();
        QCOMPARE(f.statuses(), (QStringList{"Completed", "Failed", "Completed"}));
        QCOMPARE(outcome.completed, 2);
        QCOMPARE(outcome.failed, 1);
        QCOMPARE(f.entry(0).progress, 100.0);
        QCOMPARE(f.entry(1).progress, 0.0);
        QCOMPARE(f.entry(0).detail, QString());
        QCOMPARE(f.entry(1).detail, FakeQueueEngine::failureOf(Attempt::fail).description());
        QCOMPARE(f.entry(2).detail, QStringLiteral("Already downloaded"));
        QCOMPARE(recorded.size(), 3);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(f.script->calls.size(), batch ? 1 : 3);
        QCOMPARE(f.script->begun, (QStringList{Fixture::link(0), Fixture::link(1), Fixture::link(2)}));
        QVERIFY(!f.runner.isRunning());
    }

    // Each entry keeps the codec preference and audio language it was added
    // with, whatever the window holds now; a batch never mixes them.
    void entriesKeepTheirTrackChoice_data()
    {
        addModes();
    }

    void entriesKeepTheirTrackChoice()
    {
        QFETCH(bool, batch);
        Fixture f(0, batch);
        const QStringList &codecs = download_values::codecPreferences();
        DownloadOptions added;
        added.format = QStringLiteral("MP4");
        added.codecPreference = codecs.at(2);
        added.preferredAudioLanguage = QStringLiteral("fr");
        // The last is from a queue before the choices were kept.
        const QList<BulkDownloadItem> items{
            BulkDownloadItem::make(Fixture::link(0), added), BulkDownloadItem::make(Fixture::link(1), added),
            BulkDownloadItem::make(Fixture::link(2), QStringLiteral("MP4"), QStringLiteral("1080p"),
                                   QStringLiteral("192k"))};
        f.queue.append(items);
        for (const BulkDownloadItem &item : items)
            f.order << item.id;
        const BulkQueueRunner::Outcome outcome = QCoro::waitFor(f.runner.run(f.order, [&] {
            DownloadRequest now;
            now.codecPreference = codecs.at(1);
            now.preferredAudioLanguage = QStringLiteral("de");
            return now;
        }));
        QCOMPARE(outcome.completed, 3);
        const QStringList kept{codecs.at(2), QStringLiteral("fr")};
        const QStringList before{codecs.at(0), QString()};
        if (batch)
            QCOMPARE(f.script->trackChoices, (QList<QStringList>{kept, before}));
        else
            QCOMPARE(f.script->trackChoices, (QList<QStringList>{kept, kept, before}));
    }

    void stopAllStartsNothingMore_data()
    {
        addModes();
    }

    void stopAllStartsNothingMore()
    {
        QFETCH(bool, batch);
        Fixture f(3, batch);
        f.script->attempts[Fixture::link(1)] = {Attempt::hang};
        auto running = f.start();
        QTRY_COMPARE(f.runner.currentId(), f.id(1));
        // As the window does: every unfinished entry is Cancelled.
        f.runner.stopAll();
        f.queue.setStatusWhere([](const BulkDownloadItem &item) { return item.status != DownloadStatus::completed; },
                               DownloadStatus::cancelled, 0);
        const BulkQueueRunner::Outcome outcome = QCoro::waitFor(std::move(running));
        QCOMPARE(f.statuses(), (QStringList{"Completed", "Cancelled", "Cancelled"}));
        QCOMPARE(outcome.completed, 1);
        QCOMPARE(outcome.failed, 0);
        QCOMPARE(f.script->begun, (QStringList{Fixture::link(0), Fixture::link(1)}));
        QVERIFY(f.entry(1).detail.isEmpty());
    }

    // Stop Selected of the running entry and of one after it: the run goes
    // on with the next entry and never begins the skipped one.
    void stoppedAndSkippedEntriesArePassedOver_data()
    {
        addModes();
    }

    void stoppedAndSkippedEntriesArePassedOver()
    {
        QFETCH(bool, batch);
        Fixture f(3, batch);
        f.script->attempts[Fixture::link(0)] = {Attempt::hang};
        auto running = f.start();
        QTRY_COMPARE(f.runner.currentId(), f.id(0));
        f.stopSelected({f.id(0), f.id(1)});
        const BulkQueueRunner::Outcome outcome = QCoro::waitFor(std::move(running));
        QCOMPARE(f.statuses(), (QStringList{"Cancelled", "Cancelled", "Completed"}));
        QCOMPARE(outcome.completed, 1);
        QCOMPARE(outcome.failed, 0);
        QCOMPARE(f.script->begun, (QStringList{Fixture::link(0), Fixture::link(2)}));
    }

    // A rate limit is not the entry's fault: the run pauses, says until
    // when, and tries the entry again after the pause.
    void aRateLimitPausesAndTriesAgain_data()
    {
        addModes();
    }

    void aRateLimitPausesAndTriesAgain()
    {
        QFETCH(bool, batch);
        Fixture f(3, batch);
        f.script->attempts[Fixture::link(1)] = {Attempt::rateLimit};
        QStringList pauses;
        QObject::connect(&f.runner, &BulkQueueRunner::pauseChanged, [&f, &pauses] {
            pauses << (f.runner.isPaused() ? f.runner.pauseMessage() : QString());
            if (f.runner.isPaused())
                QCOMPARE(BulkDownloadItem::statusText(f.entry(1).status), QStringLiteral("Pending"));
        });
        const BulkQueueRunner::Outcome outcome = f.run();
        QCOMPARE(f.statuses(), (QStringList{"Completed", "Completed", "Completed"}));
        QCOMPARE(outcome.completed, 3);
        QCOMPARE(outcome.failed, 0);
        QCOMPARE(pauses.size(), 2);
        QVERIFY2(pauses.first().startsWith(QStringLiteral("Paused until ")), qPrintable(pauses.first()));
        QCOMPARE(pauses.last(), QString());
        QCOMPARE(f.script->begun,
                 (QStringList{Fixture::link(0), Fixture::link(1), Fixture::link(1), Fixture::link(2)}));
    }

    // A failure the way a site change fails asks once for a newer yt-dlp;
    // with one, the entry is tried again in the same run.
    void aSiteChangeChecksOnceForANewerYtdlp_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::addColumn<bool>("updated");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<int>("retried");
        const QStringList retried{"Completed", "Completed", "Completed"};
        const QStringList kept{"Failed", "Failed", "Completed"};
        QTest::newRow("one yt-dlp for the run, updated") << true << true << retried << 1;
        QTest::newRow("one yt-dlp per entry, updated") << false << true << retried << 1;
        QTest::newRow("one yt-dlp for the run, none newer") << true << false << kept << 0;
        QTest::newRow("one yt-dlp per entry, none newer") << false << false << kept << 0;
    }

    void aSiteChangeChecksOnceForANewerYtdlp()
    {
        QFETCH(bool, batch);
        QFETCH(bool, updated);
        QFETCH(QStringList, statuses);
        QFETCH(int, retried);
        Fixture f(3, batch);
        // The first entry fails so; without a newer yt-dlp the second one
        // does too, and is not checked for again.
        f.script->attempts[Fixture::link(0)] = {Attempt::siteChange};
        if (!updated)
            f.script->attempts[Fixture::link(1)] = {Attempt::siteChange};
        int checks = 0;
        f.runner.setBreakageCheck([&checks, updated](StatusHandler) -> QCoro::Task<BreakageCheck> {
            ++checks;
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            BreakageCheck check;
            check.result = updated ? BreakageCheck::Result::updated : BreakageCheck::Result::noneNewer;
            check.version = QStringLiteral("2099.01.01");
            co_return check;
        });
        QSignalSpy checked(&f.runner, &BulkQueueRunner::breakageChecked);
        const BulkQueueRunner::Outcome outcome = f.run();
        QCOMPARE(f.statuses(), statuses);
        QCOMPARE(checks, 1);
        QCOMPARE(checked.size(), 1);
        QCOMPARE(checked.first().at(1).toInt(), retried);
        QCOMPARE(outcome.completed, int(statuses.count(QStringLiteral("Completed"))));
        QCOMPARE(outcome.failed, int(statuses.count(QStringLiteral("Failed"))));
        if (!updated) {
            const QString failure = FakeQueueEngine::failureOf(Attempt::siteChange).description();
            QVERIFY2(f.entry(0).detail.startsWith(failure) && f.entry(0).detail.size() > failure.size(),
                     qPrintable(f.entry(0).detail));
        }
    }

    // A batch's yt-dlp that dies: its entry failed, the rest stay Pending
    // for the next start, and the run ends.
    void aBatchThatDiesEndsTheRun()
    {
        Fixture f(3, true);
        f.script->attempts[Fixture::link(1)] = {Attempt::die};
        const BulkQueueRunner::Outcome outcome = f.run();
        QCOMPARE(f.statuses(), (QStringList{"Completed", "Failed", "Pending"}));
        QCOMPARE(outcome.completed, 1);
        QCOMPARE(outcome.failed, 1);
        QCOMPARE(f.entry(1).detail, description(YtdlpError::downloadFailed));
        QCOMPARE(f.script->calls.size(), 1);
    }

    // Entries of different hosts download at once, on as many lanes as
    // allowed; those of one host, and every YouTube address, one at a time.
    // Each running entry has its own progress and its own Stop.
    void hostsDownloadSideBySide_data()
    {
        addModes();
    }

    void hostsDownloadSideBySide()
    {
        QFETCH(bool, batch);
        const QStringList links{"https://a.test/1", "https://a.test/2", "https://b.test/1",
                                "https://www.youtube.com/watch?v=one", "https://youtu.be/two", "https://c.test/1"};
        Fixture f(links, batch);
        f.runner.setParallelHosts(3);
        for (const int hanging : {0, 2, 3})
            f.script->attempts[links.at(hanging)] = {Attempt::hang};
        auto run = f.start();
        const auto running = [&f] {
            const QList<QUuid> ids = f.runner.runningIds();
            return QSet<QUuid>(ids.cbegin(), ids.cend());
        };
        QTRY_COMPARE(running(), (QSet<QUuid>{f.id(0), f.id(2), f.id(3)}));
        for (const int i : {0, 2, 3})
            QCOMPARE(f.entry(i).progress, 50.0);
        // The lane of b.test takes the next host's entries.
        f.stopSelected({f.id(2)});
        QTRY_COMPARE(BulkDownloadItem::statusText(f.entry(5).status), QStringLiteral("Completed"));
        QCOMPARE(f.runner.runningIds().size(), 2);
        f.stopSelected({f.id(0)});
        f.stopSelected({f.id(3)});
        const BulkQueueRunner::Outcome outcome = QCoro::waitFor(std::move(run));
        QCOMPARE(f.statuses(),
                 (QStringList{"Cancelled", "Completed", "Cancelled", "Cancelled", "Completed", "Completed"}));
        QCOMPARE(outcome.completed, 3);
        QCOMPARE(f.script->mostRunning, 3);
        QCOMPARE(f.script->mostOfOneHost, 1);
    }

    void hostKeys_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::newRow("YouTube") << "https://www.youtube.com/watch?v=a" << "youtube";
        QTest::newRow("short YouTube") << "https://youtu.be/a" << "youtube";
        QTest::newRow("site") << "https://Example.com/a" << "example.com";
        QTest::newRow("www") << "https://www.example.com/b" << "example.com";
        QTest::newRow("port") << "http://127.0.0.1:8080/c" << "127.0.0.1:8080";
    }

    void hostKeys()
    {
        QFETCH(QString, url);
        QFETCH(QString, key);
        QCOMPARE(BulkQueueRunner::hostKey(url), key);
    }
};

VEXLO_TEST_MAIN(BulkQueueRunnerTest)
#include "tst_bulk_queue_runner.moc"
