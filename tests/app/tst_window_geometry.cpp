// A window opens where it last closed, on the screen that held it; a place
// that lies off every screen of today (a monitor unplugged since) brings it
// back onto a screen, whole. Two screens side by side here.
#include "app/auxiliary_windows.h"
#include "app/vexlo_app.h"
#include "app/window_opener.h"
#include "bulk/bulk_download_view.h"
#include "main_window/main_window_view.h"
#include "platform/settings.h"
#include "support/test_sandbox.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QtTest/QtTest>

using namespace vexlo;

namespace {

// The screens touch without a gap: the left one covers x 0 to 1599 and the right one x 1600 to
// 3519. The right one is also 200 pixels taller.
const QRect leftScreen(0, 0, 1600, 1000);
const QRect rightScreen(1600, 0, 1920, 1200);

// The offscreen platform with the two screens above, the left one primary.
QByteArray twoScreensPlatform(const QString &folder)
{
    const QString path = folder + QStringLiteral("/screens.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the screen layout");
    // Builds the entry for one screen, so the layout file and the checks in the tests use the same
    // two rectangles.
    const auto screen = [](const char *name, const QRect &area) {
        return QStringLiteral(R"({"name": "%1", "x": %2, "y": %3, "width": %4, "height": %5,
                                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})")
            .arg(QLatin1String(name))
            .arg(area.x())
            .arg(area.y())
            .arg(area.width())
            .arg(area.height());
    };
    // The left screen is listed first to make it the primary one; initTestCase checks that the
    // platform saw it so.
    file.write(QStringLiteral(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true,
                                  "screens": [%1, %2]})")
                   .arg(screen("Left", leftScreen), screen("Right", rightScreen))
                   .toUtf8());
    return "offscreen:configfile=" + QFile::encodeName(path);
}

// What saveGeometry keeps of a window of that size whose frame was at that place.
QByteArray geometryAt(const QRect &place)
{
    // A real window is shown and saved, so the bytes are in Qt's own format and need not be built
    // by hand.
    QWidget window;
    window.setGeometry(place);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("the window did not appear");
    // setGeometry places the content while move places the frame. The frame is known only once the
    // window has appeared, so the move comes after the wait and puts the frame's corner exactly at
    // `place`.
    window.move(place.topLeft());
    return window.saveGeometry();
}

} // namespace

class WindowGeometryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A loopback address stands in for the component hosts, so the windows opened here do not
        // reach the real servers.
        for (const char *key : {"componentsPrimaryHostURL", "componentsBackupHostURL",
                                "componentsReleaseServiceURL"})
            settings::setValue(QLatin1String(key), QStringLiteral("https://127.0.0.1:9"));
        const QList<QScreen *> screens = QGuiApplication::screens();
        // Every expected position below depends on this arrangement, so a platform that ignored it
        // fails here first.
        QCOMPARE(screens.size(), 2);
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), leftScreen);
        QCOMPARE(screens.at(1)->geometry(), rightScreen);
    }

    void cleanup()
    {
        for (QWidget *window : QApplication::topLevelWidgets())
            window->close();
        // Carries out pending deletions now, since no event loop runs between tests, so that the
        // next row opens a fresh window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void windowOpensWhereItClosed_data()
    {
        QTest::addColumn<bool>("bulk"); // else the main window
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("screen"); // the screen it must open on, whole

        // This frame covers x 1800 to 2699 and y 100 to 949, wholly inside the right screen, so it
        // must come back unchanged.
        QTest::newRow("main, on the right screen") << false << QRect(1800, 100, 900, 850) << rightScreen;
        // x 5200 lies beyond the last column, 3519. Places that touch no screen are expected on
        // the primary one.
        QTest::newRow("main, off every screen") << false << QRect(5200, 3000, 900, 850) << leftScreen;
        QTest::newRow("main, above the screens") << false << QRect(200, -2400, 900, 850) << leftScreen;
        // At 2400 by 1600 it is larger than either screen, so moving it is not enough: it must
        // also shrink to be shown whole.
        QTest::newRow("main, larger than any screen, off them")
            << false << QRect(-3000, 2500, 2400, 1600) << leftScreen;
        QTest::newRow("bulk, on the right screen") << true << QRect(2400, 200, 1000, 900) << rightScreen;
        QTest::newRow("bulk, off every screen") << true << QRect(-4000, 400, 1000, 900) << leftScreen;
    }

    void windowOpensWhereItClosed()
    {
        QFETCH(bool, bulk);
        QFETCH(QRect, saved);
        QFETCH(QRect, screen);

        // The saved place must be in the settings before the window is opened, as that is when it
        // is looked up.
        settings::setValue(bulk ? QStringLiteral("bulkDownloadWindowGeometry")
                                : QStringLiteral("mainWindowGeometry"),
                           geometryAt(saved));
        QPointer<QWidget> window = bulk ? static_cast<QWidget *>(openBulkDownloadWindow())
                                        : static_cast<QWidget *>(VexloApp::openMainWindow());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Waits, because the window may still be moved or resized after it is first exposed.
        QTRY_VERIFY(screen.contains(window->frameGeometry()));
        const QRect frame = window->frameGeometry();
        QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                        .arg(frame.x())
                                                        .arg(frame.y())
                                                        .arg(frame.width())
                                                        .arg(frame.height())));
        QCOMPARE(window->screen()->geometry(), screen);
        // On a screen of today it keeps its place and size.
        if (screen.contains(saved)) {
            // The frame's corner is compared with the saved corner, but the size without the frame
            // with the saved size, which matches how geometryAt placed its window. Only the two
            // rows on the right screen get here.
            QCOMPARE(frame.topLeft(), saved.topLeft());
            QCOMPARE(window->size(), saved.size());
        }
    }
};

int main(int argc, char **argv)
{
    vexlo::test::Sandbox sandbox;
    // Must come before the QApplication, which loads the platform plugin as it is constructed.
    qputenv("QT_QPA_PLATFORM", twoScreensPlatform(sandbox.makeFolder(QStringLiteral("platform"))));
    QApplication app(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    WindowGeometryTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_geometry.moc"
