// What yt-dlp's details say of a live or upcoming stream, the lines the
// program makes of it, and the recorder's progress lines.
#include "engine/live_stream.h"
#include "engine/media_details.h"
#include "support/test_sandbox.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest/QtTest>

using namespace vexlo;
using Live = MediaDetails::Live;

// Lets the enum be a column type for addColumn and QFETCH. The macro belongs at global scope,
// outside any namespace, which is why the type is written in full.
Q_DECLARE_METATYPE(vexlo::MediaDetails::Live)

namespace {

// A fixed moment that the code under test receives as an argument or through offsets, so no
// expected text depends on the clock of the machine.
const QDateTime now = QDateTime(QDate(2027, 1, 2), QTime(18, 0), Qt::UTC);

// Goes through real JSON bytes, as parse() takes them, and hands back only the details; anything
// else the parse result says is dropped.
MediaDetails parsed(const QJsonObject &object)
{
    const MediaDetailsParse result = media_details::parse(QJsonDocument(object).toJson());
    return result.details;
}

} // namespace

// Follows the live data in two steps: JSON becomes MediaDetails in readsTheLiveStatus(), and
// details built by hand become text in detailsLines(), so a fault in the parser does not blur the
// tests of the wording. The remaining tests take plain seconds or single output lines of the
// recorder. The tables share the fixed `now`, and the time zone set in initTestCase() holds for
// all of them.
class TestLiveStream : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. The clock times expected below, such as 20:10, are in UTC
    // and must not move with the machine's zone.
    void initTestCase() { qputenv("TZ", "UTC"); }

    void readsTheLiveStatus_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<Live>("live");
        QTest::addColumn<qint64>("start"); // 0: none
        QTest::addColumn<bool>("fromStart");
        const qint64 at = now.toSecsSinceEpoch();
        // The start comes from `release_timestamp`. Of all rows only this one, live and with the
        // Youtube extractor key, expects recording from the start to be offered.
        QTest::newRow("live on the video service")
            << QJsonObject{{"live_status", "is_live"}, {"release_timestamp", at - 3720},
                           {"extractor_key", "Youtube"}}
            << Live::isLive << at - 3720 << true;
        // For a running stream a plain `timestamp` serves as the start; for an upcoming one, two
        // rows down, it must not, as it would announce a wrong time.
        QTest::newRow("live HLS of the generic extractor")
            << QJsonObject{{"live_status", "is_live"}, {"timestamp", at - 60},
                           {"extractor_key", "Generic"}}
            << Live::isLive << at - 60 << false;
        QTest::newRow("upcoming") << QJsonObject{{"live_status", "is_upcoming"},
                                                 {"release_timestamp", at + 7800}}
                                  << Live::isUpcoming << at + 7800 << false;
        QTest::newRow("upcoming, a video's upload time is no start")
            << QJsonObject{{"live_status", "is_upcoming"}, {"timestamp", at}}
            << Live::isUpcoming << qint64(0) << false;
        QTest::newRow("was live") << QJsonObject{{"live_status", "was_live"}} << Live::wasLive
                                  << qint64(0) << false;
        QTest::newRow("post live") << QJsonObject{{"live_status", "post_live"}} << Live::postLive
                                   << qint64(0) << false;
        QTest::newRow("not live") << QJsonObject{{"live_status", "not_live"}} << Live::notLive
                                  << qint64(0) << false;
        QTest::newRow("only is_live") << QJsonObject{{"is_live", true}} << Live::isLive
                                      << qint64(0) << false;
        QTest::newRow("nothing said") << QJsonObject{{"title", "x"}} << Live::unknown
                                      << qint64(0) << false;
        // Values of the wrong type count as absent: the status becomes unknown and there is no
        // start.
        QTest::newRow("wrong types") << QJsonObject{{"live_status", 3}, {"release_timestamp", "soon"}}
                                     << Live::unknown << qint64(0) << false;
        // 1e300 does not fit a 64-bit integer, so the start has to be dropped before any
        // conversion, while the upcoming status stays.
        QTest::newRow("absurd time") << QJsonObject{{"live_status", "is_upcoming"},
                                                    {"release_timestamp", 1e300}}
                                     << Live::isUpcoming << qint64(0) << false;
    }

    void readsTheLiveStatus()
    {
        QFETCH(QJsonObject, json);
        QFETCH(Live, live);
        QFETCH(qint64, start);
        QFETCH(bool, fromStart);
        const MediaDetails details = parsed(json);
        QCOMPARE(details.live, live);
        // Whether a start exists is checked first, since the line below dereferences it; 0 in the
        // table means none.
        QCOMPARE(details.liveStart.has_value(), start != 0);
        if (start != 0)
            QCOMPARE(details.liveStart->toSecsSinceEpoch(), start);
        QCOMPARE(details.liveFromStartOffered, fromStart);
    }

    void detailsLines_data()
    {
        QTest::addColumn<int>("live");
        QTest::addColumn<qint64>("offset"); // start minus now; INT64_MIN: none
        QTest::addColumn<QString>("line");
        // Zero and negative offsets are real cases here, so "no start" needs a value no row can
        // otherwise use.
        const qint64 none = std::numeric_limits<qint64>::min();
        QTest::newRow("live for an hour") << int(Live::isLive) << qint64(-3720)
                                          << "Live now (for 1 h 02 min)";
        QTest::newRow("live, start unknown") << int(Live::isLive) << none << "Live now";
        // 18:00 plus 7800 seconds, which is 2 h 10 min, gives 20:10. The date appears only when
        // the start falls on another day, as in the row for tomorrow, where 26 hours are still not
        // turned into days.
        QTest::newRow("upcoming today") << int(Live::isUpcoming) << qint64(7800)
                                        << "Starts at 20:10 (in 2 h 10 min)";
        QTest::newRow("upcoming in minutes") << int(Live::isUpcoming) << qint64(14 * 60)
                                             << "Starts at 18:14 (in 14 min)";
        QTest::newRow("upcoming tomorrow") << int(Live::isUpcoming) << qint64(26 * 3600)
                                           << "Starts at 3 Jan 20:00 (in 26 h 00 min)";
        // Five seconds before 18:00 is 17:59:55, shown as 17:59: the seconds are cut off, not
        // rounded. A start already past gives "due now" instead of a negative span.
        QTest::newRow("upcoming, due") << int(Live::isUpcoming) << qint64(-5)
                                       << "Starts at 17:59 (due now)";
        QTest::newRow("upcoming, no time") << int(Live::isUpcoming) << none
                                           << "Starts later (no time announced)";
        QTest::newRow("was live") << int(Live::wasLive) << none << "Was live";
        QTest::newRow("a video") << int(Live::notLive) << none << "";
    }

    void detailsLines()
    {
        QFETCH(int, live);
        QFETCH(qint64, offset);
        QFETCH(QString, line);
        MediaDetails details;
        details.live = Live(live);
        if (offset != std::numeric_limits<qint64>::min())
            details.liveStart = now.addSecs(offset);
        QCOMPARE(live_stream::detailsLine(details, now), line);
    }

    void spans_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("countdown");
        QTest::addColumn<QString>("recorded");
        QTest::newRow("seconds") << qint64(40) << "Starts in 40 s" << "Recorded 40 s";
        // At most two units are shown and the rest is cut: 850 seconds read as 14 min, and 3 days
        // 4 hours show no minutes.
        QTest::newRow("minutes") << qint64(14 * 60 + 10) << "Starts in 14 min" << "Recorded 14 min";
        QTest::newRow("hours") << qint64(3720) << "Starts in 1 h 02 min" << "Recorded 1 h 02 min";
        QTest::newRow("days") << qint64(3 * 86400 + 4 * 3600) << "Starts in 3 d 4 h"
                              << "Recorded 3 d 4 h";
        // At zero the two texts part: the countdown turns into a waiting message, the recording
        // still gives a number.
        QTest::newRow("now") << qint64(0) << "Waiting for the stream to start..." << "Recorded 0 s";
    }

    void spans()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, countdown);
        QFETCH(QString, recorded);
        QCOMPARE(live_stream::countdownText(seconds), countdown);
        QCOMPARE(live_stream::recordedText(double(seconds)), recorded);
    }

    void progressLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("seconds"); // < 0: no progress
        QTest::addColumn<qint64>("bytes");
        // `kB` counts as 1000 bytes, so 512kB is 512000, while the KiB and MiB in later rows count
        // by 1024. The padding after `size=` must not matter.
        QTest::newRow("ffmpeg 5") << "frame=  400 fps= 34 q=-1.0 size=     512kB time=00:00:16.00 "
                                     "bitrate= 262.0kbits/s speed=1.34x    "
                                  << 16.0 << qint64(512000);
        // The closing line writes `Lsize=` instead of `size=` and has to be read too, or the final
        // size would be missed.
        QTest::newRow("ffmpeg's last line") << "frame=  199 fps=1.0 q=-1.0 Lsize=     294kB "
                                               "time=00:00:08.00 bitrate= 300.5kbits/s"
                                            << 8.0 << qint64(294000);
        // 01:02:03.50 is 3600 + 120 + 3.5 = 3723.5 seconds. A bitrate of N/A does not spoil the
        // line; a size of N/A, further down, does.
        QTest::newRow("ffmpeg 6 units") << "size=    1024KiB time=01:02:03.50 bitrate=N/A"
                                        << 3723.5 << qint64(1024 * 1024);
        QTest::newRow("audio only") << "size=      40kB time=00:00:05.01 bitrate=  65.4kbits/s"
                                    << 5.01 << qint64(40000);
        // The time in brackets gives the seconds recorded, and 1.50 times 1048576 gives the
        // 1572864 bytes.
        QTest::newRow("yt-dlp, unknown length")
            << "[download]    1.50MiB at  500.00KiB/s (00:00:03)" << 3.0 << qint64(1572864);
        QTest::newRow("yt-dlp, fragments")
            << "[download]   12.00MiB at    1.20MiB/s (00:01:05) (frag 45/?)" << 65.0
            << qint64(12582912);
        // A percentage needs a known total length, so such a line is not taken as live progress,
        // though it holds a size and a time.
        QTest::newRow("a percent line") << "[download]  42.0% of 10.00MiB at 1.00MiB/s ETA 00:05"
                                        << -1.0 << qint64(0);
        QTest::newRow("no size yet") << "frame=    1 fps=0.0 q=-1.0 size=N/A time=00:00:00.00"
                                     << -1.0 << qint64(0);
        QTest::newRow("a segment") << "[hls @ 0x55] Opening 'http://127.0.0.1/seg5.ts' for reading"
                                   << -1.0 << qint64(0);
    }

    void progressLines()
    {
        QFETCH(QString, line);
        QFETCH(double, seconds);
        QFETCH(qint64, bytes);
        const auto progress = live_stream::progressOf(line);
        // For rows with negative seconds the result must be empty, and their byte value is never
        // compared.
        QCOMPARE(progress.has_value(), seconds >= 0);
        if (progress) {
            QCOMPARE(progress->seconds, seconds);
            QCOMPARE(progress->bytes, bytes);
        }
    }

    void progressText()
    {
        // 3723 seconds are written as a clock, 1:02:03, unlike the "1 h 02 min" of recordedText(),
        // and 340000000 bytes make 340 MB in steps of 1000.
        QCOMPARE(live_stream::progressText({3723, 340000000}),
                 QStringLiteral("Recording 1:02:03 \u00b7 340 MB"));
    }
};

VEXLO_TEST_MAIN(TestLiveStream)
#include "tst_live_stream.moc"
