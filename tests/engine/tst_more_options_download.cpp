// The "More Options" values with the real yt-dlp and ffmpeg, against pages,
// media and a SponsorBlock service on 127.0.0.1; each file checked with ffprobe.
#include "engine/ytdlp_arguments.h"
#include "engine/ytdlp_manager.h"
#include "engine_test_support.h"
#include "support/media_fixtures.h"
#include "support/media_pages.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

using Edit = std::function<void(DownloadOptions &)>;

// A fresh output folder for each download.
QString freshFolder(const QString &name)
{
    // The counter goes on across tests and yt-dlp rows, so no folder is used twice and a file
    // listing holds the results of one download only.
    static int made = 0;
    return Sandbox::current().makeFolder(name + QString::number(++made));
}

// Sorted by name, so a listing can be compared directly with a list of expected names in that
// order.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// ffprobe's streams, chapters and format of a file.
QJsonObject probe(const QString &filePath)
{
    QProcess ffprobe;
    ffprobe.start(systemFfprobe(), {"-v", "error", "-show_streams", "-show_chapters", "-show_format",
                                    "-of", "json", filePath});
    // waitForFinished also returns false when ffprobe could not start. The empty object then holds
    // no streams, chapters or tags, so tests also check for something that must be there.
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

// An embedded cover picture is also a stream of type "video" to ffprobe. The attached_pic mark
// tells the two apart, and a call counts only one kind.
int streamCount(const QJsonObject &probed, const QString &type, bool attachedPicture = false)
{
    int count = 0;
    for (const QJsonValue &stream : probed["streams"].toArray()) {
        const QJsonObject s = stream.toObject();
        const bool picture = s["disposition"].toObject()["attached_pic"].toInt() == 1;
        if (s["codec_type"].toString() == type && picture == attachedPicture)
            ++count;
    }
    return count;
}

// Keeps the order of the file. A chapter without a title adds an empty string, so the length of
// the list is still the number of chapters.
QStringList chapterTitles(const QJsonObject &probed)
{
    QStringList titles;
    for (const QJsonValue &chapter : probed["chapters"].toArray())
        titles << chapter.toObject()["tags"].toObject()["title"].toString();
    return titles;
}

// Takes the first video stream; ffprobe writes the duration as text. Without a video stream the
// result is -1, which lies outside every range that the tests accept.
double videoDuration(const QJsonObject &probed)
{
    for (const QJsonValue &stream : probed["streams"].toArray()) {
        const QJsonObject s = stream.toObject();
        if (s["codec_type"].toString() == "video")
            return s["duration"].toString().toDouble();
    }
    return -1;
}

// Used for the served files that the tests depend on, so a failure ends the whole program instead
// of one test. The -y flag makes ffmpeg overwrite a file without asking.
void runFfmpeg(const QStringList &arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(systemFfmpeg(), QStringList{"-v", "error", "-y"} + arguments);
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        qFatal("ffmpeg failed: %s", ffmpeg.readAllStandardError().constData());
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write is as fatal as a file that cannot be opened. The file is closed when the
    // function returns.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The two cues cover three seconds in all.
const QByteArray subtitleTrack = "WEBVTT\n\n00:00:00.000 --> 00:00:01.500\nHello\n\n"
                             "00:00:01.500 --> 00:00:03.000\nGoodbye\n";
// An id in YouTube's shape: SponsorBlock answers for YouTube's items only.
const QString sponsoredId = QStringLiteral("vexloClip01");

} // namespace

// Lets an Edit be the type of a test column and be read with QFETCH. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Edit)

class TestMoreOptionsDownload : public QObject
{
    Q_OBJECT

private:
    // Serves the media, the pages and the SponsorBlock answer; filled once in initTestCase and
    // shared by all tests.
    std::unique_ptr<MediaServer> server;
    std::unique_ptr<YtdlpManager> engine;
    // The address path under which yt-dlp asks for the sponsor segments; sponsorBlock counts the
    // requests made to it.
    QString sponsorPath;
    // Holds the description files, apart from the output folders, so that they do not show up in
    // the listings.
    QString infoFolder;
    QString sixSeconds;

    // Builds an MP4 request at the best quality with its own output folder. The edit comes last,
    // so it can override any of these values.
    DownloadRequest request(const QString &path, const QString &folder, const Edit &edit = {})
    {
        DownloadRequest r;
        r.url = server->url(path);
        r.format = QStringLiteral("MP4");
        r.videoQuality = QStringLiteral("Best");
        r.outputPath = freshFolder(folder);
        // An Edit made without a function is empty, and calling it would throw.
        if (edit)
            edit(r);
        return r;
    }

    // The download must end well; its file names.
    QStringList download(const DownloadRequest &r)
    {
        const qsizetype logStart = debugLogText().size();
        Received received;
        // A result that is set means failure. The log of this download is then printed, and the
        // list with the single word "failed" matches no expected file names, so the caller's
        // comparison fails too.
        const auto result = runDownload(*engine, r, received);
        if (result)
            qWarning("%s", qPrintable(debugLogSince(logStart)));
        return result ? QStringList{QStringLiteral("failed")} : filesIn(r.outputPath);
    }

    // Items that only a loaded description can hold (a YouTube id, chapters)
    // go through yt-dlp's --load-info-json with the engine's arguments.
    QStringList downloadDescribed(const QJsonObject &info, const DownloadOptions &options,
                                  const QString &folder)
    {
        // The folder comes from freshFolder, so its name is unique and the description file gets a
        // name of its own as well.
        const QString infoPath = infoFolder + QLatin1Char('/') + QFileInfo(folder).fileName() + QStringLiteral(".info.json");
        writeFile(infoPath, QJsonDocument(info).toJson());
        QProcess ytDlp;
        // The callers set no output path in the options, so the files land in the working
        // directory.
        ytDlp.setWorkingDirectory(folder);
        // With both channels merged, the text printed after a failure holds yt-dlp's errors along
        // with its normal output.
        ytDlp.setProcessChannelMode(QProcess::MergedChannels);
        // No link is passed: the loaded description takes its place, and the rest of the command
        // line is what the engine builds for these options.
        ytDlp.start(engine->fileManager.ytDlpPath,
                    ytdlp_arguments::build(options) << "--load-info-json" << infoPath);
        if (!ytDlp.waitForFinished(180000) || ytDlp.exitCode() != 0) {
            qWarning("%s", ytDlp.readAll().constData());
            return {QStringLiteral("failed")};
        }
        return filesIn(folder);
    }

    // Describes the six-second clip as if an extractor had found it. The youtube flag changes only
    // the extractor names, which SponsorBlock support depends on; the media still comes from the
    // local server.
    QJsonObject sixSecondsInfo(const QString &id, const QString &title, bool youtube) const
    {
        return {{"id", id},
                {"title", title},
                {"extractor", youtube ? "youtube" : "generic"},
                {"extractor_key", youtube ? "Youtube" : "Generic"},
                {"duration", 6},
                {"formats",
                 QJsonArray{QJsonObject{{"format_id", "18"},
                                        {"url", server->url("/six.mp4")},
                                        {"ext", "mp4"},
                                        {"vcodec", "avc1"},
                                        {"acodec", "mp4a"},
                                        {"protocol", "http"}}}}};
    }

private slots:
    // Every test runs with Debian 12's yt-dlp and with the current one.
    void initTestCase_data()
    {
        addYtDlpRows();
    }

    void init()
    {
        QFETCH_GLOBAL(QString, ytDlp);
        // Qt Test calls init after initTestCase, wherever they stand in the class, so the engine
        // exists here. The tools are installed again only when the contents differ.
        if (readFile(engine->fileManager.ytDlpPath) != readFile(ytDlp))
            installTools(engine->fileManager, ytDlp);
    }

    void initTestCase()
    {
        engine = std::make_unique<YtdlpManager>();
        installTools(engine->fileManager);
        server = std::make_unique<MediaServer>();
        const QString folder = Sandbox::current().makeFolder("served");
        infoFolder = Sandbox::current().makeFolder("descriptions");
        server->serveFile("/clip.mp4", media::progressiveMp4());

        sixSeconds = folder + "/six.mp4";
        // At 25 frames a second, -g 25 gives a keyframe every second, so the sponsor segment's
        // edges at 2 s and 4 s fall on keyframes. The faststart flag moves the index to the front
        // of the file, where a reader over HTTP finds it at once.
        runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f", "lavfi", "-i",
                   "sine=frequency=440", "-t", "6", "-c:v", "libx264", "-preset", "ultrafast", "-g",
                   "25", "-pix_fmt", "yuv420p", "-c:a", "aac", "-movflags", "+faststart", sixSeconds});
        server->serveFile("/six.mp4", sixSeconds);
        runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120", "-frames:v", "1", folder + "/thumb.jpg"});
        server->serveFile("/thumb.jpg", folder + "/thumb.jpg");

        // Both languages have the same text, since the tests look only at which tracks arrive.
        writeFile(folder + "/en.vtt", subtitleTrack);
        writeFile(folder + "/de.vtt", subtitleTrack);
        server->serveFile("/en.vtt", folder + "/en.vtt");
        server->serveFile("/de.vtt", folder + "/de.vtt");
        server->serveFile("/subtitled.html",
                          pages::writeSubtitledPage(folder, "subtitled.html", "Subtitled Clip",
                                                    server->url("/clip.mp4"),
                                                    {{"en", server->url("/en.vtt")},
                                                     {"de", server->url("/de.vtt")}}));
        // The channel name is the uploader that the file name tests expect, and the picture is the
        // one that the thumbnail test embeds.
        const pages::VideoPage page{"Watch Page", "Test Channel", "PT3S", server->url("/thumb.jpg"),
                                    server->url("/clip.mp4")};
        server->serveFile("/watch.html", pages::writeVideoPage(folder, "watch.html", page));
        QList<pages::FeedItem> items;
        for (const char *title : {"Episode One", "Episode Two"}) {
            const QString path = QStringLiteral("/episodes/%1.mp4").arg(items.size() + 1);
            server->serveFile(path, media::progressiveMp4());
            items.append({QLatin1String(title), server->url(path)});
        }
        server->serveFile("/feed.rss", pages::writeFeed(folder, "feed.rss", "Two Episodes", items));

        // The SponsorBlock service: one sponsor segment from 2 s to 4 s,
        // under the first four hex digits of the id's SHA-256.
        const QByteArray hash =
            QCryptographicHash::hash(sponsoredId.toLatin1(), QCryptographicHash::Sha256).toHex();
        // The request names only the start of the hash, which other ids may share, so the answer
        // also carries the full hash and the videoID to match against.
        sponsorPath = "/api/skipSegments/" + QString::fromLatin1(hash.left(4));
        // The videoDuration equals the clip's six seconds because yt-dlp passes over segments that
        // were measured on a video of another length.
        const QJsonArray answer{QJsonObject{
            {"videoID", sponsoredId},
            {"hash", QString::fromLatin1(hash)},
            {"segments", QJsonArray{QJsonObject{{"category", "sponsor"},
                                                {"actionType", "skip"},
                                                {"segment", QJsonArray{2.0, 4.0}},
                                                {"UUID", "segment-1"},
                                                {"videoDuration", 6.0},
                                                {"locked", 1},
                                                {"votes", 1},
                                                {"description", ""}}}}}};
        writeFile(folder + "/segments.json", QJsonDocument(answer).toJson());
        server->serveFile(sponsorPath, folder + "/segments.json");
    }

    void cleanupTestCase()
    {
        // The engine goes before the server that its downloads read from.
        engine.reset();
        server.reset();
    }

    void subtitles_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<int>("subtitleStreams");
        QTest::addColumn<QStringList>("files");
        // The number in "(1)" is not a second copy: the generic extractor counts the media that it
        // finds in a page.
        QTest::newRow("embedded, two languages")
            << Edit([](DownloadOptions &o) {
                   o.more.subtitles = SubtitleMode::embedded;
                   // The space after the comma is part of the test: the list must still be read as
                   // two languages.
                   o.more.subtitleLanguages = "en, de";
               })
            << 2 << QStringList{"Subtitled Clip (1).mp4"};
        // A file beside the video has the language code before its ending, and ".de.vtt" sorts
        // before ".mp4".
        QTest::newRow("beside, one language")
            << Edit([](DownloadOptions &o) {
                   o.more.subtitles = SubtitleMode::beside;
                   o.more.subtitleLanguages = "de";
               })
            << 0 << QStringList{"Subtitled Clip (1).de.vtt", "Subtitled Clip (1).mp4"};
        // An empty edit leaves the options at their defaults, which must give no subtitles.
        QTest::newRow("off") << Edit() << 0 << QStringList{"Subtitled Clip (1).mp4"};
    }

    // The generic extractor reads a page's <track> elements as subtitles.
    void subtitles()
    {
        QFETCH(Edit, edit);
        QFETCH(int, subtitleStreams);
        QFETCH(QStringList, files);
        const DownloadRequest r = request("/subtitled.html", "subtitles", edit);
        // The whole folder is compared, so a subtitle file left over after embedding would fail
        // the test.
        QCOMPARE(download(r), files);
        const QJsonObject probed = probe(r.outputPath + "/Subtitled Clip (1).mp4");
        QCOMPARE(streamCount(probed, "subtitle"), subtitleStreams);
        // One video stream proves that the file could be read; the zero subtitle streams of some
        // rows would also come from a failed probe.
        QCOMPARE(streamCount(probed, "video"), 1);
    }

    void sponsorBlock_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("chapters");
        QTest::addColumn<double>("shortest");
        QTest::addColumn<double>("longest");
        // The segment from 2 s to 4 s splits the clip into three chapters. The parts around it
        // carry the item's title, and the length stays near 6 s.
        QTest::newRow("mark as chapters")
            << int(SponsorBlockMode::markChapters)
            << QStringList{"Sponsored Clip", "[SponsorBlock]: Sponsor", "Sponsored Clip"} << 5.5 << 6.5;
        // Cutting 2 s out of 6 s leaves about 4 s, and the two remaining parts count as one
        // chapter.
        QTest::newRow("remove") << int(SponsorBlockMode::remove) << QStringList{"Sponsored Clip"}
                                << 3.5 << 4.5;
    }

    // The loopback service's segment becomes a chapter, or is cut out.
    void sponsorBlock()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, chapters);
        QFETCH(double, shortest);
        QFETCH(double, longest);
        DownloadOptions options;
        options.videoQuality = "Best";
        options.more.sponsorBlock = SponsorBlockMode(mode);
        options.more.sponsorBlockCategories = {"sponsor", "selfpromo"};
        // This is the server's root; yt-dlp adds the /api/skipSegments/ path to it.
        options.more.sponsorBlockAPI = server->url("");
        const int asked = server->requestCount(sponsorPath);
        const QString folder = freshFolder("sponsor");
        QCOMPARE(downloadDescribed(sixSecondsInfo(sponsoredId, "Sponsored Clip", true), options, folder),
                 QStringList{"Sponsored Clip.mp4"});
        // One more request than before shows that the segments came from the local service, and
        // that two categories were asked for in a single query.
        QCOMPARE(server->requestCount(sponsorPath), asked + 1);
        const QJsonObject probed = probe(folder + "/Sponsored Clip.mp4");
        QCOMPARE(chapterTitles(probed), chapters);
        const double length = probed["format"].toObject()["duration"].toString().toDouble();
        QVERIFY2(length >= shortest && length <= longest, qPrintable(QString::number(length)));
    }

    void chapters_data()
    {
        QTest::addColumn<bool>("metadata");
        QTest::addColumn<bool>("embed");
        QTest::addColumn<QStringList>("chapters");
        const QStringList both{"Opening", "Closing"};
        // The embed choice alone decides about the chapters: they are written without the other
        // metadata too, and the metadata must not bring them along when they are not chosen, as
        // yt-dlp's --embed-metadata does by default.
        QTest::newRow("with the metadata") << true << true << both;
        QTest::newRow("alone") << false << true << both;
        QTest::newRow("metadata without chapters") << true << false << QStringList{};
    }

    // The item's chapters are written into the file when chosen.
    void chapters()
    {
        QFETCH(bool, metadata);
        QFETCH(bool, embed);
        QFETCH(QStringList, chapters);
        DownloadOptions options;
        options.videoQuality = "Best";
        options.more.embedMetadata = metadata;
        options.more.embedChapters = embed;
        QJsonObject info = sixSecondsInfo("chaptered", "Chaptered Clip", false);
        // The two chapters meet at 3 s and together cover the whole clip.
        info["chapters"] = QJsonArray{
            QJsonObject{{"start_time", 0}, {"end_time", 3}, {"title", "Opening"}},
            QJsonObject{{"start_time", 3}, {"end_time", 6}, {"title", "Closing"}}};
        const QString folder = freshFolder("chapters");
        QCOMPARE(downloadDescribed(info, options, folder), QStringList{"Chaptered Clip.mp4"});
        const QJsonObject probed = probe(folder + "/Chaptered Clip.mp4");
        QCOMPARE(chapterTitles(probed), chapters);
        // The title tag is there exactly when the metadata was chosen, so embedding chapters alone
        // must not add it.
        QCOMPARE(probed["format"].toObject()["tags"].toObject().contains("title"), metadata);
    }

    // The page's picture becomes the MP4's attached picture stream.
    void thumbnail_data()
    {
        QTest::addColumn<bool>("embed");
        QTest::newRow("embedded") << true;
        QTest::newRow("not chosen") << false;
    }

    void thumbnail()
    {
        QFETCH(bool, embed);
        const DownloadRequest r = request("/watch.html", "thumbnail", [embed](DownloadOptions &o) {
            o.more.embedThumbnail = embed;
        });
        // Only the video may be left in the folder; the picture that was downloaded for embedding
        // must be gone.
        QCOMPARE(download(r), QStringList{"Watch Page.mp4"});
        const QJsonObject probed = probe(r.outputPath + "/Watch Page.mp4");
        // The cover is counted apart from the real video stream, which the next check expects
        // exactly once in both rows.
        QCOMPARE(streamCount(probed, "video", true), embed ? 1 : 0);
        QCOMPARE(streamCount(probed, "video"), 1);
        QCOMPARE(streamCount(probed, "audio"), 1);
    }

    // Two seconds of a three-second clip.
    void timeRange()
    {
        const DownloadRequest r = request("/clip.mp4", "range", [](DownloadOptions &o) {
            o.more.rangeStart = "00:00:00";
            o.more.rangeEnd = "00:00:02";
        });
        const QStringList files = download(r);
        // The name does not matter here, but there must be one file before first() is called.
        QCOMPARE(files.size(), 1);
        const double length = videoDuration(probe(r.outputPath + QLatin1Char('/') + files.first()));
        // The range leaves room on both sides of 2 s, as a cut need not fall exactly on the
        // requested time.
        QVERIFY2(length >= 1.8 && length <= 2.3, qPrintable(QString::number(length)));
        // The source itself is longer than 2.9 s, so the short result comes from the range and not
        // from a short clip.
        QCOMPARE(videoDuration(probe(media::progressiveMp4())) > 2.9, true);
    }

    // At a fifth of the file's size per second, the transfer alone takes
    // about five seconds. Only that floor is checked: a loaded machine makes
    // either download slower, never the limited one faster.
    void speedLimit()
    {
        const qint64 size = QFileInfo(media::progressiveMp4()).size();
        // For a file of 1,024,000 bytes this gives 200 KiB per second. A file under 5 KiB would
        // give 0, which would be no usable limit and a division by zero in the next step, so at
        // least 1 is used.
        const int limit = int(qMax<qint64>(1, size / 5 / 1024));
        // The time in milliseconds at the limit as rounded, less a fifth for tolerance. In the
        // same example, 1,024,000 bytes at 204,800 per second take 5000 ms, so the floor is 4000
        // ms. Multiplying by 1000 first keeps the fraction that whole-number division would lose.
        const qint64 floorMs = 1000 * size / (qint64(limit) * 1024) * 8 / 10;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(download(request("/clip.mp4", "unlimited")).size(), 1);
        // restart returns the time so far and starts again from zero, so the second download is
        // timed alone. The unlimited time is only shown in the message, not checked.
        const qint64 unlimited = clock.restart();
        QCOMPARE(download(request("/clip.mp4", "limited",
                                  [limit](DownloadOptions &o) { o.more.speedLimitKilobytes = limit; }))
                     .size(),
                 1);
        const qint64 limited = clock.elapsed();
        QVERIFY2(limited >= floorMs,
                 qPrintable(QStringLiteral("%1 ms limited (at least %2 expected), %3 ms not")
                                .arg(limited).arg(floorMs).arg(unlimited)));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("pattern");
        QTest::addColumn<bool>("playlists");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("title") << "/watch.html" << int(FileNamePattern::title) << false
                               << QStringList{"Watch Page.mp4"};
        // A direct link to a file has no title of its own, so both the title and the id come from
        // the file name.
        QTest::newRow("title and id") << "/clip.mp4" << int(FileNamePattern::titleAndId) << false
                                      << QStringList{"clip [clip].mp4"};
        QTest::newRow("uploader and title") << "/watch.html" << int(FileNamePattern::uploaderAndTitle)
                                            << false << QStringList{"Test Channel - Watch Page.mp4"};
        // Such a link has no uploader either, and the pattern puts "Unknown" in that place.
        QTest::newRow("uploader unknown") << "/clip.mp4" << int(FileNamePattern::uploaderAndTitle)
                                          << false << QStringList{"Unknown - clip.mp4"};
        // The only row that turns playlists on: both items of the feed are downloaded, each with
        // its place in the list in front.
        QTest::newRow("playlist index and title")
            << "/feed.rss" << int(FileNamePattern::playlistIndexAndTitle) << true
            << QStringList{"1 - Episode One.mp4", "2 - Episode Two.mp4"};
        // Without a playlist the number and the dash after it both drop out, so the name is the
        // title alone.
        QTest::newRow("no index outside a playlist")
            << "/watch.html" << int(FileNamePattern::playlistIndexAndTitle) << false
            << QStringList{"Watch Page.mp4"};
    }

    void fileNames()
    {
        QFETCH(QString, path);
        QFETCH(int, pattern);
        QFETCH(bool, playlists);
        QFETCH(QStringList, files);
        // Capturing by reference is fine because request calls the edit before it returns and does
        // not keep it.
        const DownloadRequest r = request(path, "names", [&](DownloadOptions &o) {
            o.more.fileNamePattern = FileNamePattern(pattern);
            o.downloadPlaylists = playlists;
        });
        QCOMPARE(download(r), files);
    }
};

VEXLO_TEST_MAIN(TestMoreOptionsDownload)
#include "tst_more_options_download.moc"
