// Memory and descriptors over a long download: a stand-in yt-dlp prints the
// output of two hours of downloading (20 progress lines a second, with the
// usual phase lines) through the real engine, collector and debug log,
// 500 times faster than real time: about 14 s.
// Resident memory and open descriptors are printed at the start, midway and
// at the end; after warm-up both should stay flat.
#include "bench_bounds.h"
#include "engine/ytdlp_manager.h"
#include "storage/debug_logger.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QCoroTask>

#include <cstdio>

using namespace vexlo;

namespace {

constexpr int lines = 2 * 60 * 60 * 20;

QByteArray standInDownloader()
{
    QByteArray script = "#!/usr/bin/env python3\n"
                        "import sys, time\n"
                        "out = sys.stdout\n"
                        "out.write('[youtube] abc: Downloading webpage\\n')\n"
                        "out.write('[download] Destination: clip.f137.mp4\\n')\n";
    script += "n = " + QByteArray::number(lines) + "\n";
    script += "for i in range(n):\n"
              "    out.write('[download] %5.1f%% of ~ 1.50GiB at  2.10MiB/s ETA %02d:%02d (frag %d/9000)\\n'"
              " % (i * 100.0 / n, (n - i) // 1200, (n - i) // 20 % 60, i // 16))\n"
              "    if i % 500 == 0:\n"
              "        out.flush()\n"
              "        time.sleep(0.05)\n"
              "out.write('[Merger] Merging formats into \"clip.mp4\"\\n')\n"
              "out.flush()\n";
    // Tools must be larger than 1024 bytes to count as usable.
    script += "#" + QByteArray(1100, '.') + "\n";
    return script;
}

struct Figures
{
    qint64 rss = 0;
    int fds = 0;
};

Figures now() { return {bench::residentKiB(), bench::openDescriptors()}; }

QCoro::Task<bool> run(YtdlpManager &engine, DownloadRequest request, Figures &warm,
                      Figures &midway, qint64 &values)
{
    try {
        co_await engine.downloadVideo(
            request,
            [&](double) {
                ++values;
                if (values == lines / 10)
                    warm = now();
                else if (values == lines / 2)
                    midway = now();
            },
            [](const QString &) {});
        co_return true;
    } catch (...) {
        co_return false;
    }
}

} // namespace

int main(int argc, char **argv)
{
    test::Sandbox sandbox;
    QCoreApplication app(argc, argv);

    YtdlpManager engine;
    test::installTools(engine.fileManager);
    test::writeExecutable(engine.fileManager.ytDlpPath, standInDownloader());

    DownloadRequest request;
    request.url = QStringLiteral("https://127.0.0.1/watch?v=abc");
    request.outputPath = sandbox.makeFolder(QStringLiteral("out"));

    // The first tenth of the output is the warm-up.
    Figures warm;
    Figures midway;
    qint64 values = 0;
    const Figures start = now();
    QElapsedTimer clock;
    clock.start();
    const bool ok = QCoro::waitFor(run(engine, request, warm, midway, values));
    const Figures end = now();
    // The log's worker writes far slower than the compressed stand-in
    // prints; its backlog is gone once it has caught up.
    DebugLogger::shared().waitUntilWritten();
    const Figures drained = now();
    std::printf("stand-in download of %d lines (two hours at 20 lines/s): %s in %.1f s, "
                "%lld progress values\n",
                lines, ok ? "completed" : "FAILED", clock.elapsed() / 1000.0, qlonglong(values));
    std::printf("%-8s %12s %8s\n", "point", "RSS KiB", "fds");
    std::printf("%-8s %12lld %8d\n", "before", qlonglong(start.rss), start.fds);
    std::printf("%-8s %12lld %8d\n", "warm", qlonglong(warm.rss), warm.fds);
    std::printf("%-8s %12lld %8d\n", "midway", qlonglong(midway.rss), midway.fds);
    std::printf("%-8s %12lld %8d\n", "end", qlonglong(end.rss), end.fds);
    std::printf("%-8s %12lld %8d\n", "drained", qlonglong(drained.rss), drained.fds);
    return ok ? 0 : 1;
}
