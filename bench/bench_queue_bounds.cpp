// Memory and descriptors over a run of a 10,000-entry queue through the real
// bulk model (intake, component pass, runner, engine, queue file and debug
// log) against a stand-in downloader: a shell script that prints a few
// progress lines and exits 0. The component pass finds the programs proved
// before and asks a release service on loopback, so nothing leaves the host.
// Resident memory and open descriptors are printed at the start, after
// warm-up, midway and at the end; both should stay flat after warm-up.
#include "bench_bounds.h"
#include "bulk/bulk_download_view_model.h"
#include "bulk/bulk_queue_store.h"
#include "components/app_updater.h"
#include "components/component_installer.h"
#include "storage/debug_logger.h"
#include "support/component_hosts.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

using namespace vexlo;
using namespace vexlo::test;

namespace {

constexpr int entries = 10000;

QByteArray standInDownloader()
{
    return "#!/bin/sh\n"
           "echo '[generic] clip: Downloading webpage'\n"
           "echo '[download] Destination: clip.mp4'\n"
           "echo '[download]  10.0% of 1.00MiB at 2.00MiB/s ETA 00:01'\n"
           "echo '[download]  55.0% of 1.00MiB at 2.00MiB/s ETA 00:01'\n"
           "echo '[download] 100.0% of 1.00MiB at 2.00MiB/s ETA 00:00'\n"
           "exit 0\n"
           // Tools must be larger than 1024 bytes to count as usable.
           "#" + QByteArray(1100, '.') + "\n";
}

struct Figures
{
    qint64 rss = 0;
    int fds = 0;
    double seconds = 0;
};

int completed(const BulkDownloadViewModel &model)
{
    int count = 0;
    for (const BulkDownloadItem &item : model.downloadItems())
        count += item.status == DownloadStatus::completed || item.status == DownloadStatus::failed;
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    Sandbox sandbox;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The programs as an earlier pass left them: proved and current.
    LoopbackComponentHosts hosts;
    hosts.publishRelease(debianYtDlpVersion(), ytDlpProgram());
    hosts.writeSettings();
    {
        AppUpdater updater;
        installTools(updater.fileManager);
        writeExecutable(updater.fileManager.ytDlpPath, standInDownloader());
        const FileManagerHelper &files = updater.fileManager;
        for (const QString &path : {files.ytDlpPath, files.ffmpegPath, files.ffprobePath, files.denoPath})
            updater.installer().markComponentValidated(path);
        updater.installer().storeComponentVersion(debianYtDlpVersion(), updater.downloadComponentSource);
        updater.installer().storeComponentVersion(denoVersion(), updater.javaScriptRuntimeSource);
    }

    BulkDownloadViewModel model;
    if (!QTest::qWaitFor([&model] { return model.isQueueLoaded(); }, 10000))
        std::printf("(the stored queue did not arrive within 10 s)\n");
    UrlIntakeRules rules;
    rules.domains = {QStringLiteral("127.0.0.1")};
    model.setIntakeRules(rules);
    const QString out = sandbox.makeFolder(QStringLiteral("out"));
    model.downloadOptions()->edit([&](DownloadOptions &o) { o.outputPath = out; });
    QStringList links;
    for (int i = 0; i < entries; ++i)
        links << QStringLiteral("https://127.0.0.1/watch?v=entry%1").arg(i);
    model.setUrlsText(links.join(QLatin1Char('\n')));
    model.addURLs();

    // Figures when the run has begun, after the first 500 entries (warm-up),
    // midway and at the end.
    QElapsedTimer clock;
    const auto now = [&clock] {
        return Figures{bench::residentKiB(), bench::openDescriptors(), clock.elapsed() / 1000.0};
    };
    const Figures before = now();
    const int marks[] = {1, 500, entries / 2, entries};
    Figures at[4];
    int next = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const int done = completed(model);
        while (next < 4 && done >= marks[next])
            at[next++] = now();
    });
    int finishedOk = -1;
    int finishedFailed = -1;
    QObject::connect(&model, &BulkDownloadViewModel::runEnded, [&](int ok, int failed) {
        finishedOk = ok;
        finishedFailed = failed;
    });
    clock.start();
    sampler.start(20);
    model.startAllDownloads();
    while (model.isRunInProgress() || finishedOk < 0)
        QTest::qWait(50);
    sampler.stop();
    while (next < 4)
        at[next++] = now();
    BulkQueueStore::flushAll();
    DebugLogger::shared().waitUntilWritten();
    const Figures settled = now();

    std::printf("queue of %d entries against a stand-in downloader: %d completed, %d failed in %.1f s\n",
                entries, finishedOk, finishedFailed, settled.seconds);
    std::printf("%-22s %8s %10s %6s\n", "point", "time s", "RSS KiB", "fds");
    const char *names[] = {"first entry done", "warm (500 done)", "midway (5,000 done)", "end (10,000 done)"};
    std::printf("%-22s %8.1f %10lld %6d\n", "before the run", 0.0, qlonglong(before.rss), before.fds);
    for (int i = 0; i < 4; ++i)
        std::printf("%-22s %8.1f %10lld %6d\n", names[i], at[i].seconds, qlonglong(at[i].rss), at[i].fds);
    std::printf("%-22s %8.1f %10lld %6d\n", "written out", settled.seconds, qlonglong(settled.rss), settled.fds);
    return finishedOk == entries ? 0 : 1;
}
