// Downloads with the real yt-dlp, ffmpeg and ffprobe, from media made with
// ffmpeg and served on 127.0.0.1.
#include "engine/ytdlp_manager.h"
#include "engine_test_support.h"
#include "platform/process_launcher.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest/QtTest>

#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestYtdlpDownload : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MediaServer> server;
    std::unique_ptr<YtdlpManager> engine;

    DownloadRequest request(const QString &path, const QString &format, const QString &folder)
    {
        DownloadRequest r;
        r.url = server->url(path);
        r.format = format;
        r.outputPath = Sandbox::current().makeFolder(folder);
        return r;
    }

private slots:
    // Every test runs with Debian 12's yt-dlp and with the current one
    // (what users get from the release today).
    void initTestCase_data()
    {
        QTest::addColumn<QString>("ytDlp");
        QTest::newRow("Debian 12 yt-dlp") << ytDlpProgram();
        QTest::newRow("current yt-dlp") << currentYtDlpProgram();
    }

    void init()
    {
        QFETCH_GLOBAL(QString, ytDlp);
        if (readFile(engine->fileManager.ytDlpPath) != readFile(ytDlp))
            installTools(engine->fileManager, ytDlp);
    }

    void initTestCase()
    {
        engine = std::make_unique<YtdlpManager>();
        installTools(engine->fileManager);
        server = std::make_unique<MediaServer>();
        server->serveFile(QStringLiteral("/clip.mp4"), media::progressiveMp4());
        server->serveFile(QStringLiteral("/slow/clip.mp4"), media::progressiveMp4(), 6000);
        server->serveFolder(QStringLiteral("/dash"), media::dashFolder());
    }

    void cleanupTestCase()
    {
        engine.reset();
        server.reset();
    }

    // Separate video and audio are merged into one MP4 with H.264 and AAC.
    void dashPresentationToMp4()
    {
        DownloadRequest r = request(QStringLiteral("/dash/manifest.mpd"), QStringLiteral("MP4"),
                                    QStringLiteral("dash"));
        r.videoQuality = QStringLiteral("1080p");
        const qsizetype logStart = debugLogText().size();
        Received received;
        const auto result = runDownload(*engine, r, received);
        QVERIFY2(!result, result ? qPrintable(debugLogSince(logStart)) : "");
        QCOMPARE(filesIn(r.outputPath), QStringList{QStringLiteral("manifest.mp4")});
        QStringList streams = media::streams(r.outputPath + QStringLiteral("/manifest.mp4"));
        streams.sort();
        QCOMPARE(streams, (QStringList{QStringLiteral("audio:aac"), QStringLiteral("video:h264")}));

        // The values arrive in the order yt-dlp printed them.
        QVERIFY(!received.values.isEmpty());
        QCOMPARE(received.values.last(), 100.0);
        QCOMPARE(received.values, YtdlpManager::progressValues(debugLogSince(logStart)));
        QVERIFY(received.lines.contains(QStringLiteral("Downloading... 100%")));
        QVERIFY(received.lines.contains(QStringLiteral("Processing media...")));
        QVERIFY(debugLogSince(logStart).contains(QLatin1String(" completed successfully.\n")));
    }

    // yt-dlp finds the JavaScript runtime in the tools folder, where the
    // engine puts it first on PATH.
    void javaScriptRuntimeFoundInTools()
    {
        QFETCH_GLOBAL(QString, ytDlp);
        if (ytDlp != currentYtDlpProgram())
            return;
        const QString verbose = engine->fileManager.ytDlpPath;
        writeExecutable(verbose, "#!/bin/sh\n# " + QByteArray(1100, 'x') + "\nexec '"
                                     + QFile::encodeName(currentYtDlpProgram()) + "' -v \"$@\"\n");
        QVERIFY(QStandardPaths::findExecutable(QStringLiteral("deno")).isEmpty());
        DownloadRequest r = request(QStringLiteral("/clip.mp4"), QStringLiteral("M4A"), QStringLiteral("runtime"));
        const qsizetype logStart = debugLogText().size();
        Received received;
        const auto result = runDownload(*engine, r, received);
        installTools(engine->fileManager, ytDlp);
        QVERIFY2(!result, result ? qPrintable(debugLogSince(logStart)) : "");
        QVERIFY2(debugLogSince(logStart).contains(QLatin1String("[debug] JS runtimes: deno-")),
                 qPrintable(debugLogSince(logStart)));
        QVERIFY(!debugLogSince(logStart).contains(QLatin1String("--remote-components")));
    }

    void progressiveToAudio_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("stream");
        QTest::newRow("mp3") << "MP3" << "192k" << "clip.mp3" << "audio:mp3";
        QTest::newRow("m4a") << "M4A" << "128k" << "clip.m4a" << "audio:aac";
    }

    void progressiveToAudio()
    {
        QFETCH(QString, format);
        QFETCH(QString, quality);
        QFETCH(QString, file);
        QFETCH(QString, stream);
        DownloadRequest r = request(QStringLiteral("/clip.mp4"), format, QStringLiteral("audio"));
        r.audioQuality = quality;
        const qsizetype logStart = debugLogText().size();
        Received received;
        const auto result = runDownload(*engine, r, received);
        QVERIFY2(!result, result ? qPrintable(debugLogSince(logStart)) : "");
        QCOMPARE(filesIn(r.outputPath), QStringList{file});
        QCOMPARE(media::streams(r.outputPath + u'/' + file), QStringList{stream});
        QCOMPARE(received.values.last(), 100.0);
        QCOMPARE(received.values, YtdlpManager::progressValues(debugLogSince(logStart)));
        QVERIFY(received.lines.contains(QStringLiteral("Downloading... 0%")));
        QVERIFY(received.lines.contains(QStringLiteral("Downloading... 100%")));
        QVERIFY(received.lines.contains(QStringLiteral("Preparing output file...")));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("tail");
        QTest::newRow("404") << "/missing.mp4" << "1080p" << "HTTP Error 404";
        QTest::newRow("not a link") << "not a link" << "1080p" << "'not a link' is not a valid URL";
        // A link that looks like an option still reaches yt-dlp as a link.
        QTest::newRow("dash link") << "--version" << "1080p" << "'--version' is not a valid URL";
        // Debian's yt-dlp has no separate streams to pair in one file.
        QTest::newRow("no separate streams") << "/clip.mp4" << "Highest Available"
                                             << "Requested format is not available";
    }

    void failures()
    {
        QFETCH(QString, url);
        QFETCH(QString, quality);
        QFETCH(QString, tail);
        DownloadRequest r = request(url.startsWith(u'/') ? url : QString(), QStringLiteral("MP4"),
                                    QStringLiteral("failures"));
        if (!url.startsWith(u'/'))
            r.url = url;
        r.videoQuality = quality;
        const qsizetype logStart = debugLogText().size();
        Received received;
        const auto result = runDownload(*engine, r, received);
        QVERIFY(result);
        QVERIFY(isError(*result, YtdlpError::downloadFailed));
        const QString log = debugLogSince(logStart);
        const qsizetype failed = log.indexOf(QLatin1String(" failed with status 1. Last output: "));
        QVERIFY2(failed > 0, qPrintable(log));
        QVERIFY2(log.indexOf(tail, failed) > failed, qPrintable(log));
        QVERIFY(filesIn(r.outputPath).isEmpty());
        QVERIFY(!received.lines.isEmpty());
    }

    // Stopping a running download ends it with downloadFailed and leaves no
    // process of ours behind; a yt-dlp the test started itself lives on.
    void cancelWhileRunning()
    {
        const QString work = Sandbox::current().makeFolder(QStringLiteral("outsider"));
        const QString outsiderPath = work + QStringLiteral("/yt-dlp");
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), outsiderPath));
        QFile::setPermissions(outsiderPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess outsider;
        outsider.start(outsiderPath, {QStringLiteral("600")});
        QVERIFY(outsider.waitForStarted());

        DownloadRequest r = request(QStringLiteral("/slow/clip.mp4"), QStringLiteral("MP3"),
                                    QStringLiteral("cancel"));
        QList<pid_t> groups;
        Received received;
        bool cancelled = false;
        const auto task = [&]() -> QCoro::Task<std::optional<Error>> {
            QCoro::Task<void> download = engine->downloadVideo(
                r,
                [&](double v) {
                    received.values << v;
                    if (cancelled)
                        return;
                    cancelled = true;
                    groups = ProcessLauncher::recordedGroups(ChildTool::YtDlp);
                    QTimer::singleShot(0, engine.get(), [&] { engine->cancelActiveDownloads(); });
                },
                [&](const QString &line) { received.lines << line; });
            co_return co_await captureError(std::move(download));
        };
        const std::optional<Error> result = QCoro::waitFor(task());
        QVERIFY(cancelled);
        QVERIFY(result && isError(*result, YtdlpError::downloadFailed));
        QVERIFY(!received.values.isEmpty() && received.values.last() < 100);
        QCOMPARE(groups.size(), 1);

        QVERIFY(isAlive(pid_t(outsider.processId())));
        outsider.kill();
        outsider.waitForFinished();
        QTRY_VERIFY(leftoverProcesses(groups).isEmpty());
        QVERIFY(ProcessLauncher::recordedGroups(ChildTool::YtDlp).isEmpty());
        QVERIFY(ProcessLauncher::recordedGroups(ChildTool::Ffmpeg).isEmpty());
    }

    // yt-dlp rewrites the cookies file it is given; the user's stays as it was.
    void cookiesFileUnchanged()
    {
        const QString work = Sandbox::current().makeFolder(QStringLiteral("cookies"));
        const QString cookies = work + QStringLiteral("/cookies.txt");
        const QByteArray content =
            "# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tabc\n";
        QFile file(cookies);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        DownloadRequest r = request(QStringLiteral("/clip.mp4"), QStringLiteral("M4A"),
                                    QStringLiteral("with-cookies"));
        r.useCookies = true;
        r.cookiesFilePath = cookies;
        Received received;
        const auto result = runDownload(*engine, r, received);
        QVERIFY(!result);
        QCOMPARE(filesIn(r.outputPath), QStringList{QStringLiteral("clip.m4a")});
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
        QVERIFY(QDir(engine->fileManager.tempFolderPath).isEmpty());
    }
};

VEXLO_TEST_MAIN(TestYtdlpDownload)
#include "tst_ytdlp_download.moc"
