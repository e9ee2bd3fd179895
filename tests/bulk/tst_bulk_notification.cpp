// A run that ends while the Bulk Download window is in the background is
// told to the desktop's notification service on a private session bus.
#include "bulk/bulk_download_view.h"
#include "bulk/bulk_download_view_model.h"
#include "ui/desktop_notifier.h"
#include "bulk_test_support.h"
#include "support/notification_service.h"
#include "support/test_sandbox.h"

#include <QDBusConnection>
#include <QtTest/QtTest>

#include <memory>

using namespace vexlo;
using namespace vexlo::test;

// The tests emit the view model's runEnded themselves, so no download takes place, and read what a
// NotificationService on the private bus received. That service is local to a test, so the bus has
// none once the test returns.
class BulkNotificationTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PrivateSessionBus> bus;

private slots:
    void initTestCase()
    {
        // QDBusConnection::sessionBus() connects on first use and keeps that connection, so the
        // private bus has to exist before anything asks for it.
        bus = std::make_unique<PrivateSessionBus>();
        QVERIFY(!bus->address().isEmpty());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        removeStoredQueue();
    }

    void noServiceMeansNothingHappens()
    {
        BulkDownloadView view;
        emit view.viewModel()->runEnded(1, 0);
        DesktopNotifier::shared().notify(QStringLiteral("title"), QStringLiteral("body"),
                                         QStringLiteral("/tmp"));
        // Nothing is compared here: the test passes if both calls and the events they queue run
        // through without a service to answer.
        QTest::qWait(100);
    }

    void backgroundWindowNotifies()
    {
        NotificationService service(bus->address());
        QVERIFY(service.isRegistered());
        BulkDownloadView view;
        // The view is never shown, so it can't be the active window.
        QVERIFY(!view.isActiveWindow());
        emit view.viewModel()->runEnded(2, 1);
        QTRY_COMPARE(service.received.size(), 1);
        QCOMPARE(service.received.first().first, QStringLiteral("Bulk downloads finished"));
        QCOMPARE(service.received.first().second, QStringLiteral("2 completed, 1 failed."));
        // A run that downloaded nothing is no news.
        emit view.viewModel()->runEnded(0, 0);
        // A notification that must not come can't be polled for, so a fixed wait gives it time to
        // arrive.
        QTest::qWait(200);
        QCOMPARE(service.received.size(), 1);
    }

    void activeWindowDoesNotNotify()
    {
        NotificationService service(bus->address());
        BulkDownloadView view;
        view.show();
        view.activateWindow();
        if (!QTest::qWaitForWindowActive(&view))
            QSKIP("This platform does not activate windows.");
        emit view.viewModel()->runEnded(3, 0);
        QTest::qWait(300);
        QVERIFY(service.received.isEmpty());
    }
};

VEXLO_TEST_MAIN(BulkNotificationTest)
#include "tst_bulk_notification.moc"
