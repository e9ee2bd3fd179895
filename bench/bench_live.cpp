// Live recording figures, paired: the CPU that recording a loopback live HLS
// stream for a minute costs through the engine and as the same yt-dlp
// command run directly (this process, which also serves the stream, and its
// children) (both stopped as a terminal's Ctrl+C stops them); the
// main thread's longest stall meanwhile; and how many lines the user's log
// got.
#include "engine/ytdlp_arguments.h"
#include "engine/ytdlp_manager.h"
#include "platform/process_launcher.h"
#include "stall_meter.h"
#include "support/live_hls.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"
#include "system_interpreter.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/time.h>

using namespace vexlo;
using namespace std::chrono_literals;

namespace {

constexpr auto recording = 60s;

double seconds(const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; }

// User and system time of `who` so far.
double cpuOf(int who)
{
    rusage usage {};
    ::getrusage(who, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

QCoro::Task<bool> record(YtdlpManager &engine, DownloadRequest request, int &lines)
{
    try {
        co_await engine.downloadVideo(request, [](double) {}, [&lines](const QString &) { ++lines; });
    } catch (const Error &) {
        co_return false;
    }
    co_return true;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useSystemInterpreter();
    test::Sandbox sandbox;
    QCoreApplication app(argc, argv);
    YtdlpManager engine;
    test::installTools(engine.fileManager, test::currentYtDlpProgram());
    test::MediaServer server;
    test::LiveHlsStream::Options options;
    options.segments = 2 * int(recording / 2s) + 20;
    const QString folder = test::Sandbox::current().makeFolder(QStringLiteral("bench"));
    constexpr int rounds = 2;
    for (int round = 0; round < rounds; ++round) {
        // Each side gets a stream of its own, from its first segments.
        test::LiveHlsStream direct(server, QStringLiteral("/direct%1").arg(round), options);
        DownloadRequest request;
        request.url = direct.url();
        request.format = QStringLiteral("MP4");
        request.outputPath = folder;
        QStringList arguments = ytdlp_arguments::build(request.options());
        arguments << QStringLiteral("--") << request.url;
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        // The loopback server and its publisher run in this process on both
        // sides: each side counts this process and its children.
        const double directSelfBefore = cpuOf(RUSAGE_SELF);
        const double childrenBefore = cpuOf(RUSAGE_CHILDREN);
        QProcess process;
        process.setWorkingDirectory(folder);
        process.setProcessEnvironment(
            ProcessLauncher::environmentWithFolderFirst(engine.fileManager.toolsFolderPath));
        ProcessLauncher::start(process, ChildTool::Other, engine.fileManager.ytDlpPath, arguments);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] { process.readAllStandardOutput(); });
        QObject::connect(&process, &QProcess::readyReadStandardError, [&] { process.readAllStandardError(); });
        QTimer::singleShot(recording, [&] { ::kill(-pid_t(process.processId()), SIGINT); });
        QEventLoop untilDone;
        QObject::connect(&process, &QProcess::finished, &untilDone, &QEventLoop::quit);
        untilDone.exec();
        const double directOwn = cpuOf(RUSAGE_SELF) - directSelfBefore;
        const double directCpu = cpuOf(RUSAGE_CHILDREN) - childrenBefore + directOwn;

        test::LiveHlsStream throughEngine(server, QStringLiteral("/engine%1").arg(round), options);
        request.url = throughEngine.url();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const double selfBefore = cpuOf(RUSAGE_SELF);
        const double engineChildrenBefore = cpuOf(RUSAGE_CHILDREN);
        bench::StallMeter stalls;
        stalls.start();
        int lines = 0;
        QTimer::singleShot(recording, &engine, &YtdlpManager::finishLiveRecording);
        const bool kept = QCoro::waitFor(record(engine, request, lines));
        const qint64 longest = stalls.stop();
        const double ownCpu = cpuOf(RUSAGE_SELF) - selfBefore;
        const double engineCpu = cpuOf(RUSAGE_CHILDREN) - engineChildrenBefore + ownCpu;
        std::printf("live recording, %lld s, round %d: direct %.2f s CPU, through the engine "
                    "%.2f s CPU (this process: %.2f s direct, %.2f s through the engine; ratio %.3f); longest main "
                    "thread stall %lld ms; %d log lines; file kept: %s\n",
                    qint64(recording.count()), round + 1, directCpu, engineCpu, directOwn, ownCpu,
                    directCpu > 0 ? engineCpu / directCpu : 0.0, longest, lines,
                    kept ? "yes" : "no");
        std::fflush(stdout);
    }
    return 0;
}
