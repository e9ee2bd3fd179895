// The desktop is asked not to suspend while downloads and cuts run, through
// stand-ins for the portal and logind on buses of the test's own (the real
// portal needs a running desktop).
#include "cutter/media_cut_job.h"
#include "engine/ytdlp_manager.h"
#include "platform/sleep_inhibitor.h"
#include "support/inhibit_services.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/notification_service.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QTimer>
#include <QtTest/QtTest>

#include <QCoroTask>

#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Drops the result so that a download fits the same task type as a cut. An exception still passes
// through the co_await.
QCoro::Task<void> done(QCoro::Task<DownloadResult> task)
{
    co_await std::move(task);
}

// Turns the end of a task into a value: true for an Error, false for a normal end, ready to
// compare with the fails column. Other exception types are not caught here and reach whoever
// waits.
QCoro::Task<bool> throws(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const Error &) {
        co_return true;
    }
    co_return false;
}

} // namespace

// The tests share one inhibitor for the whole process, and the lists of requests in the two
// services keep growing from test to test. Portal requests are therefore compared with a count
// taken at the start of each test. The logind checks use plain numbers, which hold because
// logindWithoutPortal is the only test that makes logind answer and it runs last.
class TestSleepInhibitor : public QObject
{
    Q_OBJECT

    // Made before anything touches either bus.
    PrivateSessionBus sessionBus;
    // D-Bus clients take the address of the system bus from this variable, so calls to logind land
    // on a private bus too.
    PrivateSessionBus systemBus{"DBUS_SYSTEM_BUS_ADDRESS"};
    std::unique_ptr<PortalInhibitService> portal;
    std::unique_ptr<LogindInhibitService> logind;
    std::unique_ptr<MediaServer> server;
    std::unique_ptr<YtdlpManager> engine;

    SleepInhibitor &inhibitor() { return SleepInhibitor::shared(); }

private slots:
    // The services need the bus addresses, so they are made here and not with the members, and
    // both must be registered before the first hold is taken.
    void initTestCase()
    {
        QVERIFY(!sessionBus.address().isEmpty() && !systemBus.address().isEmpty());
        portal = std::make_unique<PortalInhibitService>(sessionBus.address());
        logind = std::make_unique<LogindInhibitService>(systemBus.address());
        QVERIFY(portal->registered && logind->registered);
        engine = std::make_unique<YtdlpManager>();
        installTools(engine->fileManager);
        server = std::make_unique<MediaServer>();
        server->serveFile(QStringLiteral("/clip.mp4"), media::progressiveMp4());
        server->serveFile(QStringLiteral("/slow/clip.mp4"), media::progressiveMp4(), 6000);
    }

    void cleanupTestCase()
    {
        // The engine goes first, so that the server outlives any connection the engine still has.
        engine.reset();
        server.reset();
    }

    // Runs after each test and each data row, so a leaked hold is caught where it arose. The count
    // of holds must be zero at once, while the services learn of a release over the bus and are
    // given time.
    void cleanup()
    {
        QCOMPARE(inhibitor().holds(), 0);
        QTRY_COMPARE(portal->open(), 0);
        QTRY_COMPARE(logind->open(), 0);
    }

    // Holds overlap: the first asks once, the last one going releases.
    void portalWhileHeld()
    {
        const qsizetype before = portal->asked.size();
        SleepInhibitor::Hold first = SleepInhibitor::hold();
        // The portal answers over the bus, so via changes only once the event loop has run.
        QTRY_VERIFY(inhibitor().via() == SleepInhibitor::Via::portal);
        QCOMPARE(portal->asked.size(), before + 1);
        QCOMPARE(portal->asked.last().flags, 4u | 8u); // suspend and idle
        QVERIFY(!portal->asked.last().reason.isEmpty());
        {
            // Goes from one hold to two and back to one within the block, which must cause neither
            // a new request nor a release.
            const SleepInhibitor::Hold second = SleepInhibitor::hold();
        }
        // A move hands the hold over. If first still released it as well, open would drop to 0
        // while moved is alive.
        SleepInhibitor::Hold moved = std::move(first);
        // There is no signal for something that should not happen, so a wrong release gets a fixed
        // time to arrive.
        QTest::qWait(50);
        QCOMPARE(portal->open(), 1);
        QCOMPARE(portal->asked.size(), before + 1);
        moved.release();
        QTRY_COMPARE(portal->open(), 0);
        QVERIFY(inhibitor().via() == SleepInhibitor::Via::none);
        QVERIFY(logind->asked.isEmpty());
    }

    // Work that ends before the desktop answered still releases what the
    // answer brings.
    void releasedBeforeTheAnswer()
    {
        const qsizetype before = portal->asked.size();
        // The temporary is released in the same statement, before the event loop can deliver an
        // answer. The request still goes out, so the count rises by one.
        SleepInhibitor::hold().release();
        QTRY_COMPARE(portal->asked.size(), before + 1);
        QTRY_COMPARE(portal->open(), 0);
        QVERIFY(inhibitor().via() == SleepInhibitor::Via::none);
    }

    // Every way a download or a cut ends gives the inhibition back.
    void workReleasesOnEveryEnd_data()
    {
        // work is a verb and its argument, split at the space: "stop /slow/clip.mp4" starts a
        // download of that path and cancels it. A stopped download is expected to end with an
        // Error, like a failed one.
        QTest::addColumn<QString>("work");
        QTest::addColumn<bool>("fails");
        QTest::newRow("download saved") << QStringLiteral("download /clip.mp4") << false;
        QTest::newRow("download failed") << QStringLiteral("download /missing.mp4") << true;
        QTest::newRow("download stopped") << QStringLiteral("stop /slow/clip.mp4") << true;
        QTest::newRow("cut saved") << QStringLiteral("cut clip") << false;
        QTest::newRow("cut failed") << QStringLiteral("cut missing") << true;
    }
    void workReleasesOnEveryEnd()
    {
        QFETCH(QString, work);
        QFETCH(bool, fails);
        const QStringList words = work.split(u' ');
        const qsizetype before = portal->asked.size();
        bool heldWhileRunning = false;
        QCoro::Task<void> task;
        if (words.first() == QLatin1String("cut")) {
            MediaCut cut;
            cut.ffmpegPath = engine->fileManager.ffmpegPath;
            cut.ffprobePath = engine->fileManager.ffprobePath;
            cut.inputPath = words.last() == QLatin1String("clip")
                                ? media::progressiveMp4()
                                : Sandbox::current().home() + QStringLiteral("/missing.mp4");
            cut.outputPath = Sandbox::current().makeFolder(QStringLiteral("cut")) + QStringLiteral("/clip.mp4");
            cut.startTime = 0;
            cut.endTime = 0.5;
            task = cutMediaWithFFmpeg(cut);
        } else {
            DownloadRequest request;
            request.url = server->url(words.last());
            request.format = QStringLiteral("MP4");
            request.outputPath = Sandbox::current().makeFolder(QStringLiteral("downloads"));
            const bool stop = words.first() == QLatin1String("stop");
            // The task runs on after this block has ended, so stop, which is local to it, is
            // captured by value. heldWhileRunning belongs to the whole function and can be
            // captured by reference.
            task = done(engine->downloadVideo(
                request,
                [&, stop](double) {
                    heldWhileRunning |= inhibitor().via() == SleepInhibitor::Via::portal;
                    // Cancelling from a zero timer lets the progress callback return first, so the
                    // engine is not entered again from inside its own call. With the engine as
                    // context, the timer cannot fire once the engine is gone.
                    if (stop)
                        QTimer::singleShot(0, engine.get(), [this] { engine->cancelActiveDownloads(); });
                },
                {}));
        }
        // Held from the start of the call.
        heldWhileRunning |= inhibitor().holds() == 1;
        QCOMPARE(QCoro::waitFor(throws(std::move(task))), fails);
        QVERIFY(heldWhileRunning);
        QCOMPARE(inhibitor().holds(), 0);
        // One job makes one request, however it ends.
        QCOMPARE(portal->asked.size(), before + 1);
        QTRY_COMPARE(portal->open(), 0);
    }

    // Without a portal, logind keeps the machine awake.
    void logindWithoutPortal()
    {
        portal->setPresent(false);
        // A failed check returns from the test at once; the guard brings the portal back on that
        // path as well.
        const auto present = qScopeGuard([this] { portal->setPresent(true); });
        const qsizetype before = portal->asked.size();
        SleepInhibitor::Hold held = SleepInhibitor::hold();
        QTRY_VERIFY(inhibitor().via() == SleepInhibitor::Via::logind);
        QCOMPARE(portal->asked.size(), before);
        QCOMPARE(logind->asked.size(), 1);
        QCOMPARE(logind->asked.last().what, QStringLiteral("sleep:idle"));
        QCOMPARE(logind->asked.last().who, QStringLiteral("Vexlo"));
        // In block mode logind holds off sleep for as long as the lock is kept, where delay mode
        // would only postpone it for a short time.
        QCOMPARE(logind->asked.last().mode, QStringLiteral("block"));
        QCOMPARE(logind->open(), 1);
        held.release();
        QTRY_COMPARE(logind->open(), 0);
        QVERIFY(inhibitor().via() == SleepInhibitor::Via::none);
    }
};

VEXLO_TEST_MAIN(TestSleepInhibitor)
#include "tst_sleep_inhibitor.moc"
