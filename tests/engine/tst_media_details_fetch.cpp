// The details probe with the real yt-dlp against pages, manifests and feeds
// served on 127.0.0.1.
#include "engine/media_details_fetcher.h"
#include "engine_test_support.h"
#include "platform/process_launcher.h"
#include "support/media_fixtures.h"
#include "support/media_pages.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QtTest/QtTest>

#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Runs an event loop until the probe's coroutine ends, so timers and process signals go on working
// while the test function waits for the outcome.
MediaDetailsOutcome fetch(MediaDetailsFetcher &fetcher, const QString &url,
                          DownloadRequest connection = {})
{
    return QCoro::waitFor(fetcher.fetchMediaDetails(url, connection));
}

} // namespace

// All tests share one server and one fetcher, and the whole set runs again for each yt-dlp row.
// Request and process counts therefore keep growing, and a test must compare them with a value
// taken at its own start. A setting changed on the fetcher has to be put back.
class TestMediaDetailsFetch : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MediaServer> server;
    std::unique_ptr<MediaDetailsFetcher> fetcher;

private slots:
    void initTestCase_data()
    {
        // Rows added in initTestCase_data are global: Qt Test runs every test function once for
        // each, and init picks the row up with QFETCH_GLOBAL.
        addYtDlpRows();
    }

    void initTestCase()
    {
        // The fetcher comes first because the tools are installed into its own file manager.
        fetcher = std::make_unique<MediaDetailsFetcher>();
        installTools(fetcher->fileManager);
        // The server must exist before the pages are written, since they contain links made with
        // its url().
        server = std::make_unique<MediaServer>();
        server->serveFolder(QStringLiteral("/dash"), media::dashFolder());
        server->serveFile(QStringLiteral("/clip.mp4"), media::progressiveMp4());
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("pages"));
        // The page names the DASH manifest as its media, so the formats seen in videoPage come
        // from there. PT3S is three seconds in ISO 8601 form.
        pages::VideoPage page{QStringLiteral("Night Train to Lisbon"), QStringLiteral("Ana Costa"),
                              QStringLiteral("PT3S"), server->url(QStringLiteral("/thumb.jpg")),
                              server->url(QStringLiteral("/dash/manifest.mpd"))};
        server->serveFile(QStringLiteral("/watch.html"),
                          pages::writeVideoPage(folder, QStringLiteral("watch.html"), page));
        // Served slowly: its probe is still reading when the next link comes.
        server->serveFile(QStringLiteral("/slow.html"),
                          pages::writeVideoPage(folder, QStringLiteral("slow.html"), page), 20);
        QList<pages::FeedItem> items;
        for (const char *title : {"Episode One", "Episode Two", "Episode Three"}) {
            // The list has not grown yet at this point, so size() + 1 numbers the episodes from 1.
            const QString path = QStringLiteral("/episodes/%1.mp4").arg(items.size() + 1);
            server->serveFile(path, media::progressiveMp4());
            items.append({QLatin1String(title), server->url(path)});
        }
        server->serveFile(QStringLiteral("/feed.rss"),
                          pages::writeFeed(folder, QStringLiteral("feed.rss"),
                                           QStringLiteral("Three Episodes"), items));
    }

    void init()
    {
        QFETCH_GLOBAL(QString, ytDlp);
        // Runs before each test, so the file contents are compared and the tools are installed
        // again only when the row's yt-dlp is a different one.
        if (readFile(fetcher->fileManager.ytDlpPath) != readFile(ytDlp))
            installTools(fetcher->fileManager, ytDlp);
    }

    void cleanupTestCase()
    {
        // The fetcher goes before the server that its probes read from.
        fetcher.reset();
        server.reset();
    }

    void videoPage()
    {
        const MediaDetailsOutcome outcome = fetch(*fetcher, server->url(QStringLiteral("/watch.html")));
        // A failed check returns from the test, so the details are not dereferenced below when
        // there are none.
        QVERIFY2(outcome.details, qPrintable(outcome.failure));
        const MediaDetails &d = *outcome.details;
        QCOMPARE(d.kind, MediaDetails::Kind::video);
        QCOMPARE(d.title, QStringLiteral("Night Train to Lisbon"));
        QCOMPARE(d.uploader, QStringLiteral("Ana Costa"));
        // Rounding allows for a duration that is not exactly three seconds; a missing one becomes
        // 0 and fails.
        QCOMPARE(qRound(d.duration.value_or(0)), 3);
        QCOMPARE(d.thumbnailURL, server->url(QStringLiteral("/thumb.jpg")));
        QCOMPARE(d.heights, QList<int>{720});
        // Split video and audio: the sizes come from their bitrates over 3 s.
        const auto size = media_details::estimatedSize(d, QStringLiteral("MP4"),
                                                       QStringLiteral("1080p"), QStringLiteral("192k"));
        QVERIFY(size);
        // The bitrates depend on how the fixture was encoded, so only a wide range is checked.
        QVERIFY2(*size > 20000 && *size < 2000000, qPrintable(QString::number(*size)));
        QVERIFY(!media_details::offersQuality(d, QStringLiteral("2160p")));
        QCOMPARE(media_details::deliveredHeight(d, QStringLiteral("2160p")), std::optional<int>(720));
        // The audio estimate needs only the bitrate and the duration, so it can be exact: 128000
        // bits / 8 × 3 s = 48000 bytes.
        QCOMPARE(media_details::estimatedSize(d, QStringLiteral("MP3"), QStringLiteral("1080p"),
                                              QStringLiteral("128k")),
                 std::optional<qint64>(48000));
    }

    void dashManifest()
    {
        const MediaDetailsOutcome outcome =
            fetch(*fetcher, server->url(QStringLiteral("/dash/manifest.mpd")));
        QVERIFY2(outcome.details, qPrintable(outcome.failure));
        // A bare manifest carries no title, so the name of the file without its ending is used.
        QCOMPARE(outcome.details->title, QStringLiteral("manifest"));
        QCOMPARE(outcome.details->heights, QList<int>{720});
        // Video and audio are separate streams here, which makes at least two formats.
        QVERIFY(outcome.details->formats.size() >= 2);
    }

    void playlistFeed()
    {
        const MediaDetailsOutcome outcome = fetch(*fetcher, server->url(QStringLiteral("/feed.rss")));
        QVERIFY2(outcome.details, qPrintable(outcome.failure));
        const MediaDetails &d = *outcome.details;
        QCOMPARE(d.kind, MediaDetails::Kind::playlist);
        QCOMPARE(d.title, QStringLiteral("Three Episodes"));
        QCOMPARE(d.entries.size(), 3);
        QCOMPARE(d.entries.at(0).title, QStringLiteral("Episode One"));
        QCOMPARE(d.entries.at(2).title, QStringLiteral("Episode Three"));
        // yt-dlp smuggles the item's guid into its link for itself: it is
        // kept apart from the link, which is shown as it is.
        QCOMPARE(d.entries.at(1).url, server->url(QStringLiteral("/episodes/2.mp4")));
        QVERIFY2(d.entries.at(1).ytDlpURL.startsWith(d.entries.at(1).url + QStringLiteral("#__youtubedl_smuggle=")),
                 qPrintable(d.entries.at(1).ytDlpURL));
        // shownLink takes the smuggled part off again, which gives back the link that is shown.
        QCOMPARE(media_details::shownLink(d.entries.at(1).ytDlpURL), d.entries.at(1).url);
    }

    void failingLink()
    {
        // Nothing was served under this path in initTestCase, and the server's 404 has to be found
        // in the failure text.
        const MediaDetailsOutcome outcome = fetch(*fetcher, server->url(QStringLiteral("/gone.html")));
        QVERIFY(!outcome.details);
        // A link that fails is told apart from a probe that was stopped on request.
        QVERIFY(!outcome.cancelled);
        QVERIFY2(outcome.failure.contains(QLatin1String("404")), qPrintable(outcome.failure));
    }

    // The proxy address never reaches the debug log, nor yt-dlp's command
    // line: it goes through a private file.
    void connectionOptionsRedacted()
    {
        DownloadRequest connection;
        connection.useProxy = true;
        connection.proxyURL = QStringLiteral("127.0.0.1:9");
        // The log is shared by all tests, so only the text added after this point is searched.
        const qsizetype logStart = debugLogText().size();
        const MediaDetailsOutcome outcome =
            fetch(*fetcher, server->url(QStringLiteral("/watch.html")), connection);
        // The same page reads well in videoPage without a proxy, so the failure shows that the
        // proxy setting took effect.
        QVERIFY(!outcome.details);
        QVERIFY(!outcome.failure.isEmpty());
        const QString log = debugLogSince(logStart);
        // This line has to be in the log, or the two checks for absent text would also pass on an
        // empty one.
        QVERIFY2(log.contains(QLatin1String("--config-locations <redacted>")), qPrintable(log));
        QVERIFY(!log.contains(QLatin1String("--proxy")));
        QVERIFY(!log.contains(QLatin1String("127.0.0.1:9")));
    }

    // yt-dlp reads a private copy of the cookies; the user's file stays as it is.
    void cookiesCopied()
    {
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("cookies"));
        const QString path = folder + QStringLiteral("/cookies.txt");
        // A Netscape cookie line has seven fields separated by tabs: domain, subdomain flag, path,
        // secure flag, expiry, name and value.
        const QByteArray cookies = "# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tabc\n";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cookies);
        // Closing writes the buffered bytes out before the file is read by anyone else.
        file.close();
        DownloadRequest connection;
        connection.useCookies = true;
        connection.cookiesFilePath = path;
        const qsizetype logStart = debugLogText().size();
        const MediaDetailsOutcome outcome =
            fetch(*fetcher, server->url(QStringLiteral("/watch.html")), connection);
        QVERIFY2(outcome.details, qPrintable(outcome.failure));
        // yt-dlp saves its cookies back to the file named with --cookies, so the user's file would
        // not stay the same byte for byte if it were passed directly.
        QCOMPARE(readFile(path), cookies);
        const QString log = debugLogSince(logStart);
        QVERIFY(log.contains(QLatin1String("--cookies <redacted>")));
        QVERIFY(!log.contains(path));
    }

    // A second request for a running link joins it: one yt-dlp, one fetch.
    void secondRequestJoins()
    {
        const QString url = server->url(QStringLiteral("/watch.html"));
        const int before = server->requestCount(QStringLiteral("/watch.html"));
        const int started = ProcessLauncher::startedCount();
        QCoro::Task<MediaDetailsOutcome> first = fetcher->fetchMediaDetails(url, {});
        // The space at the end makes the text differ while the link is the same, so the two
        // requests must be matched without it.
        QCoro::Task<MediaDetailsOutcome> second = fetcher->fetchMediaDetails(url + u' ', {});
        // A QCoro task starts running when it is called, so both requests are already under way
        // here, before either is waited for.
        QCOMPARE(fetcher->runningCount(), 1);
        const MediaDetailsOutcome a = QCoro::waitFor(std::move(first));
        const MediaDetailsOutcome b = QCoro::waitFor(std::move(second));
        QVERIFY(a.details && b.details);
        QCOMPARE(a.details->title, b.details->title);
        // The counts are taken on both sides: one process was started, and the server saw the page
        // asked for once.
        QCOMPARE(ProcessLauncher::startedCount() - started, 1);
        QCOMPARE(server->requestCount(QStringLiteral("/watch.html")) - before, 1);
        // A finished probe must leave the list of running ones, or a later request for this link
        // would join something that has ended.
        QCOMPARE(fetcher->runningCount(), 0);
    }

    // A new link stops the probe of the old one; its yt-dlp ends.
    void stoppedByANewLink()
    {
        const QString slow = server->url(QStringLiteral("/slow.html"));
        const int before = server->requestCount(QStringLiteral("/slow.html"));
        QCoro::Task<MediaDetailsOutcome> old = fetcher->fetchMediaDetails(slow, {});
        // Waits until the page has really been asked for, so that cancel meets a probe in the
        // middle of its work and not one still starting.
        QTRY_VERIFY_WITH_TIMEOUT(server->requestCount(QStringLiteral("/slow.html")) > before, 30000);
        fetcher->cancel(slow);
        // The next probe starts before the old one is waited for, so the two overlap and the old
        // one's end must not disturb the new one.
        QCoro::Task<MediaDetailsOutcome> next =
            fetcher->fetchMediaDetails(server->url(QStringLiteral("/feed.rss")), {});
        const MediaDetailsOutcome stopped = QCoro::waitFor(std::move(old));
        QVERIFY(stopped.cancelled);
        QVERIFY(!stopped.details);
        const MediaDetailsOutcome fresh = QCoro::waitFor(std::move(next));
        QVERIFY2(fresh.details, qPrintable(fresh.failure));
        QCOMPARE(fresh.details->entries.size(), 3);
        // The process may end a little after the outcome is delivered, so the record of running
        // groups is polled for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(ProcessLauncher::recordedGroups(ChildTool::YtDlp).isEmpty(), 10000);
    }

    void timeLimit()
    {
        const auto usual = fetcher->timeLimit;
        fetcher->timeLimit = std::chrono::milliseconds(1500);
        const MediaDetailsOutcome outcome = fetch(*fetcher, server->url(QStringLiteral("/slow.html")));
        // Put back before the checks, because a failing check returns at once and the short limit
        // would then stay for the tests that follow.
        fetcher->timeLimit = usual;
        QVERIFY(!outcome.details);
        QCOMPARE(outcome.failure, QStringLiteral("Reading the link's details took too long."));
        QTRY_VERIFY_WITH_TIMEOUT(ProcessLauncher::recordedGroups(ChildTool::YtDlp).isEmpty(), 10000);
    }
};

VEXLO_TEST_MAIN(TestMediaDetailsFetch)
#include "tst_media_details_fetch.moc"
