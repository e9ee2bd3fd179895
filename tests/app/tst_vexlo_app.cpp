#include "app/vexlo_app.h"
#include "app/window_opener.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"
#include "support/test_sandbox.h"

#include "platform/settings.h"
#include <QtTest/QtTest>

using namespace vexlo;

class VexloAppTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const char *key : {"componentsPrimaryHostURL", "componentsBackupHostURL",
                                "componentsReleaseServiceURL"})
            settings::setValue(QLatin1String(key), QStringLiteral("https://127.0.0.1:9"));
    }

    void cleanup()
    {
        const QList<QWidget *> windows = openWindowControllers();
        for (QWidget *window : windows)
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void windowButtonsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::newRow("bulk") << "bulkDownloadButton" << "Bulk Download" << QSize(840, 760);
        QTest::newRow("cutter") << "mediaCutterButton" << "Media Cutter" << QSize(640, 720);
        QTest::newRow("about") << "aboutButton" << "About" << QSize(500, 700);
    }

    void windowButtonsOpenTheirWindows()
    {
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(QSize, size);

        QPointer<MainWindowView> view = VexloApp::openMainWindow();
        QWidget *press = view->findChild<QWidget *>(button);
        QVERIFY(press);
        QTest::mouseClick(press, Qt::LeftButton);
        QTest::mouseClick(press, Qt::LeftButton);
        QCOMPARE(openWindowControllers().size(), 2);
        QPointer<QWidget> first = openWindowControllers().at(0);
        QWidget *second = openWindowControllers().at(1);
        QVERIFY(first != second);
        for (QWidget *window : {first.data(), second}) {
            QVERIFY(window->isWindow());
            QVERIFY(window->isVisible());
            QCOMPARE(window->windowTitle(), title);
            QCOMPARE(window->size(), size);
        }
        first->close();
        QCOMPARE(openWindowControllers(), QList<QWidget *>{second});
        QTRY_VERIFY(first.isNull());
        QVERIFY(second->isVisible());
        view->close();
        QTRY_VERIFY(view.isNull());
    }

    void eachMainWindowHasItsOwnModel()
    {
        QPointer<MainWindowView> first = VexloApp::openMainWindow();
        QPointer<MainWindowView> second = VexloApp::openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        QVERIFY(QTest::qWaitForWindowExposed(second));
        for (MainWindowView *window : {first.data(), second.data()}) {
            QVERIFY(window->isWindow());
            QCOMPARE(window->windowTitle(), QStringLiteral("Vexlo"));
            QVERIFY(window->width() >= 600);
            QVERIFY(window->height() >= 700);
            QVERIFY(window->minimumWidth() >= 600);
            QVERIFY(window->minimumHeight() >= 700);
        }
        QVERIFY(first->viewModel() != second->viewModel());
        first->viewModel()->setUrlText(QStringLiteral("only here"));
        QCOMPARE(second->viewModel()->urlText(), QString());
        // Main windows are not auxiliary windows.
        QVERIFY(openWindowControllers().isEmpty());

        // Each appearing window checks the components into its own log.
        QTRY_VERIFY_WITH_TIMEOUT(second->viewModel()->logMessages().size() >= 2, 60000);
        QVERIFY(first->viewModel()->logMessages().size() >= 1);

        first->close();
        QTRY_VERIFY(first.isNull());
        QVERIFY(second->isVisible());
        second->close();
        QTRY_VERIFY(second.isNull());
    }
};

VEXLO_TEST_MAIN(VexloAppTest)
#include "tst_vexlo_app.moc"
