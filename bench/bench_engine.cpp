// Engine figures: (a) output handling throughput over synthetic yt-dlp
// output, through the same stream, collector and parsing the engine uses;
// (b) a download through the engine against the same yt-dlp command run
// directly, on loopback media.
#include "platform/line_stream.h"
#include "support/collecting_stream.h"
#include "engine/ytdlp_manager.h"
#include "engine/ytdlp_arguments.h"
#include "platform/process_launcher.h"
#include "system_interpreter.h"
#include "storage/debug_logger.h"
#include "storage/process_output_collector.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace vexlo;

namespace {

// Adds whole items until the size is reached, so the result ends on a complete line and may
// overshoot. One item is 3 opening lines, 1,001 progress lines and 3 closing lines, about 74 KB.
QByteArray syntheticOutput(qsizetype minimumBytes)
{
    QByteArray out;
    out.reserve(minimumBytes + 4096);
    int item = 0;
    while (out.size() < minimumBytes) {
        out += "[generic] Extracting URL: http://127.0.0.1:8000/item" + QByteArray::number(item)
            + ".mp4\n[info] item: Downloading 1 format(s): mp4\n[download] Destination: item.mp4\n";
        // Both ends are included, so progress goes from 0.0 to 100.0 in steps of 0.1. For i = 257
        // the line says 25.7%, ETA 00:07 and frag 257/1000.
        for (int i = 0; i <= 1000; ++i) {
            out += "[download]  " + QByteArray::number(i / 10.0, 'f', 1)
                + "% of   10.00MiB at    1.23MiB/s ETA 00:0" + QByteArray::number(i % 10)
                + " (frag " + QByteArray::number(i) + "/1000)\n";
        }
        // The last word ends in a two-byte UTF-8 character, so the text is not pure ASCII and a
        // chunk may end between the two bytes.
        out += "[ExtractAudio] Destination: item.mp3\n[Metadata] Adding metadata to \"item.mp3\"\n"
               "WARNING: unable to embed thumbnail, the proxy said caf\xc3\xa9\n";
        ++item;
    }
    return out;
}

// Feeds the prepared text through the stream in chunks and hands each piece that comes out to the
// engine's parser. The text is built before the clock starts, so making it costs nothing in the
// figure.
void throughput()
{
    const QByteArray output = syntheticOutput(60 * 1024 * 1024);
    YtdlpManager engine;
    ProcessOutputCollector collector(QStringLiteral("DownloadOutput"), 60000);
    test::CollectingStream stream(collector, {QStringLiteral("http://10.0.0.1:3128"),
                                            QStringLiteral("/home/user/cookies.txt")});
    // The handlers do no more than count, which keeps their own cost out of the figure and shows
    // in the printed line that the parser did deliver values and log lines.
    qint64 values = 0;
    qint64 lines = 0;
    const ProgressHandler progress = [&](double) { ++values; };
    const LogHandler log = [&](const QString &) { ++lines; };
    constexpr qsizetype chunk = 64 * 1024;
    // One state serves the whole run, because what the parser notes from one piece has to be there
    // for the next.
    DownloadOutputState state;

    QElapsedTimer timer;
    timer.start();
    for (qsizetype i = 0; i < output.size(); i += chunk) {
        // The last chunk is usually shorter, and sliced() must not reach past the end. For
        // example, 150,000 bytes go in as 65,536, 65,536 and 18,928.
        const qsizetype n = std::min(chunk, output.size() - i);
        for (const QString &piece : stream.feed(QByteArrayView(output).sliced(i, n)))
            engine.handleDownloadOutput(piece, state, progress, log);
    }
    // Chunks end without regard to line ends, so text the stream still holds after the last one is
    // handled here, inside the timed span.
    for (const QString &piece : stream.finish())
        engine.handleDownloadOutput(piece, state, progress, log);
    // The figures use megabytes of 1,000,000 bytes: the 60 MiB asked for are 62.9 MB, which in 0.5
    // s would be 125.8 MB/s.
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("output handling: %.1f MB in %.3f s = %.1f MB/s (%lld values, %lld log lines, "
                "collector %d characters)\n",
                output.size() / 1e6, seconds, output.size() / 1e6 / seconds, values, lines,
                collector.characterCount());
    std::fflush(stdout);
    // Lets the log finish writing now, so that this does not run into the timings of overhead().
    DebugLogger::shared().waitUntilWritten();
}

// Turns an Error into false so that a failed run can be reported and the rounds go on. Other
// exceptions pass through to the caller. The request is taken by value because the coroutine's
// frame has to keep it while suspended; the engine is a reference and must outlive the task.
QCoro::Task<bool> engineDownload(YtdlpManager &engine, DownloadRequest request)
{
    try {
        co_await engine.downloadVideo(request, [](double) {}, [](const QString &) {});
    } catch (const Error &) {
        co_return false;
    }
    co_return true;
}

void overhead()
{
    YtdlpManager engine;
    // The direct run takes its yt-dlp path from this same file manager, so both sides start the
    // same program.
    test::installTools(engine.fileManager);
    test::MediaServer server;
    server.serveFolder(QStringLiteral("/dash"), test::media::dashFolder());
    server.serveFile(QStringLiteral("/clip.mp4"), test::media::progressiveMp4());

    struct Case
    {
        const char *name;
        QString path;
        QString format;
    };
    const Case cases[] = {{"DASH to MP4", QStringLiteral("/dash/manifest.mpd"), QStringLiteral("MP4")},
                          {"MP4 to MP3", QStringLiteral("/clip.mp4"), QStringLiteral("MP3")}};
    const QString folder = test::Sandbox::current().makeFolder(QStringLiteral("bench"));
    constexpr int rounds = 5;
    for (const Case &c : cases) {
        DownloadRequest request;
        request.url = server.url(c.path);
        request.format = c.format;
        request.outputPath = folder;
        QStringList arguments = ytdlp_arguments::build(request.options());
        // After "--" the link is never read as an option, even if it were to start with a dash.
        arguments << QStringLiteral("--") << request.url;

        QList<double> direct;
        QList<double> throughEngine;
        // Each round does one direct run and one engine run, so a machine that slows down over
        // time affects both sides alike.
        for (int round = 0; round < rounds; ++round) {
            // yt-dlp skips a download whose file is already there, so each run starts with an
            // empty folder. Emptying it happens before the clock starts.
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
            QElapsedTimer timer;
            timer.start();
            QProcess process;
            process.setWorkingDirectory(folder);
            // The engine's own PATH: its tools folder first, so that both
            // sides find the same ffmpeg and Deno.
            process.setProcessEnvironment(
                ProcessLauncher::environmentWithFolderFirst(engine.fileManager.toolsFolderPath));
            process.start(engine.fileManager.ytDlpPath, arguments);
            // Waits without a time limit. QProcess goes on reading the pipes meanwhile, so the
            // child does not block on a full one.
            process.waitForFinished(-1);
            process.readAllStandardOutput();
            process.readAllStandardError();
            direct << timer.nsecsElapsed() / 1e9;
            if (process.exitCode() != 0)
                std::printf("direct run failed\n");

            // Without this the engine would find the files of the direct run just made.
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
            timer.restart();
            // A failed run is reported, yet its time still joins the list, so the medians mean
            // something when no such line was printed.
            if (!QCoro::waitFor(engineDownload(engine, request)))
                std::printf("engine run failed\n");
            throughEngine << timer.nsecsElapsed() / 1e9;
        }
        std::sort(direct.begin(), direct.end());
        std::sort(throughEngine.begin(), throughEngine.end());
        // With five sorted values, index 2 is the middle one: 2.0, 2.1, 2.2, 2.4 and 3.0 give 2.2,
        // and one slow run does not move it.
        const double d = direct.at(rounds / 2);
        const double e = throughEngine.at(rounds / 2);
        // A ratio above 1 is the engine's extra cost: 2.31 s against 2.20 s gives 1.050.
        std::printf("download overhead (%s, median of %d): direct %.3f s, engine %.3f s, ratio %.3f\n",
                    c.name, rounds, d, e, e / d);
        std::fflush(stdout);
    }
}

// Fragments in parallel: a DASH stream of one-second fragments from a
// server that caps each connection, through the engine with one fragment at
// a time against four, in turn.
void fragments()
{
    YtdlpManager engine;
    test::installTools(engine.fileManager);
    test::MediaServer server;
    // The cap holds for each connection, so four at once can reach 384 KiB/s against 96 KiB/s for
    // one. The best ratio to hope for is therefore near 0.25.
    constexpr qint64 perConnection = 96 * 1024;
    server.serveFolder(QStringLiteral("/capped"), test::media::longDashFolder(), perConnection);
    const QString folder = test::Sandbox::current().makeFolder(QStringLiteral("bench-fragments"));
    constexpr int rounds = 3;
    QList<double> ratios;
    QList<double> one;
    QList<double> four;
    for (int round = 0; round < rounds; ++round) {
        for (const int n : {1, 4}) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
            DownloadRequest request;
            request.url = server.url(QStringLiteral("/capped/manifest.mpd"));
            request.format = QStringLiteral("MP4");
            request.outputPath = folder;
            // The one setting that differs between the two runs of a round.
            request.more.parallelFragments = n;
            QElapsedTimer timer;
            timer.start();
            if (!QCoro::waitFor(engineDownload(engine, request)))
                std::printf("fragment run failed\n");
            (n == 1 ? one : four) << timer.nsecsElapsed() / 1e9;
        }
        // The last entry of each list belongs to the round just finished, so each ratio compares
        // two neighbouring runs.
        ratios << four.last() / one.last();
    }
    // Sorting loses which runs belong together, so it has to come after the ratios are taken.
    std::sort(one.begin(), one.end());
    std::sort(four.begin(), four.end());
    std::sort(ratios.begin(), ratios.end());
    // The ratio shown is the median of the paired ratios, which can differ from the quotient of
    // the two medians beside it. After sorting, the first and last ratios are the smallest and the
    // largest.
    std::printf("parallel fragments (capped at %lld KiB/s a connection, median of %d): N=1 %.3f s, "
                "N=4 %.3f s, ratio %.3f (paired %.3f..%.3f)\n",
                perConnection / 1024, rounds, one.at(rounds / 2), four.at(rounds / 2),
                ratios.at(rounds / 2), ratios.first(), ratios.last());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    bench::useSystemInterpreter();
    // overhead() and fragments() make their folders through Sandbox::current(), so this object has
    // to live until they are done.
    test::Sandbox sandbox;
    QCoreApplication app(argc, argv);
    throughput();
    overhead();
    fragments();
    return 0;
}
