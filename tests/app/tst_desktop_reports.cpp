// What the windows tell the desktop, on a private session bus: a
// notification when work ends while the window is in the background, whose
// click shows the result in the file manager, and the taskbar entry's
// progress while a job runs, cleared after.
#include "app/vexlo_app.h"
#include "bulk/bulk_download_view.h"
#include "bulk/bulk_download_view_model.h"
#include "cutter/cutter_fixtures.h"
#include "cutter/media_cutter_view.h"
#include "cutter/media_cutter_view_model.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"
#include "support/option_edits.h"
#include "support/notification_service.h"
#include "support/recording_prompts.h"
#include "support/test_sandbox.h"
#include "ui/taskbar_progress.h"

#include <QDBusConnection>
#include <QtTest/QtTest>

#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {
// Every progress update of the cut test has to carry this URI, which names the application by its
// desktop file.
const QString appUri = QStringLiteral("application://app.vexlo.Vexlo.desktop");
QString fileUri(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}
} // namespace

class DesktopReportsTest : public QObject
{
    Q_OBJECT

private:
    // One bus for the whole run. Each test registers its own services on its address, so recorded
    // calls and notification ids start afresh.
    std::unique_ptr<PrivateSessionBus> bus;

private slots:
    void initTestCase()
    {
        // Qt opens its session bus connection on first use and then keeps it, so the private bus
        // has to exist before the next line asks for one.
        bus = std::make_unique<PrivateSessionBus>();
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        VexloApp::applyIdentity(*qApp);
        pointComponentsAtClosedPort();
        cutter::installMediaTools(FileManagerHelper());
    }

    void cutInTheBackgroundNotifiesAndShowsProgress()
    {
        // The listeners come before the view, so that no report can be sent before somebody
        // records it.
        NotificationService notifications(bus->address());
        FileManagerService fileManager(bus->address());
        LauncherEntryWatcher launcher(bus->address());
        QVERIFY(notifications.isRegistered() && fileManager.registered && launcher.isListening());

        // The test neither shows nor activates this view, which is what makes it a window in the
        // background.
        MediaCutterView view;
        MediaCutterViewModel &model = *view.viewModel();
        // The spy is connected before the file is chosen, so an early signal still counts; the cut
        // settings wait until the media has been read.
        QSignalSpy loaded(&model, &MediaCutterViewModel::mediaInfoLoaded);
        model.selectInputFile(cutter::fiveSecondVideo());
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("background-cut"));
        model.setOutputPath(folder);
        model.setStartTime(QStringLiteral("00:00:01"));
        model.setEndTime(QStringLiteral("00:00:03"));
        model.cutMedia();
        QTRY_VERIFY_WITH_TIMEOUT(!model.isCutTaskRunning(), 120000);

        QTRY_COMPARE(notifications.received.size(), 1);
        QCOMPARE(notifications.received.first(),
                 qMakePair(QStringLiteral("Media clip saved"), QStringLiteral("five_cut.mp4")));
        // "default" is the action key that the desktop notification protocol uses for a click on
        // the notification itself.
        QVERIFY(notifications.actions.first().contains(QStringLiteral("default")));
        notifications.invoke(1, QStringLiteral("default"));
        QTRY_COMPARE(fileManager.shown, QStringList{fileUri(folder + QStringLiteral("/five_cut.mp4"))});

        // The emptiness check comes first because last() on an empty list is invalid. The final
        // update has to hide the progress again.
        QTRY_VERIFY(!launcher.updates.isEmpty() && !launcher.updates.last().visible);
        // A hidden last update alone would also fit a run that showed no progress, so at least one
        // visible update is required.
        QVERIFY(std::any_of(launcher.updates.cbegin(), launcher.updates.cend(),
                            [](const auto &update) { return update.visible; }));
        for (const LauncherEntryWatcher::Update &update : std::as_const(launcher.updates)) {
            QCOMPARE(update.appUri, appUri);
            QVERIFY(update.progress >= 0 && update.progress <= 1);
        }
    }

    void downloadInTheBackgroundNotifies()
    {
        NotificationService notifications(bus->address());
        FileManagerService fileManager(bus->address());
        MainWindowView view;
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("saved-here"));
        // Emitting the signal by hand tests the window's reaction without a real download.
        emit view.viewModel()->downloadFinished(true, folder);
        QTRY_COMPARE(notifications.received.size(), 1);
        QCOMPARE(notifications.received.first(),
                 qMakePair(QStringLiteral("Download finished"), QStringLiteral("Saved in ") + folder + u'.'));
        // The notification's own button does what a click does.
        notifications.invoke(1, QStringLiteral("show-in-folder"));
        QTRY_COMPARE(fileManager.shown, QStringList{fileUri(folder)});
        // A click on someone else's notification, or an unknown action, does nothing.
        notifications.invoke(77, QStringLiteral("default"));
        notifications.invoke(1, QStringLiteral("delete"));

        // A failed download offers no action, so its notification has nothing to click.
        emit view.viewModel()->downloadFinished(false, folder);
        QTRY_COMPARE(notifications.received.size(), 2);
        QCOMPARE(notifications.received.last().first, QStringLiteral("Download failed"));
        QVERIFY(notifications.actions.last().isEmpty());
        // Shows nothing by itself: the pause gives a wrong call time to arrive, so that the count
        // below covers the foreign id and the unknown action too.
        QTest::qWait(200);
        QCOMPARE(fileManager.shown.size(), 1);
    }

    void queueRunClickShowsTheOutputFolder()
    {
        NotificationService notifications(bus->address());
        FileManagerService fileManager(bus->address());
        BulkDownloadView view;
        emit view.viewModel()->runEnded(3, 1);
        QTRY_COMPARE(notifications.received.size(), 1);
        QCOMPARE(notifications.received.first(),
                 qMakePair(QStringLiteral("Bulk downloads finished"), QStringLiteral("3 completed, 1 failed.")));
        notifications.invoke(1, QStringLiteral("default"));
        // The signal carries only the two counts, so the expected folder is read from the view's
        // own options.
        QTRY_COMPARE(fileManager.shown, QStringList{fileUri(test::optionsOf(view.viewModel())->options().outputPath)});
    }

    void activeWindowIsNotNotified()
    {
        NotificationService notifications(bus->address());
        MainWindowView view;
        view.show();
        view.activateWindow();
        if (!QTest::qWaitForWindowActive(&view))
            QSKIP("This platform does not activate windows.");
        emit view.viewModel()->downloadFinished(true, QStringLiteral("/tmp"));
        // A missing notification can only be seen by waiting a while; 300 ms is the time a wrong
        // one gets.
        QTest::qWait(300);
        QVERIFY(notifications.received.isEmpty());
    }

    void taskbarShowsTheMeanOfRunningJobs()
    {
        LauncherEntryWatcher launcher(bus->address());
        TaskbarProgress &taskbar = TaskbarProgress::shared();
        QObject first;
        // Held by pointer so that the test can destroy this job while the other one still runs.
        auto second = std::make_unique<QObject>();
        taskbar.setProgress(&first, 0.5);
        taskbar.setProgress(second.get(), 0.25);
        taskbar.setProgress(second.get(), 0.251); // the same whole percent: nothing sent
        QTRY_COMPARE(launcher.updates.size(), 2);
        // The mean of 0.5 and 0.25 is 0.375, cut down to whole percent: 0.37. With 0.251 it is
        // 0.3755, still 37 percent, hence no third update.
        QCOMPARE(launcher.updates.last().progress, 0.37);
        QVERIFY(launcher.updates.last().visible);
        second.reset(); // a job that goes away has ended
        QTRY_COMPARE(launcher.updates.size(), 3);
        QCOMPARE(launcher.updates.last().progress, 0.5);
        // With no job left, one more update arrives and hides the progress.
        taskbar.finish(&first);
        QTRY_COMPARE(launcher.updates.size(), 4);
        QVERIFY(!launcher.updates.last().visible);
    }
};

VEXLO_TEST_MAIN(DesktopReportsTest)
#include "tst_desktop_reports.moc"
