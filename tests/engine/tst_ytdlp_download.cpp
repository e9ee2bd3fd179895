// Downloads with the real yt-dlp, ffmpeg and ffprobe, from media made with
// ffmpeg and served on 127.0.0.1.
#include "components/component_files.h"
#include "engine/cookies_copy.h"
#include "engine/ytdlp_manager.h"
#include "engine_test_support.h"
#include "platform/process_launcher.h"
#include "platform/settings.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QtTest>

#include <algorithm>
#include <memory>
#include <optional>

using namespace vexlo;
using namespace vexlo::test;

namespace {

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The height of the file's video stream, as ffprobe reports it.
int videoHeight(const QString &filePath)
{
    QProcess ffprobe;
    ffprobe.start(systemFfprobe(), {QStringLiteral("-v"), QStringLiteral("error"),
                                    QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                    QStringLiteral("-show_entries"), QStringLiteral("stream=height"),
                                    QStringLiteral("-of"), QStringLiteral("csv=p=0"), filePath});
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0)
        return -1;
    return ffprobe.readAllStandardOutput().trimmed().toInt();
}

// "Downloading... <N>%" lines that one run with these values should give.
QStringList expectedProgressLines(const QList<double> &values)
{
    QStringList lines;
    int last = -1;
    for (const double value : values) {
        const int percent = int(value);
        if (percent == last || (percent <= 98 && percent % 5 != 0))
            continue;
        last = percent;
        lines << QStringLiteral("Downloading... %1%").arg(percent);
    }
    return lines;
}

QStringList progressLinesOf(const QStringList &lines)
{
    QStringList result;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("Downloading... ")))
            result << line;
    }
    return result;
}

QString writeCookies(const QString &folder)
{
    const QString path = folder + QStringLiteral("/cookies.txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write("# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tabc\n");
    return path;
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
        addYtDlpRows();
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

    // "Best" and "Lowest Available" pick a video and an audio stream on a
    // split source, as the height choices do.
    void dashPresentationToMp4_data()
    {
        QTest::addColumn<QString>("quality");
        QTest::newRow("1080p") << "1080p";
        QTest::newRow("Best") << "Best";
        QTest::newRow("Lowest Available") << "Lowest Available";
    }

    // Separate video and audio are merged into one MP4 with H.264 and AAC.
    void dashPresentationToMp4()
    {
        QFETCH(QString, quality);
        DownloadRequest r = request(QStringLiteral("/dash/manifest.mpd"), QStringLiteral("MP4"),
                                    QStringLiteral("dash-") + quality);
        r.videoQuality = quality;
        const qsizetype logStart = debugLogText().size();
        Received received;
        const auto result = runDownload(*engine, r, received);
        QVERIFY2(!result, result ? qPrintable(debugLogSince(logStart)) : "");
        QCOMPARE(filesIn(r.outputPath), QStringList{QStringLiteral("manifest.mp4")});
        QCOMPARE(received.result.savedFiles, QStringList{r.outputPath + QStringLiteral("/manifest.mp4")});
        QCOMPARE(received.result.alreadyThere, false);
        QCOMPARE(received.result.archivedTitle, QString());
        QStringList streams = media::streams(r.outputPath + QStringLiteral("/manifest.mp4"));
        streams.sort();
        QCOMPARE(streams, (QStringList{QStringLiteral("audio:aac"), QStringLiteral("video:h264")}));
        // Its only video, 720 high, is the highest at or below 1080.
        QCOMPARE(videoHeight(r.outputPath + QStringLiteral("/manifest.mp4")), 720);

        // The merger's arguments are named for it: no warning about unnamed
        // ones, so no false "Processing media..." before anything downloads.
        QVERIFY(!debugLogSince(logStart).contains(QLatin1String("without specifying name")));
        const qsizetype firstProgress = received.lines.indexOf(QStringLiteral("Downloading... 0%")) >= 0
            ? received.lines.indexOf(QStringLiteral("Downloading... 0%"))
            : received.lines.indexOf(progressLinesOf(received.lines).value(0));
        QVERIFY2(firstProgress >= 0, qPrintable(received.lines.join(u'\n')));
        QVERIFY2(!received.lines.mid(0, firstProgress).contains(QStringLiteral("Processing media...")),
                 qPrintable(received.lines.join(u'\n')));

        // One percent over both streams, never going back.
        QVERIFY(!received.values.isEmpty());
        QCOMPARE(received.values.last(), 100.0);
        QVERIFY(std::is_sorted(received.values.cbegin(), received.values.cend()));
        QCOMPARE(received.values.size(), YtdlpManager::progressValues(debugLogSince(logStart)).size());

        // The same link again: the file is there, and the engine says so.
        Received again;
        QVERIFY(!runDownload(*engine, r, again));
        QCOMPARE(again.result.savedFiles, QStringList{r.outputPath + QStringLiteral("/manifest.mp4")});
        QCOMPARE(again.result.alreadyThere, true);
        QVERIFY(again.lines.contains(QStringLiteral("This item is already downloaded.")));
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

    // With the runtime proved and a yt-dlp that takes it by path, the
    // engine names it: a runtime elsewhere on the system is never picked.
    // An older yt-dlp (Debian 12's) gets no such option and still runs.
    void javaScriptRuntimeByPath()
    {
        QFETCH_GLOBAL(QString, ytDlp);
        const bool current = ytDlp == currentYtDlpProgram();
        const QString path = engine->fileManager.ytDlpPath;
        if (current)
            writeExecutable(path, "#!/bin/sh\n# " + QByteArray(1100, 'x') + "\nexec '"
                                      + QFile::encodeName(currentYtDlpProgram()) + "' -v \"$@\"\n");
        for (const QString &tool : {path, engine->fileManager.denoPath})
            settings::setValue("componentValidation." + QFileInfo(tool).fileName(),
                               *component_files::componentFingerprint(tool));
        settings::setValue("componentVersion.yt-dlp", current ? currentYtDlpVersion() : debianYtDlpVersion());

        DownloadRequest r = request(QStringLiteral("/clip.mp4"), QStringLiteral("M4A"), QStringLiteral("runtime-path"));
        const qsizetype logStart = debugLogText().size();
        Received received;
        const auto result = runDownload(*engine, r, received);
        settings::remove("componentValidation.yt-dlp");
        settings::remove("componentVersion.yt-dlp");
        installTools(engine->fileManager, ytDlp);
        const QString log = debugLogSince(logStart);
        QVERIFY2(!result, qPrintable(log));
        const QString option = " --js-runtimes deno:" + engine->fileManager.denoPath + " ";
        QCOMPARE(log.contains(option), current);
        if (current)
            QVERIFY2(log.contains(QLatin1String("[debug] JS runtimes: deno-")), qPrintable(log));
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

    // A file the user had, of the name a later conversion would use as its
    // intermediate, stays byte for byte; the later file is saved beside it
    // and the run leaves nothing else.
    void laterFormatKeepsEarlierFile_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("files");
        const QString progressive = QStringLiteral("/clip.mp4");
        const QString dash = QStringLiteral("/dash/manifest.mpd");
        QTest::newRow("MP4 then MP3") << progressive << "MP4" << "MP3" << QStringList{"clip.mp3", "clip.mp4"};
        QTest::newRow("MP4 then M4A") << progressive << "MP4" << "M4A" << QStringList{"clip.m4a", "clip.mp4"};
        QTest::newRow("M4A then MP3") << dash << "M4A" << "MP3" << QStringList{"manifest.m4a", "manifest.mp3"};
        QTest::newRow("MP3 then MP4") << dash << "MP3" << "MP4" << QStringList{"manifest.mp3", "manifest.mp4"};
    }

    void laterFormatKeepsEarlierFile()
    {
        QFETCH(QString, source);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, files);
        DownloadRequest r = request(source, first, QStringLiteral("later-") + QTest::currentDataTag());
        Received received;
        QVERIFY(!runDownload(*engine, r, received));
        const QString earlier = r.outputPath + u'/' + QFileInfo(source).completeBaseName() + u'.'
            + first.toLower();
        const QByteArray before = readFile(earlier);
        QVERIFY(!before.isEmpty());

        r.format = second;
        const qsizetype logStart = debugLogText().size();
        Received again;
        const auto result = runDownload(*engine, r, again);
        QVERIFY2(!result, result ? qPrintable(debugLogSince(logStart)) : "");
        QCOMPARE(readFile(earlier), before);
        QCOMPARE(QDir(r.outputPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 files);
        QVERIFY(!again.lines.contains(QStringLiteral("This item is already downloaded.")));
        QVERIFY(!media::streams(r.outputPath + u'/' + QFileInfo(source).completeBaseName() + u'.'
                                + second.toLower())
                     .isEmpty());
    }

    // A link the download archive holds saves nothing, and the call says
    // which entry the archive held instead of a file.
    void archiveHeldTheLink()
    {
        DownloadRequest r = request(QStringLiteral("/clip.mp4"), QStringLiteral("M4A"),
                                    QStringLiteral("archive-") + QTest::currentDataTag());
        r.skipAlreadyDownloaded = true;
        QFile::remove(engine->fileManager.downloadArchivePath);
        Received first;
        QVERIFY(!runDownload(*engine, r, first));
        QCOMPARE(first.result.savedFiles, QStringList{r.outputPath + QStringLiteral("/clip.m4a")});
        QCOMPARE(first.result.archivedTitle, QString());

        QVERIFY(QFile::remove(r.outputPath + QStringLiteral("/clip.m4a")));
        Received again;
        QVERIFY(!runDownload(*engine, r, again));
        QCOMPARE(again.result.savedFiles, QStringList());
        // Newer releases put the id before the title: "clip: clip".
        QVERIFY2(again.result.archivedTitle.endsWith(QStringLiteral("clip")),
                 qPrintable(again.result.archivedTitle));
        QVERIFY(filesIn(r.outputPath).isEmpty());
        QFile::remove(engine->fileManager.downloadArchivePath);
    }

    // yt-dlp expands "$NAME" and "~" in paths it is given; an output folder
    // named with them still receives the file, and nothing lands elsewhere.
    void folderNamedLikeVariables()
    {
        DownloadRequest r = request(QStringLiteral("/clip.mp4"), QStringLiteral("M4A"),
                                    QStringLiteral("$HOME ~ %(id)s"));
        Received received;
        const auto result = runDownload(*engine, r, received);
        QVERIFY(!result);
        QCOMPARE(QDir(r.outputPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("clip.m4a")});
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
    }

    // A direct file link has one combined format of unknown height: every
    // height choice and "Highest Available" still download it.
    void progressiveAtEveryChoice_data()
    {
        QTest::addColumn<QString>("quality");
        QTest::newRow("1080p") << "1080p";
        QTest::newRow("360p") << "360p";
        QTest::newRow("Highest Available") << "Highest Available";
        QTest::newRow("Best") << "Best";
        QTest::newRow("Lowest Available") << "Lowest Available";
    }

    void progressiveAtEveryChoice()
    {
        QFETCH(QString, quality);
        DownloadRequest r = request(QStringLiteral("/clip.mp4"), QStringLiteral("MP4"),
                                    QStringLiteral("progressive-") + quality);
        r.videoQuality = quality;
        const qsizetype logStart = debugLogText().size();
        Received received;
        const auto result = runDownload(*engine, r, received);
        QVERIFY2(!result, result ? qPrintable(debugLogSince(logStart)) : "");
        QCOMPARE(filesIn(r.outputPath), QStringList{QStringLiteral("clip.mp4")});
        QStringList streams = media::streams(r.outputPath + QStringLiteral("/clip.mp4"));
        streams.sort();
        QCOMPARE(streams, (QStringList{QStringLiteral("audio:aac"), QStringLiteral("video:h264")}));
        QCOMPARE(videoHeight(r.outputPath + QStringLiteral("/clip.mp4")), 360);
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
        // Support sees which yt-dlp failed, and from which channel.
        QVERIFY2(log.contains(QLatin1String(" (yt-dlp of unknown version, stable channel) failed with status 1.")),
                 qPrintable(log));
        QVERIFY(filesIn(r.outputPath).isEmpty());
        QVERIFY(!received.lines.isEmpty());
    }

    // Stopping a running download ends it with downloadStopped and leaves no
    // process of ours behind, nor its partial file; a yt-dlp the test started
    // itself lives on.
    // The proxy, password and all, reaches yt-dlp through a private file
    // that is gone after the run; the command line, which every user of the
    // machine can read, never holds it.
    void proxyStaysOffTheCommandLine()
    {
        DownloadRequest r = request(QStringLiteral("/slow/clip.mp4"), QStringLiteral("MP4"),
                                    QStringLiteral("proxied"));
        r.useProxy = true;
        r.proxyURL = QStringLiteral("http://vexlo:s3cr'et@127.0.0.1:%1").arg(server->port());
        QByteArray commandLine;
        QString configPath;
        QFileDevice::Permissions configMode;
        bool looked = false;
        const auto task = [&]() -> QCoro::Task<std::optional<Error>> {
            QCoro::Task<DownloadResult> download = engine->downloadVideo(
                r,
                [&](double) {
                    if (looked)
                        return;
                    looked = true;
                    const QList<pid_t> groups = ProcessLauncher::recordedGroups(ChildTool::YtDlp);
                    QFile file(QStringLiteral("/proc/%1/cmdline").arg(groups.value(0)));
                    if (file.open(QIODevice::ReadOnly))
                        commandLine = file.readAll();
                    const QList<QByteArray> arguments = commandLine.split('\0');
                    const qsizetype at = arguments.indexOf("--config-locations");
                    if (at >= 0) {
                        configPath = QFile::decodeName(arguments.value(at + 1));
                        configMode = QFileInfo(configPath).permissions();
                    }
                },
                [](const QString &) {});
            co_return co_await captureError(std::move(download));
        };
        const std::optional<Error> result = QCoro::waitFor(task());
        QVERIFY2(!result, result ? qPrintable(result->description()) : "");
        QVERIFY(looked);
        QVERIFY(!commandLine.isEmpty());
        QVERIFY(!commandLine.contains("s3cr"));
        QVERIFY(!commandLine.contains("--proxy"));
        QVERIFY(!configPath.isEmpty());
        QCOMPARE(configMode, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                 | QFileDevice::WriteUser);
        QVERIFY(!QFile::exists(configPath));
        // yt-dlp did go through the proxy, with the password.
        QCOMPARE(server->lastHeader(QStringLiteral("/slow/clip.mp4"), "proxy-authorization"),
                 "Basic " + QByteArray("vexlo:s3cr'et").toBase64());
    }

    // A file chosen as cookies.txt that is none (notes with a password):
    // yt-dlp quotes each line it skips, and none of them reaches the log.
    void skippedCookieLinesAreOnlyCounted()
    {
        const QString work = Sandbox::current().makeFolder(QStringLiteral("notes"));
        const QString notes = work + QStringLiteral("/notes.txt");
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The header passes the format check; the lines after it do not.
        file.write("# Netscape HTTP Cookie File\nbank password: hunter22secret\nsecond\tline\tof notes\n");
        file.close();
        DownloadRequest r = request(QStringLiteral("/clip.mp4"), QStringLiteral("MP4"),
                                    QStringLiteral("notes-out"));
        r.useCookies = true;
        r.cookiesFilePath = notes;
        const qsizetype logStart = debugLogText().size();
        QStringList lines;
        const auto task = [&]() -> QCoro::Task<std::optional<Error>> {
            QCoro::Task<DownloadResult> download = engine->downloadVideo(
                r, [](double) {}, [&](const QString &line) { lines << line; });
            co_return co_await captureError(std::move(download));
        };
        QCoro::waitFor(task());
        const QString log = debugLogSince(logStart);
        QVERIFY2(log.contains(QLatin1String("skipped 2 cookie lines")), qPrintable(log));
        QVERIFY(!log.contains(QLatin1String("hunter22")));
        QVERIFY(!log.contains(QLatin1String("of notes")));
        QVERIFY(!lines.join(u'\n').contains(QLatin1String("hunter22")));
    }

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
            QCoro::Task<DownloadResult> download = engine->downloadVideo(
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
        QVERIFY(result && isError(*result, YtdlpError::downloadStopped));
        QVERIFY(!received.values.isEmpty() && received.values.last() < 100);
        QCOMPARE(groups.size(), 1);
        QCOMPARE(filesIn(r.outputPath), QStringList());

        QVERIFY(isAlive(pid_t(outsider.processId())));
        outsider.kill();
        outsider.waitForFinished();
        QTRY_VERIFY(leftoverProcesses(groups).isEmpty());
        QVERIFY(ProcessLauncher::recordedGroups(ChildTool::YtDlp).isEmpty());
        QVERIFY(ProcessLauncher::recordedGroups(ChildTool::Ffmpeg).isEmpty());
    }

    // Stop, then Download on the same engine before the stopped run has
    // reported back: the old run's late output and ending stay its own.
    void stopThenDownloadKeepsRunsApart()
    {
        const DownloadRequest slow = request(QStringLiteral("/slow/clip.mp4"), QStringLiteral("MP3"),
                                             QStringLiteral("stopped-run"));
        const DownloadRequest next = request(QStringLiteral("/clip.mp4"), QStringLiteral("M4A"),
                                             QStringLiteral("next-run"));
        Received first;
        Received second;
        bool firstEnded = false;
        bool secondStarted = false;
        std::optional<Error> firstResult;
        std::optional<Error> secondResult;
        bool secondEnded = false;
        bool secondRunningAtFirstEnd = false;
        std::optional<QCoro::Task<void>> secondTask;

        const auto startSecond = [&]() -> QCoro::Task<void> {
            secondStarted = true;
            QCoro::Task<DownloadResult> download = engine->downloadVideo(
                next, [&](double v) { second.values << v; },
                [&](const QString &line) { second.lines << line; });
            secondResult = co_await captureError(std::move(download));
            secondEnded = true;
        };
        const auto runFirst = [&]() -> QCoro::Task<void> {
            bool stopped = false;
            QCoro::Task<DownloadResult> download = engine->downloadVideo(
                slow,
                [&](double v) {
                    first.values << v;
                    if (stopped)
                        return;
                    stopped = true;
                    // Stop, and at once start again, in the same handler.
                    engine->cancelActiveDownloads();
                    secondTask.emplace(startSecond());
                },
                [&](const QString &line) { first.lines << line; });
            firstResult = co_await captureError(std::move(download));
            firstEnded = true;
            secondRunningAtFirstEnd = secondStarted && !secondEnded;
        };
        QCoro::Task<void> firstTask = runFirst();
        QTRY_VERIFY_WITH_TIMEOUT(firstEnded, 60000);
        // The second run was under way when the first one reported back.
        QVERIFY(secondRunningAtFirstEnd);
        QTRY_VERIFY_WITH_TIMEOUT(secondEnded, 120000);

        QVERIFY(firstResult && isError(*firstResult, YtdlpError::downloadStopped));
        QVERIFY2(!secondResult, qPrintable(second.lines.join(u'\n')));
        QCOMPARE(filesIn(next.outputPath), QStringList{QStringLiteral("clip.m4a")});
        QVERIFY(!first.values.isEmpty() && first.values.last() < 100);
        // Every line and value of the second run is its own, from 0 on.
        QCOMPARE(second.values.last(), 100.0);
        QCOMPARE(progressLinesOf(second.lines), expectedProgressLines(second.values));
        QCOMPARE(progressLinesOf(second.lines).value(0), QStringLiteral("Downloading... 0%"));
        QCOMPARE(progressLinesOf(first.lines), expectedProgressLines(first.values));
        QTRY_VERIFY(ProcessLauncher::recordedGroups(ChildTool::YtDlp).isEmpty());
    }

    // A copy left by a killed application goes at the next start-up sweep;
    // a copy that a running download holds, here or in another process,
    // stays.
    void sweepRemovesOnlyUnusedCookiesCopies()
    {
        const QString temp = engine->fileManager.tempFolderPath;
        QDir().mkpath(temp);
        const QString leftover = temp + QStringLiteral("/cookies-left-by-a-crash.txt");
        const QString otherInstance = temp + QStringLiteral("/cookies-other-instance.txt");
        const QString unrelated = temp + QStringLiteral("/notes.txt");
        for (const QString &path : {leftover, otherInstance, unrelated}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("# Netscape HTTP Cookie File\n");
        }
        // Another instance holds its copy locked while its download runs.
        QProcess holder;
        holder.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("exec 9>>\"$0\"; flock 9; echo locked; exec sleep 60"),
                      otherInstance});
        QVERIFY(holder.waitForReadyRead(10000));

        // And a download of this process runs with a copy of its own.
        const QString work = Sandbox::current().makeFolder(QStringLiteral("sweep"));
        DownloadRequest r = request(QStringLiteral("/slow/clip.mp4"), QStringLiteral("MP3"),
                                    QStringLiteral("sweep-output"));
        r.useCookies = true;
        r.cookiesFilePath = writeCookies(work);
        QStringList ownCopies;
        int removed = -1;
        std::optional<Error> result;
        bool ended = false;
        const auto run = [&]() -> QCoro::Task<void> {
            bool swept = false;
            QCoro::Task<DownloadResult> download = engine->downloadVideo(
                r,
                [&](double) {
                    if (swept)
                        return;
                    swept = true;
                    ownCopies = QDir(temp).entryList({QStringLiteral("cookies-*.txt")}, QDir::Files);
                    removed = removeUnusedCookiesCopies(temp);
                    engine->cancelActiveDownloads();
                },
                [](const QString &) {});
            result = co_await captureError(std::move(download));
            ended = true;
        };
        QCoro::Task<void> task = run();
        QTRY_VERIFY_WITH_TIMEOUT(ended, 60000);
        holder.kill();
        holder.waitForFinished();

        QCOMPARE(ownCopies.size(), 3); // leftover, other instance, own
        QCOMPARE(removed, 1);
        QVERIFY(!QFile::exists(leftover));
        QVERIFY(QFile::exists(otherInstance));
        QVERIFY(QFile::exists(unrelated));
        // The own copy was in use until the download ended, then removed.
        QCOMPARE(QDir(temp).entryList({QStringLiteral("cookies-*.txt")}, QDir::Files),
                 QStringList{QStringLiteral("cookies-other-instance.txt")});
        QCOMPARE(removeUnusedCookiesCopies(temp), 1);
        QVERIFY(QFile::remove(unrelated));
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
