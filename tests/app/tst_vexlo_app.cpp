/*
 * Opens windows as a user does, by button and by menu, and checks that each is separate, has its
 * size and place, and is destroyed once closed. Destruction comes through the event loop some time
 * after close, so the tests hold windows in QPointer and wait for it to turn null.
 * openWindowControllers lists the auxiliary windows but not the main ones; cleanup closes those on
 * the list, and each test closes the main windows it opened.
 */
#include "app/app_menu.h"
#include "app/vexlo_app.h"
#include "app/window_opener.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"
#include "support/test_sandbox.h"
#include "ui/window_layout.h"

#include "platform/settings.h"

#include <QMenu>
#include <QMenuBar>
#include <QtTest/QtTest>

using namespace vexlo;

class VexloAppTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any window exists, since a main window checks its components when it
    // appears and would otherwise ask hosts on the network.
    void initTestCase()
    {
        for (const char *key : {"componentsPrimaryHostURL", "componentsBackupHostURL",
                                "componentsReleaseServiceURL"})
            settings::setValue(QLatin1String(key), QStringLiteral("https://127.0.0.1:9"));
    }

    void cleanup()
    {
        // Works on a copy of the list, which shrinks as windows close.
        const QList<QWidget *> windows = openWindowControllers();
        for (QWidget *window : windows)
            window->close();
        // Carries out pending deletions now, so that a closed window does not live on into the
        // next test and turn up among its windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void windowButtonsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::newRow("bulk") << "bulkDownloadButton" << "Bulk Download" << QSize(840, 780);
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
        // The second click must open a second window and not bring the first one forward.
        QTest::mouseClick(press, Qt::LeftButton);
        QCOMPARE(openWindowControllers().size(), 2);
        QPointer<QWidget> first = openWindowControllers().at(0);
        QWidget *second = openWindowControllers().at(1);
        QVERIFY(first != second);
        for (QWidget *window : {first.data(), second}) {
            QVERIFY(window->isWindow());
            QVERIFY(window->isVisible());
            QCOMPARE(window->windowTitle(), title);
            // The content's size, under the window's menu bar.
            QMenuBar *bar = window->findChild<QMenuBar *>();
            QVERIFY(bar);
            // Within the screen's room when that is smaller.
            const QSize wanted = size + QSize(0, bar->sizeHint().height());
            const QSize room = screenRoom(window);
            if (room.width() >= wanted.width() && room.height() >= wanted.height())
                QCOMPARE(window->size(), wanted);
            else
                QVERIFY(window->width() <= wanted.width() && window->height() <= wanted.height());
        }
        first->close();
        QTRY_COMPARE(openWindowControllers(), QList<QWidget *>{second});
        // The pointer turns null when the window object is destroyed, so this shows that closing
        // frees the window and does not just hide it.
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
        // Two model objects could still share state beneath, so the next lines also set a text in
        // one and look for it in the other.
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

    // Every window carries the one menu: Quit on Ctrl+Q, the windows, About;
    // from a window left alone its menu leads back to a main window.
    void menuLeadsEverywhere()
    {
        QPointer<MainWindowView> view = VexloApp::openMainWindow();
        QMenuBar *bar = view->findChild<QMenuBar *>();
        QVERIFY(bar);
        QStringList titles;
        QList<QAction *> actions;
        // Puts the entries of all menus into one list. Each entry of the bar must itself have a
        // menu, as it is followed without a test.
        for (QAction *menu : bar->actions()) {
            titles << menu->text();
            actions << menu->menu()->actions();
        }
        QCOMPARE(titles, (QStringList{"&File", "&Window", "&Help"}));
        // Compares the text with its ampersand, so the mnemonic letter is checked too. An unknown
        // text gives null.
        const auto action = [&actions](const QString &text) -> QAction * {
            for (QAction *candidate : actions) {
                if (candidate->text() == text)
                    return candidate;
            }
            return nullptr;
        };
        QVERIFY(action("&Quit"));
        QCOMPARE(action("&Quit")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

        action("&Bulk Download")->trigger();
        QCOMPARE(openWindowControllers().size(), 1);
        QWidget *bulk = openWindowControllers().first();
        view->close();
        QTRY_VERIFY(view.isNull());

        // The actions gathered above came from the main window that is now gone, so the search
        // starts afresh in the bulk window's own menu bar.
        QMenuBar *bulkBar = bulk->findChild<QMenuBar *>();
        QVERIFY(bulkBar);
        QAction *back = nullptr;
        for (QAction *menu : bulkBar->actions()) {
            for (QAction *item : menu->menu()->actions()) {
                if (item->text() == QLatin1String("&Main Window"))
                    back = item;
            }
        }
        QVERIFY(back);
        back->trigger();
        MainWindowView *reopened = nullptr;
        // Triggering an action returns no window, so the new one is looked up among the top-level
        // widgets. The visibility test passes over a main window that is closed but not yet
        // deleted.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *main = qobject_cast<MainWindowView *>(window); main && main->isVisible())
                reopened = main;
        }
        QVERIFY(reopened);
        reopened->close();
    }

    // A window opens where and as large as the last one of its kind closed.
    void windowsRememberTheirGeometry()
    {
        QPointer<MainWindowView> first = VexloApp::openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        // Differs from the opening size in both directions: 600 by 700 would become 690 by 760. A
        // second window that merely opened with its default size would therefore not pass.
        const QRect chosen(QPoint(37, 41), first->size() + QSize(90, 60));
        first->setGeometry(chosen);
        // The window system may apply a new geometry late. Closing earlier could store the old
        // size.
        QTRY_COMPARE(first->geometry().size(), chosen.size());
        first->close();
        QTRY_VERIFY(first.isNull());

        QPointer<MainWindowView> second = VexloApp::openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(second));
        QCOMPARE(second->size(), chosen.size());
        QCOMPARE(second->geometry().topLeft(), chosen.topLeft());
        second->close();
    }
};

VEXLO_TEST_MAIN(VexloAppTest)
#include "tst_vexlo_app.moc"
