// A window's minimum follows what its rows need, in both directions, so a
// wider or taller row grows the window instead of squeezing its neighbours.
#include "ui/window_layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest/QtTest>

using namespace vexlo;

class WindowLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void minimumFollowsTheRows_data()
    {
        QTest::addColumn<bool>("appearsWhileShown");
        QTest::newRow("row appears while shown") << true;
        QTest::newRow("row appears while hidden") << false;
    }

    void minimumFollowsTheRows()
    {
        QFETCH(bool, appearsWhileShown);

        const QSize floor(200, 120);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->addWidget(new QLabel(QStringLiteral("A short row"), &window));
        // Deep in a row of its own, as a folded section's body is.
        auto *row = new QWidget(&window);
        auto *rowLayout = new QVBoxLayout(row);
        rowLayout->addWidget(new QLabel(QStringLiteral("A folded section"), row));
        auto *wide = new QLineEdit(row);
        wide->setMinimumSize(700, 400);
        wide->hide();
        rowLayout->addWidget(wide);
        column->addWidget(row);
        keepContentMinimum(&window, floor);
        QCOMPARE(window.minimumSize(), floor);

        window.resize(floor);
        if (appearsWhileShown) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        wide->show();
        window.show();
        const QSize needed = column->totalMinimumSize();
        QVERIFY(needed.width() > floor.width() && needed.height() > floor.height());
        // A window shown with the row has its minimum from the start.
        if (!appearsWhileShown)
            QCOMPARE(window.minimumSize(), needed);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(window.minimumSize(), needed);
        QTRY_VERIFY(window.width() >= needed.width() && window.height() >= needed.height());
        QVERIFY(wide->width() >= 700 && wide->height() >= 400);

        // Gone again: the minimum comes back to the floor, never below.
        wide->hide();
        QTRY_COMPARE(window.minimumSize(), floor);
    }
};

QTEST_MAIN(WindowLayoutTest)
#include "tst_window_layout.moc"
