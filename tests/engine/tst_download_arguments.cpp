#include "engine/ytdlp_manager.h"
#include "support/test_sandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

using namespace vexlo;

class TestDownloadArguments : public QObject
{
    Q_OBJECT
private slots:
    void parseProxyList_data();
    void parseProxyList();
    void pickProxy();
    void videoPath_data();
    void videoPath();
    void audioPath_data();
    void audioPath();
    void connectionArguments();
    void cookiesPathIsNotTrimmed();
    void archiveInTheDataFolder();
};

namespace {

// The arguments for these option values, in the order the windows hold them.
QStringList build(const QString &format, const QString &videoQuality, const QString &audioQuality,
                  bool downloadPlaylists, bool useProxy, const QString &proxyURL, bool useCookies,
                  const QString &cookiesFilePath)
{
    DownloadOptions options;
    options.format = format;
    options.videoQuality = videoQuality;
    options.audioQuality = audioQuality;
    options.downloadPlaylists = downloadPlaylists;
    options.useProxy = useProxy;
    options.proxyURL = proxyURL;
    options.useCookies = useCookies;
    options.cookiesFilePath = cookiesFilePath;
    return YtdlpManager::buildArguments(options);
}

} // namespace

void TestDownloadArguments::parseProxyList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("proxies");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("only commas, spaces and newlines") << " ,, \n , \t" << QStringList{};
    QTest::newRow("two with spaces and an empty piece")
        << "  10.0.0.1:8080 ,, proxy.example:3128 "
        << QStringList{"http://10.0.0.1:8080", "http://proxy.example:3128"};
    QTest::newRow("own scheme kept")
        << "socks5://127.0.0.1:1080,https://p.example:443, h:1"
        << QStringList{"socks5://127.0.0.1:1080", "https://p.example:443", "http://h:1"};
}

void TestDownloadArguments::parseProxyList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, proxies);
    QCOMPARE(YtdlpManager::parseProxyList(text), proxies);
}

void TestDownloadArguments::pickProxy()
{
    QCOMPARE(YtdlpManager::pickProxy(" , "), std::nullopt);
    for (int i = 0; i < 20; ++i)
        QCOMPARE(YtdlpManager::pickProxy("only:1"), QString("http://only:1"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(*YtdlpManager::pickProxy("a:1, b:2, c:3"));
    QCOMPARE(seen, (QSet<QString>{"http://a:1", "http://b:2", "http://c:3"}));
}

void TestDownloadArguments::videoPath_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<QStringList>("selection");
    const QString sort = "vcodec:h264,res,acodec:aac";
    auto capped = [](int h) {
        return QString("bestvideo[height<=?%1]+bestaudio/best[height<=?%1]/wv*+ba/w").arg(h);
    };
    QTest::newRow("Best") << "MP4" << "Best" << QStringList{"-f", "bv*+ba/b"};
    QTest::newRow("Highest") << "MP4" << "Highest Available" << QStringList{"-f", "bestvideo+bestaudio/best"};
    QTest::newRow("2160p") << "MP4" << "2160p" << QStringList{"-f", capped(2160)};
    QTest::newRow("1440p") << "MP4" << "1440p" << QStringList{"-f", capped(1440)};
    QTest::newRow("1080p") << "MP4" << "1080p" << QStringList{"-S", sort, "-f", capped(1080)};
    QTest::newRow("720p") << "MP4" << "720p" << QStringList{"-S", sort, "-f", capped(720)};
    QTest::newRow("480p") << "MP4" << "480p" << QStringList{"-S", sort, "-f", capped(480)};
    QTest::newRow("360p") << "MP4" << "360p" << QStringList{"-S", sort, "-f", capped(360)};
    QTest::newRow("Lowest") << "MP4" << "Lowest Available" << QStringList{"-f", "wv*+wa/w"};
    QTest::newRow("unknown quality") << "MP4" << "8K" << QStringList{"-f", "bestvideo+bestaudio/best"};
    QTest::newRow("lower-case mp3 is video") << "mp3" << "720p" << QStringList{"-S", sort, "-f", capped(720)};
    QTest::newRow("unknown format is video") << "WEBM" << "Best" << QStringList{"-f", "bv*+ba/b"};
}

void TestDownloadArguments::videoPath()
{
    QFETCH(QString, format);
    QFETCH(QString, quality);
    QFETCH(QStringList, selection);
    const QStringList args =
        build(format, quality, "128k", false, false, {}, false, {});
    const QStringList expected = QStringList{"-o", "%(title)s.%(ext)s", "--add-metadata",
                                             "--newline", "--no-playlist",
                                             "--merge-output-format", "mp4",
                                             "--postprocessor-args", "Merger+ffmpeg:-c:v copy -c:a aac -b:a 192k",
                                             "--ffmpeg-location", processToolsFolderPath()}
                                 + selection;
    QCOMPARE(args, expected);
    QVERIFY(!args.contains("--audio-quality"));
}

void TestDownloadArguments::audioPath_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<QString>("codec");
    QTest::newRow("MP3 320k") << "MP3" << "320k" << "mp3";
    QTest::newRow("M4A 64k") << "M4A" << "64k" << "m4a";
}

void TestDownloadArguments::audioPath()
{
    QFETCH(QString, format);
    QFETCH(QString, quality);
    QFETCH(QString, codec);
    const QStringList args =
        build(format, "1080p", quality, true, false, {}, false, {});
    QCOMPARE(args, (QStringList{"-o", "%(title)s.%(ext)s", "--add-metadata", "--newline",
                                "--embed-thumbnail", "--extract-audio", "--audio-format", codec,
                                "--audio-quality", quality, "--convert-thumbnails", "jpg",
                                "--ffmpeg-location", processToolsFolderPath()}));
    QVERIFY(!args.contains("-f"));
    QVERIFY(!args.contains("-S"));
}

void TestDownloadArguments::connectionArguments()
{
    const QString cookies = test::Sandbox::current().makeFolder("cookies") + "/cookies.txt";
    QFile file(cookies);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const QStringList args =
        build("M4A", "Best", "128k", true, true, "proxy.local:3128", true, cookies);
    QCOMPARE(args.mid(0, 8), (QStringList{"-o", "%(title)s.%(ext)s", "--add-metadata", "--newline",
                                          "--proxy", "http://proxy.local:3128", "--cookies", cookies}));
    QCOMPARE(args.at(8), QString("--embed-thumbnail"));

    // Switches off, or a proxy text without addresses: nothing is added.
    const QStringList off = build("MP4", "Best", "128k", false, false,
                                                         "proxy.local:3128", false, cookies);
    QVERIFY(!off.contains("--proxy"));
    QVERIFY(!off.contains("--cookies"));
    QVERIFY(!build("MP4", "Best", "128k", false, true, " , ", false, {})
                 .contains("--proxy"));
}

void TestDownloadArguments::cookiesPathIsNotTrimmed()
{
    const QString cookies = test::Sandbox::current().makeFolder("cookies-trim") + "/cookies.txt";
    QFile file(cookies);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(!build("MP4", "Best", "128k", false, false, {}, true, cookies + " ")
                 .contains("--cookies"));
    QVERIFY(!build("MP4", "Best", "128k", false, false, {}, true,
                                          cookies + ".missing")
                 .contains("--cookies"));
}

// Both windows share one archive in the data folder; off, none is passed.
void TestDownloadArguments::archiveInTheDataFolder()
{
    DownloadOptions options;
    QVERIFY(!YtdlpManager::buildArguments(options).contains("--download-archive"));
    options.skipAlreadyDownloaded = true;
    const QStringList args = YtdlpManager::buildArguments(options);
    const qsizetype at = args.indexOf("--download-archive");
    QVERIFY(at >= 0);
    QCOMPARE(args.at(at + 1), FileManagerHelper().downloadArchivePath);
    QVERIFY(args.at(at + 1).startsWith(test::Sandbox::current().home()));
}

VEXLO_TEST_MAIN(TestDownloadArguments)
#include "tst_download_arguments.moc"
