// The opt-in offer of a link on the clipboard, with the real clipboard and
// real window activation on the offscreen platform: read when the window
// becomes active, offered once, used only with a press.
#include "app/app_menu.h"
#include "main_window/clipboard_offer.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"
#include "support/test_sandbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenuBar>
#include <QtTest/QtTest>

using namespace vexlo;

namespace {

// Shared by several tests, which is why the record of offered links has to be cleared before each
// of them.
const QString watchLink = QStringLiteral("https://www.youtube.com/watch?v=aqz-KE-bpKQ");

} // namespace

// Each test puts text on the clipboard first and then makes a main window active, because
// activation is the moment when the clipboard is read. The offer is checked both in the view model
// and in the row on screen.
class ClipboardOfferTest : public QObject
{
    Q_OBJECT

private:
    // Stays open for the whole run, so there is always a second window that can take the
    // activation away.
    std::unique_ptr<QWidget> m_elsewhere;

    // Another window takes the focus and the main window gets it back, as
    // when the user comes back from the browser.
    void comeBackTo(QWidget *window)
    {
        // The main window must really lose the activation first: a window that is already active
        // gets no new activation, and the clipboard would not be read again. Activation is
        // asynchronous, so both steps are waited for.
        m_elsewhere->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_elsewhere.get()));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    static QWidget *offerRow(MainWindowView &view)
    {
        return view.findChild<QWidget *>(QStringLiteral("clipboardOfferRow"));
    }

private slots:
    void initTestCase()
    {
        // Built here and not in a member initialiser, so that it belongs to the run's setup and is
        // shown before the first test needs it.
        m_elsewhere = std::make_unique<QWidget>();
        m_elsewhere->resize(200, 100);
        m_elsewhere->show();
    }

    void init()
    {
        // What was offered is remembered across windows, so without this a link used by an earlier
        // test would not be offered again.
        ClipboardOffer::forgetOffered();
        // The offer is opt-in. The test for the switched-off state turns it off again itself.
        ClipboardOffer::setEnabled(true);
    }

    void offeredOnActivationAndUsedWithOnePress_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("offered"); // empty: nothing offered
        QTest::newRow("a link") << watchLink << watchLink;
        // The scheme prefix is stripped, so the offer holds the plain https link.
        QTest::newRow("a browser link") << QStringLiteral("vexlo:") + watchLink << watchLink;
        // The link is found on a line of its own between other lines, and the spaces around it are
        // dropped.
        QTest::newRow("a link after prose")
            << QStringLiteral("look:\n  ") + watchLink + QStringLiteral("  \nbye") << watchLink;
        QTest::newRow("prose") << QStringLiteral("just some words") << QString();
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << QString();
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << QString();
        QTest::newRow("control characters") << QStringLiteral("https://youtu.be/a\x07\x1b[2J") << QString();
        // The link stands on its own line here too, but after 4,194,304 other characters, and
        // nothing is offered.
        QTest::newRow("megabytes, the link at the end")
            << QString(4 * 1024 * 1024, u'x') + u'\n' + watchLink << QString();
    }

    void offeredOnActivationAndUsedWithOnePress()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, offered);
        // Set before the window exists, so that the text is already there at its first activation.
        QGuiApplication::clipboard()->setText(clipboard);
        MainWindowView view;
        view.show();
        comeBackTo(&view);
        QCOMPARE(view.viewModel()->clipboardOffer()->link(), offered);
        // The row is visible exactly when there is a link to offer.
        QCOMPARE(offerRow(view)->isVisible(), !offered.isEmpty());
        // Nothing is taken without a press.
        QVERIFY(view.viewModel()->urlText().isEmpty());
        QVERIFY(!view.viewModel()->isDownloading());
        // The rows without an offer end here, as there is nothing to press.
        if (offered.isEmpty())
            return;
        // The label ends with the complete link, so the user sees what a press would take.
        QVERIFY(view.findChild<QLabel *>(QStringLiteral("clipboardOfferLabel"))->text().endsWith(offered));
        auto *use = view.findChild<QAbstractButton *>(QStringLiteral("useClipboardLinkButton"));
        QTest::mouseClick(use, Qt::LeftButton);
        // A press moves the link into the field and hides the row, but starts no download.
        QCOMPARE(view.viewModel()->urlText(), offered);
        QVERIFY(!offerRow(view)->isVisible());
        QVERIFY(!view.viewModel()->isDownloading());
    }

    void aLinkIsOfferedOnce()
    {
        QGuiApplication::clipboard()->setText(watchLink);
        MainWindowView view;
        view.show();
        comeBackTo(&view);
        QCOMPARE(view.viewModel()->clipboardOffer()->link(), watchLink);
        // Drops the offer without using it. The clipboard still holds the same link, so the next
        // activation tests the memory and not the clipboard.
        view.viewModel()->clipboardOffer()->clear();
        comeBackTo(&view);
        QVERIFY(view.viewModel()->clipboardOffer()->link().isEmpty());
        // Nor in another main window.
        MainWindowView second;
        second.show();
        comeBackTo(&second);
        QVERIFY(second.viewModel()->clipboardOffer()->link().isEmpty());
        // A new link is.
        const QString next = QStringLiteral("https://youtu.be/next");
        QGuiApplication::clipboard()->setText(next);
        // Back in the first window, a different link is offered, so the memory is kept by link and
        // does not end offers altogether.
        comeBackTo(&view);
        QCOMPARE(view.viewModel()->clipboardOffer()->link(), next);
    }

    void theLinkInTheFieldIsNotOffered()
    {
        QGuiApplication::clipboard()->setText(watchLink);
        MainWindowView view;
        // Filled in before the window is activated, so the clipboard link already matches the
        // field when it is read.
        view.viewModel()->setUrlText(watchLink);
        view.show();
        comeBackTo(&view);
        QVERIFY(view.viewModel()->clipboardOffer()->link().isEmpty());
    }

    void offersNothingUntilTheUserOptsIn()
    {
        // Switched off before the menu is built, so the action below must pick up its unchecked
        // state from the setting.
        ClipboardOffer::setEnabled(false);
        QGuiApplication::clipboard()->setText(watchLink);
        MainWindowView view;
        QMenuBar *bar = installAppMenu(&view);
        view.show();
        comeBackTo(&view);
        QVERIFY(view.viewModel()->clipboardOffer()->link().isEmpty());
        // The menu's switch is the setting.
        auto *action = bar->findChild<QAction *>(QStringLiteral("offerClipboardLinksAction"));
        QVERIFY(action);
        QVERIFY(action->isCheckable() && !action->isChecked());
        QCOMPARE(action->text(), QStringLiteral("Offer links from the clipboard"));
        // The trigger changes the setting at once. The window is then activated again before the
        // link is expected.
        action->trigger();
        QVERIFY(ClipboardOffer::isEnabled());
        comeBackTo(&view);
        QCOMPARE(view.viewModel()->clipboardOffer()->link(), watchLink);
        // A second trigger turns the setting off again, so the action works in both directions.
        action->trigger();
        QVERIFY(!ClipboardOffer::isEnabled());
    }
};

VEXLO_TEST_MAIN(ClipboardOfferTest)
#include "tst_clipboard_offer.moc"
