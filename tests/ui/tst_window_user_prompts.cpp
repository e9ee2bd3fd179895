// An alert with actions: its buttons beside "OK", each running its handler
// as it closes the alert; "OK" runs none.
#include "support/test_sandbox.h"
#include "ui/window_user_prompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest/QtTest>

using namespace vexlo;

namespace {

// Returns the first visible message box, or null if there is none. Top-level widgets include
// hidden ones, so the visibility check keeps out a box that was closed but not yet deleted.
QMessageBox *openAlert()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

class TestWindowUserPrompts : public QObject
{
    Q_OBJECT

private slots:
    // The second column lists what the handlers should record. "Copy Report" is added second in
    // the alert but comes first here, and "OK" expects an empty list.
    void actionsRunAsTheyClose_data()
    {
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QStringList>("ran");
        QTest::newRow("an action") << "Copy Report" << QStringList{QStringLiteral("report")};
        QTest::newRow("the other") << "YouTube Readiness" << QStringList{QStringLiteral("readiness")};
        QTest::newRow("OK") << "OK" << QStringList();
    }

    void actionsRunAsTheyClose()
    {
        QFETCH(QString, pressed);
        QFETCH(QStringList, ran);
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Declared after the window it is given, so it is destroyed first.
        WindowUserPrompts prompts(&window);
        QStringList chosen;
        prompts.showAlertWithActions(QStringLiteral("Download Failed"), QStringLiteral("The reason."),
                                     {{QStringLiteral("YouTube Readiness"), [&chosen] { chosen << QStringLiteral("readiness"); }},
                                      {QStringLiteral("Copy Report"), [&chosen] { chosen << QStringLiteral("report"); }}});
        // The alert has to be open when the call above returns, or there is nothing to find and
        // press.
        QMessageBox *box = openAlert();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Download Failed"));
        QCOMPARE(box->informativeText(), QStringLiteral("The reason."));
        QStringList labels;
        QPushButton *target = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            labels << button->text();
            // Buttons may carry a mnemonic marker, so "&Copy Report" has to match "Copy Report".
            // The labels kept for the failure message stay as they are.
            if (button->text().remove(QLatin1Char('&')) == pressed)
                target = qobject_cast<QPushButton *>(button);
        }
        QCOMPARE(labels.size(), 3);
        QVERIFY2(target, qPrintable(labels.join(QStringLiteral(", "))));
        // Pressing Enter should dismiss the alert without running an action.
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
        // The box may be deleted as it closes. The guarded pointer then turns null, while the
        // plain one must not be used after the click.
        const QPointer<QMessageBox> watched(box);
        target->click();
        QTRY_VERIFY(watched.isNull() || !watched->isVisible());
        // Comparing whole lists also catches a handler that ran twice or one belonging to another
        // button.
        QCOMPARE(chosen, ran);
    }
};

VEXLO_TEST_MAIN(TestWindowUserPrompts)
#include "tst_window_user_prompts.moc"
