// The time pieces of a queue run: download hours (overnight ones too), the
// next time of day, and waits that are never negative or endless.
#include "bulk/download_hours.h"
#include "support/test_sandbox.h"

#include <QtTest/QtTest>

using namespace vexlo;
using namespace std::chrono;

namespace {

// Reads the text as local time, to the minute. A text that does not match the pattern, the empty
// one included, gives an invalid QDateTime, so a mistyped row fails at the comparison and not
// here.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

// Table-driven checks of pure time arithmetic: every test passes its own "now" as an argument, so
// the results don't depend on when the suite runs. The window rows check one DownloadHours in
// three ways that must agree: whether it is open, when it opens next and when it closes.
class DownloadHoursTest : public QObject
{
    Q_OBJECT

private slots:
    void windows_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("opens");  // when it opens next ("now" if open)
        // Left empty when no closing time is expected, either because the window is shut at that
        // moment or because there is no limit at all.
        QTest::addColumn<QString>("closes"); // when an open window closes
        QTest::newRow("day, inside") << "09:00" << "17:00" << "2027-01-02 12:00" << true
                                     << "2027-01-02 12:00" << "2027-01-02 17:00";
        QTest::newRow("day, before") << "09:00" << "17:00" << "2027-01-02 08:59" << false
                                     << "2027-01-02 09:00" << "";
        // The end is exclusive: at 17:00 sharp the window is already shut, and the next opening is
        // 09:00 of the following day.
        QTest::newRow("day, at its end") << "09:00" << "17:00" << "2027-01-02 17:00" << false
                                         << "2027-01-03 09:00" << "";
        QTest::newRow("overnight, late") << "22:00" << "06:00" << "2027-01-02 23:30" << true
                                         << "2027-01-02 23:30" << "2027-01-03 06:00";
        // Past midnight the window belongs to the evening before, so it closes the same morning,
        // one minute later, and not a day after that.
        QTest::newRow("overnight, early") << "22:00" << "06:00" << "2027-01-03 05:59" << true
                                          << "2027-01-03 05:59" << "2027-01-03 06:00";
        QTest::newRow("overnight, daytime") << "22:00" << "06:00" << "2027-01-02 12:00" << false
                                            << "2027-01-02 22:00" << "";
        // Equal ends mean no limit, not a window of zero length: 03:00 counts as open and there is
        // no closing time.
        QTest::newRow("no window") << "08:00" << "08:00" << "2027-01-02 03:00" << true
                                   << "2027-01-02 03:00" << "";
        // One unreadable end drops the whole window, even though 17:00 is valid, so the queue runs
        // without a limit instead of never starting.
        QTest::newRow("unreadable") << "8 o'clock" << "17:00" << "2027-01-02 03:00" << true
                                    << "2027-01-02 03:00" << "";
    }
    void windows()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, now);
        QFETCH(bool, open);
        QFETCH(QString, opens);
        QFETCH(QString, closes);
        const DownloadHours hours = DownloadHours::fromTexts(from, to);
        const QDateTime moment = at(qPrintable(now));
        QCOMPARE(hours.contains(moment.time()), open);
        QCOMPARE(hours.nextOpening(moment), at(qPrintable(opens)));
        const std::optional<QDateTime> closing = hours.closing(moment);
        // Comes before the closing time is read: a mismatch leaves the test here, so an empty text
        // is never parsed as the expected time.
        QCOMPARE(closing.has_value(), !closes.isEmpty());
        if (closing)
            QCOMPARE(*closing, at(qPrintable(closes)));
    }

    void nextTimeOfDay_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("next");
        QTest::newRow("later today") << "23:00" << "2027-01-02 21:10" << "2027-01-02 23:00";
        QTest::newRow("passed: tomorrow") << "06:00" << "2027-01-02 21:10" << "2027-01-03 06:00";
        // The result is strictly later than now; returning 21:10 today would mean a wait of zero.
        QTest::newRow("this very minute: tomorrow") << "21:10" << "2027-01-02 21:10" << "2027-01-03 21:10";
        QTest::newRow("over the year's end") << "00:30" << "2027-12-31 23:59" << "2028-01-01 00:30";
    }
    void nextTimeOfDay()
    {
        QFETCH(QString, time);
        QFETCH(QString, now);
        QFETCH(QString, next);
        // The qualifier is needed because this slot has the same name and hides the free function
        // inside the class.
        QCOMPARE(vexlo::nextTimeOfDay(QTime::fromString(time, QStringLiteral("HH:mm")), at(qPrintable(now))),
                 at(qPrintable(next)));
    }

    // A clock set back or forward, or a time zone changed, while a run
    // waits: the wait is recomputed from the new clock, within 0 and a day.
    void waitsStayBounded_data()
    {
        QTest::addColumn<QDateTime>("until");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("seconds");
        const QDateTime target = at("2027-01-02 23:00");
        QTest::newRow("ahead") << target << at("2027-01-02 22:00") << qint64(3600);
        QTest::newRow("clock jumped past it") << target << at("2027-01-03 01:00") << qint64(0);
        // The plain difference is seven days, 604800 seconds; the upper bound cuts it to 86400.
        QTest::newRow("clock set back a week") << target << at("2026-12-26 23:00") << qint64(24 * 3600);
        // Both values are the same instant written in different zones, so the wait is 0. Comparing
        // the wall clocks instead would give nine hours.
        QTest::newRow("another time zone") << target.toUTC() << target.toTimeZone(QTimeZone("Asia/Tokyo"))
                                           << qint64(0);
    }
    void waitsStayBounded()
    {
        QFETCH(QDateTime, until);
        QFETCH(QDateTime, now);
        QFETCH(qint64, seconds);
        // Spelled out in full because the fetched variable hides the chrono type of that name.
        QCOMPARE(duration_cast<std::chrono::seconds>(waitUntil(until, now)).count(), seconds);
    }

    void waitingMessageSaysTheTime()
    {
        QCOMPARE(waitingMessage(at("2027-01-02 06:05")), QStringLiteral("Waiting until 06:05"));
    }
};

VEXLO_TEST_MAIN(DownloadHoursTest)
#include "tst_download_hours.moc"
