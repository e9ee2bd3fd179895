// Reading yt-dlp's -J answer, and what it says about sizes and qualities.
#include "engine/media_details.h"
#include "support/test_sandbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest/QtTest>

using namespace vexlo;
using namespace vexlo::media_details;

namespace {

// Makes one entry of yt-dlp's formats array. The size and bitrate are QJsonValue so that a caller
// can pass null for "not known", and "none" as a codec says that the entry has no such stream.
QJsonObject format(const char *id, int height, const char *vcodec, const char *acodec,
                   QJsonValue filesize, QJsonValue tbr = QJsonValue::Null)
{
    QJsonObject f{{QStringLiteral("format_id"), QLatin1String(id)},
                  {QStringLiteral("vcodec"), QLatin1String(vcodec)},
                  {QStringLiteral("acodec"), QLatin1String(acodec)},
                  {QStringLiteral("filesize"), filesize},
                  {QStringLiteral("tbr"), tbr}};
    // A height of 0 leaves the key out altogether, so the audio entry reaches the parser with no
    // height instead of a zero one.
    if (height > 0)
        f.insert(QStringLiteral("height"), height);
    return f;
}

// A video with split streams at 360p and 720p and one combined 360p file.
QByteArray splitVideo()
{
    // The numbers are picked so that each choice adds up to a different sum: the split 360p pair
    // is 3000 + 1000 = 4000 bytes, the combined file 5000. The 720p entry has no file size, so its
    // size must come from the bitrate: 8000 bits / 8 × 10 s = 10000 bytes.
    const QJsonArray formats{
        format("a", 0, "none", "mp4a", 1000),
        format("360c", 360, "avc1", "mp4a", 5000),
        format("360", 360, "avc1", "none", 3000),
        format("720", 720, "avc1", "none", QJsonValue::Null, 8), // 8 kbit/s × 10 s
    };
    // The line break in the title and the second thumbnail are there for readsAVideo, which checks
    // what becomes of them.
    const QJsonObject video{{QStringLiteral("_type"), QStringLiteral("video")},
                            {QStringLiteral("title"), QStringLiteral("Clip\nwith a break")},
                            {QStringLiteral("uploader"), QStringLiteral("Ana")},
                            {QStringLiteral("duration"), 10},
                            {QStringLiteral("thumbnails"),
                             QJsonArray{QJsonObject{{QStringLiteral("url"), QStringLiteral("http://t/1")}},
                                        QJsonObject{{QStringLiteral("url"), QStringLiteral("http://t/2")}}}},
                            {QStringLiteral("formats"), formats}};
    return QJsonDocument(video).toJson();
}

} // namespace

// Most tests hand JSON bytes to parse and compare the MediaDetails that come back. A slot with a
// _data twin runs once per row, and its QFETCH names and types must match the columns added there.
// Optional results are flattened with value_or, using a fallback that no real value in the rows
// has, so that "not known" fits in a plain column.
class TestMediaDetails : public QObject
{
    Q_OBJECT

private slots:
    void readsAVideo()
    {
        const MediaDetailsParse parsed = parse(splitVideo());
        // An empty error is the sign of success, and the error text becomes the failure message,
        // so it is checked before the details are looked at.
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        const MediaDetails &d = parsed.details;
        QCOMPARE(d.kind, MediaDetails::Kind::video);
        QCOMPARE(d.title, QStringLiteral("Clip with a break"));
        QCOMPARE(d.uploader, QStringLiteral("Ana"));
        QCOMPARE(d.duration, std::optional<double>(10));
        // Of the two thumbnails the last one in the list is taken.
        QCOMPARE(d.thumbnailURL, QStringLiteral("http://t/2"));
        // Heights come highest first and without duplicates: the two 360p entries give one value,
        // and the audio entry gives none.
        QCOMPARE(d.heights, (QList<int>{720, 360}));
        // The entries themselves are all kept, including the one without a height.
        QCOMPARE(d.formats.size(), 4);
    }

    void sizesPerChoice_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<qint64>("size"); // -1: not known
        // 720p video from its bitrate (10000) plus the audio (1000).
        QTest::newRow("1080p gives 720p") << "MP4" << "1080p" << qint64(11000);
        QTest::newRow("720p") << "MP4" << "720p" << qint64(11000);
        // Nothing is 480 high, so the next height below is used, as the split pair: 3000 + 1000 =
        // 4000, not the 5000 of the combined file.
        QTest::newRow("480p gives 360p") << "MP4" << "480p" << qint64(4000);
        QTest::newRow("Highest") << "MP4" << "Highest Available" << qint64(11000);
        QTest::newRow("Best") << "MP4" << "Best" << qint64(11000);
        // 6000 is the combined 360p file (5000) plus the audio entry (1000), so this choice
        // differs from the 4000 of the 480p row.
        QTest::newRow("Lowest") << "MP4" << "Lowest Available" << qint64(6000);
        // A converted audio file is sized by the chosen bitrate, not by the 1000 bytes of the
        // source: 128000 bits / 8 × 10 s = 160000.
        QTest::newRow("MP3 at 128k over 10 s") << "MP3" << "128k" << qint64(160000);
        QTest::newRow("M4A at 64k") << "M4A" << "64k" << qint64(80000);
    }

    void sizesPerChoice()
    {
        QFETCH(QString, format);
        QFETCH(QString, quality);
        QFETCH(qint64, size);
        const MediaDetails d = parse(splitVideo()).details;
        // The one quality column holds a video height or an audio bitrate. The format decides
        // which argument it goes to, and the other argument gets a fixed value.
        const bool audio = format != QLatin1String("MP4");
        const auto estimate = estimatedSize(d, format, audio ? QStringLiteral("1080p") : quality,
                                            audio ? quality : QStringLiteral("192k"));
        QCOMPARE(estimate.value_or(-1), size);
    }

    void qualitiesOffered_data()
    {
        QTest::addColumn<QString>("quality");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<int>("delivered");
        // The two answers are separate: a height that the site lacks is not offered, yet asking
        // for it still delivers the best one below it.
        QTest::newRow("2160p") << "2160p" << false << 720;
        QTest::newRow("720p") << "720p" << true << 720;
        QTest::newRow("480p") << "480p" << false << 360;
        QTest::newRow("360p") << "360p" << true << 360;
        // The named choices count as offered although they are no heights; they resolve to the two
        // ends of the height list.
        QTest::newRow("Lowest") << "Lowest Available" << true << 360;
        QTest::newRow("Best") << "Best" << true << 720;
    }

    void qualitiesOffered()
    {
        QFETCH(QString, quality);
        QFETCH(bool, offered);
        QFETCH(int, delivered);
        const MediaDetails d = parse(splitVideo()).details;
        QCOMPARE(offersQuality(d, quality), offered);
        QCOMPARE(deliveredHeight(d, quality).value_or(-1), delivered);
    }

    // What the stream table shows: each field read, or unknown when the
    // site gave nothing usable.
    void streamFields_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("languagePreference"); // -100: none
        QTest::addColumn<QString>("videoCodec");
        QTest::addColumn<QString>("audioCodec");
        QTest::addColumn<double>("fps"); // 0: none
        QTest::addColumn<int>("sampleRate");
        QTest::newRow("all given")
            << QByteArray(R"({"format_id":"1","vcodec":"avc1.64001f","acodec":"mp4a.40.2","language":"pt-BR",)"
                          R"("language_preference":10,"fps":29.97,"asr":44100,"dynamic_range":"SDR","width":1280})")
            << "pt-BR" << 10 << "avc1.64001f" << "mp4a.40.2" << 29.97 << 44100;
        // Both "und" and "none" are read as no value, and the number keys that are absent stay
        // unset.
        QTest::newRow("und and none") << QByteArray(R"({"format_id":"2","vcodec":"none","acodec":"opus","language":"und"})")
                                      << "" << -100 << "" << "opus" << 0.0 << 0;
        // A language that is not shaped like a language tag is dropped, and a preference given as
        // text is not taken for a number.
        QTest::newRow("garbage language") << QByteArray(R"({"format_id":"3","language":"English!!","language_preference":"high"})")
                                          << "" << -100 << "" << "" << 0.0 << 0;
        // A number is not turned into codec or language text, 1e300 does not fit an int, and a
        // sample rate cannot be negative: each field ends up unknown while the format itself
        // stays.
        QTest::newRow("wrong types") << QByteArray(R"({"format_id":"4","vcodec":7,"acodec":[],"language":5,)"
                                                   R"("language_preference":1e300,"fps":"fast","asr":-1})")
                                     << "" << -100 << "" << "" << 0.0 << 0;
        // Negative preferences are real values and must survive, which is why the fallback for
        // "none" is as low as -100.
        QTest::newRow("descriptive") << QByteArray(R"({"format_id":"5","acodec":"opus","vcodec":"none","language":"en","language_preference":-10})")
                                     << "en" << -10 << "" << "opus" << 0.0 << 0;
    }

    void streamFields()
    {
        QFETCH(QByteArray, format);
        QFETCH(QString, language);
        QFETCH(int, languagePreference);
        QFETCH(QString, videoCodec);
        QFETCH(QString, audioCodec);
        QFETCH(double, fps);
        QFETCH(int, sampleRate);
        const MediaDetailsParse parsed = parse("{\"formats\":[" + format + "]}");
        QVERIFY(parsed.error.isEmpty());
        // The count is checked first because first() must not be called on an empty list; a failed
        // QCOMPARE leaves the function.
        QCOMPARE(parsed.details.formats.size(), 1);
        const MediaFormat &f = parsed.details.formats.first();
        QCOMPARE(f.language, language);
        QCOMPARE(f.languagePreference.value_or(-100), languagePreference);
        QCOMPARE(f.videoCodec, videoCodec);
        QCOMPARE(f.audioCodec, audioCodec);
        QCOMPARE(f.fps.value_or(0), fps);
        QCOMPARE(f.sampleRate.value_or(0), sampleRate);
    }

    void readsAPlaylist()
    {
        // The four entries are a full one, one with only webpage_url, one whose fields have the
        // wrong types, and one that is not an object.
        const QByteArray json = R"({"_type":"playlist","title":"My Feed","entries":[)" R"({"id":"a","title":"One","duration":61.5,"url":"http://x/1"},)" R"({"title":"Two","webpage_url":"http://x/2"},)" R"({"id":7,"title":["not text"],"duration":"long"},)" R"("not an object"]})";
        const MediaDetailsParse parsed = parse(json);
        QVERIFY(parsed.error.isEmpty());
        const MediaDetails &d = parsed.details;
        QCOMPARE(d.kind, MediaDetails::Kind::playlist);
        QCOMPARE(d.title, QStringLiteral("My Feed"));
        // The entry that is not an object still takes its place as an empty one, so positions
        // match those in yt-dlp's list.
        QCOMPARE(d.entries.size(), 4);
        QCOMPARE(d.entries.at(0), (PlaylistEntry{QStringLiteral("a"), QStringLiteral("One"), 61.5,
                                                  QStringLiteral("http://x/1"), QString()}));
        // With no url key, webpage_url is used instead.
        QCOMPARE(d.entries.at(1).url, QStringLiteral("http://x/2"));
        // An id given as a number is turned into text, unlike the title below, whose wrong type
        // leaves it empty.
        QCOMPARE(d.entries.at(2).id, QStringLiteral("7"));
        QVERIFY(d.entries.at(2).title.isEmpty());
        // An unusable duration is unset, not zero.
        QVERIFY(!d.entries.at(2).duration);
        QVERIFY(d.entries.at(3).url.isEmpty());
    }

    // Nothing yt-dlp (or anything in its place) prints can crash the reader.
    void badInput_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("not JSON") << QByteArray("ERROR: nothing") << false;
        // This is valid JSON, but the answer has to be an object at the top.
        QTest::newRow("an array") << QByteArray("[1,2]") << false;
        // A reader that went one call deeper for each of these 200000 brackets without a limit
        // would run out of stack.
        QTest::newRow("deeply nested") << QByteArray("{\"a\":" + QByteArray(200000, '[')) << false;
        QTest::newRow("nested within the limit")
            << QByteArray("{\"formats\":" + QByteArray(500, '[') + QByteArray(500, ']') + "}")
            << true;
        // Only the top level decides whether an answer is readable; a field of the wrong type does
        // not make the whole answer an error.
        QTest::newRow("wrong types")
            << QByteArray(R"({"title":5,"uploader":{},"duration":"PT3S","thumbnail":[],)" R"("formats":{"a":1},"entries":null,"_type":7})")
            << true;
        // The huge numbers aim at the arithmetic: 1e300 fits no integer type, and converting such
        // a double to an integer is undefined in C++. The negative duration and the 1e308 bitrate
        // would spoil a size computed from them.
        QTest::newRow("formats of wrong types")
            << QByteArray(R"({"duration":-5,"formats":[1,"x",null,{"height":"720","filesize":"9",)" R"("vcodec":5,"tbr":1e308},{"height":1e300,"filesize":1e300}]})")
            << true;
        QTest::newRow("missing everything") << QByteArray("{}") << true;
        QTest::newRow("entries of wrong types")
            << QByteArray(R"({"entries":[null,1,[],{"duration":-1,"url":5}]})") << true;
        // The title alone is maxJsonBytes long, so the 12 bytes around it take the answer just
        // over the limit.
        QTest::newRow("too large")
            << QByteArray("{\"title\":\"" + QByteArray(maxJsonBytes, 'a') + "\"}") << false;
    }

    void badInput()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        const MediaDetailsParse parsed = parse(json);
        QCOMPARE(parsed.error.isEmpty(), readable);
        // Estimates are also asked for after a failed parse, so they must cope with details that
        // were never filled. The result is dropped: getting past the call is the check.
        for (const QString &quality : {QStringLiteral("1080p"), QStringLiteral("Best")})
            (void)estimatedSize(parsed.details, QStringLiteral("MP4"), quality, QStringLiteral("192k"));
        for (const MediaFormat &f : parsed.details.formats)
            QVERIFY(!f.size || *f.size >= 0);
    }

    void manyEntries()
    {
        QJsonArray entries;
        for (int i = 0; i < 5000; ++i)
            entries.append(QJsonObject{{QStringLiteral("id"), QString::number(i)},
                                       {QStringLiteral("title"), QStringLiteral("Entry %1").arg(i)},
                                       {QStringLiteral("duration"), 60}});
        const QByteArray json =
            QJsonDocument(QJsonObject{{QStringLiteral("entries"), entries}}).toJson();
        // The answer has no _type key; the entries are read all the same.
        const MediaDetails d = parse(json).details;
        QCOMPARE(d.entries.size(), 5000);
        QCOMPARE(d.entries.last().title, QStringLiteral("Entry 4999"));
        QCOMPARE(d.entryCount, 5000);
    }

    // A listing longer than the cap keeps its first entries and says how
    // many it has.
    void entriesBeyondTheCapAreCounted()
    {
        QByteArray json = R"({"entries":[)";
        // The comma goes before each entry except the first. The ids are the loop index, so the
        // last id kept tells which end of the list was cut.
        for (int i = 0; i < maxEntries + 7; ++i)
            json += (i ? "," : "") + QByteArrayLiteral(R"({"id":")") + QByteArray::number(i) + "\"}";
        json += "]}";
        const MediaDetails d = parse(json).details;
        QCOMPARE(d.entries.size(), maxEntries);
        // The last id is maxEntries - 1, so the seven entries that were dropped are the ones at
        // the end.
        QCOMPARE(d.entries.last().id, QString::number(maxEntries - 1));
        QCOMPARE(d.entryCount, maxEntries + 7);
    }

    void oneLineTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        // The pair \r\n gives one space, not two.
        QTest::newRow("newlines") << "First\nSecond\r\nThird" << "First Second Third";
        // QStringLiteral keeps its length, so the text goes on after the embedded zero character.
        // Only the escape character itself is replaced; the "[31m" behind it is ordinary text and
        // stays.
        QTest::newRow("controls") << QStringLiteral("A\u0007B\u0000C\u001b[31m") << "A B C [31m";
        QTest::newRow("separators") << QStringLiteral("a\u2028b\u2029c\u0085d") << "a b c d";
        // The mark U+200F is invisible but steers the direction of the text, so it must not be
        // removed along with the control characters.
        QTest::newRow("right to left kept") << QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u200fworld")
                                            << QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u200fworld");
        // The flag is a sequence held together by U+FE0F and U+200D; without them it would fall
        // apart into separate pictures.
        QTest::newRow("emoji kept") << QStringLiteral("Cat \U0001F408 \U0001F3F3\uFE0F\u200D\U0001F308")
                                    << QStringLiteral("Cat \U0001F408 \U0001F3F3\uFE0F\u200D\U0001F308");
        QTest::newRow("blanks") << "  \t lots   of\t\tspace  " << "lots of space";
    }

    void oneLineTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        QCOMPARE(oneLine(title), shown);
    }

    void texts_data()
    {
        // Each value is used twice, once as seconds and once as bytes.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("size");
        QTest::newRow("small") << 9.4 << "0:09" << "9 bytes";
        QTest::newRow("minutes") << 245.0 << "4:05" << "245 bytes";
        // 3723 s is 1 × 3600 + 2 × 60 + 3. As a size it is 3.7 KB because units go by 1000, not
        // 1024.
        QTest::newRow("hours") << 3723.0 << "1:02:03" << "3.7 KB";
        // Hours are not turned into days: 94444 × 3600 leaves 1600 s, which is 26:40.
        QTest::newRow("large") << 340e6 << "94444:26:40" << "340 MB";
        QTest::newRow("giga") << 1.26e9 << "350000:00:00" << "1.3 GB";
    }

    void texts()
    {
        QFETCH(double, value);
        QFETCH(QString, duration);
        QFETCH(QString, size);
        QCOMPARE(durationText(value), duration);
        // The conversion cuts 9.4 down to 9, the number of bytes that the first row expects.
        QCOMPARE(sizeText(qint64(value)), size);
    }
};

VEXLO_TEST_MAIN(TestMediaDetails)
#include "tst_media_details.moc"
