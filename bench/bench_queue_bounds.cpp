// Memory and descriptors over a run of a 10,000-entry queue through the real
// bulk model (intake, component pass, runner, engine, queue file and debug
// log) against a stand-in downloader: a shell script that prints a few
// progress lines and exits 0. The component pass finds the programs proved
// before and asks a release service on loopback, so nothing leaves the host.
// Resident memory and open descriptors are printed at the start, after
// warm-up, midway and at the end; both should stay flat after warm-up.
//
// The markers round runs queues of 100 and 10,000 entries in the Bulk
// Download window against a stand-in that prints yt-dlp's real batch markers
// and writes each entry's file, and prints for each: the overhead per entry
// (the run's time less the stand-in's own for the same links), the longest
// main-thread stall and how often the queue file was written.
// Goals: the same overhead per entry at both sizes (within 20 %), no stall
// over 50 ms, at most one write per entry.
//   bench_queue_bounds [memory|markers]   (default both)
#include "bench_bounds.h"
#include "stall_meter.h"
#include "bulk/bulk_download_view.h"
#include "bulk/bulk_download_view_model.h"
#include "bulk/bulk_title_probes.h"
#include "bulk/bulk_queue_store.h"
#include "components/app_updater.h"
#include "components/component_installer.h"
#include "storage/debug_logger.h"
#include "support/component_hosts.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QtTest/QtTest>

#include <algorithm>
#include <cstdio>
#include <utility>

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

// A stand-in that takes yt-dlp's batch arguments and answers as yt-dlp does:
// for each link its begin marker, progress, its file in the run's folder,
// its record line and its end marker.
QByteArray markerStandIn()
{
    return "#!/usr/bin/env python3\n"
           "import json, os, sys\n"
           "args = sys.argv[1:]\n"
           "links = args[args.index('--') + 1:] if '--' in args else []\n"
           "home, begin, end, record = '.', None, None, None\n"
           "for i, a in enumerate(args):\n"
           "    if a == '-P' and args[i + 1].startswith('home:'):\n"
           "        home = args[i + 1][5:]\n"
           "    if a == '--print-to-file':\n"
           "        t = args[i + 1]\n"
           "        if t.startswith('before_dl:'):\n"
           "            begin = t[10:].replace('%(original_url)s', '{}')\n"
           "        elif t.endswith('%(filepath)s'):\n"
           "            end = t[11:].replace('%(filepath)s', '{}')\n"
           "        elif t.startswith('after_move:'):\n"
           "            record = t[11:].split(' ')[0]\n"
           "out = sys.stdout\n"
           "for n, link in enumerate(links):\n"
           "    name = 'clip%d-%d.mp4' % (os.getpid(), n)\n"
           "    path = os.path.abspath(os.path.join(home, name))\n"
           "    out.write('[generic] Extracting URL: %s\\n' % link)\n"
           "    if begin is not None:\n"
           "        out.write(begin.format(link) + '\\n')\n"
           "    out.write('[download] Destination: %s\\n' % path)\n"
           "    for p in ('10.0', '55.0', '100.0'):\n"
           "        out.write('[download] %5s%% of 1.00KiB at 2.00MiB/s ETA 00:00\\n' % p)\n"
           "    with open(path, 'wb') as f:\n"
           "        f.write(b'x' * 1024)\n"
           "    if record is not None:\n"
           "        out.write(record + ' ' + json.dumps({'webpage_url': link, 'title': name, 'filepath': path,\n"
           "                  'id': str(n), 'extractor_key': 'Generic'}) + '\\n')\n"
           "    if end is not None:\n"
           "        out.write(end.format(path) + '\\n')\n"
           "    out.flush()\n"
           "# Tools must be larger than 1024 bytes to count as usable.\n"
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


// Puts `program` in place of yt-dlp, proved and current as an earlier pass
// left it.
void installStandIn(const QByteArray &program)
{
    AppUpdater updater;
    installTools(updater.fileManager);
    writeExecutable(updater.fileManager.ytDlpPath, program);
    const FileManagerHelper &files = updater.fileManager;
    for (const QString &path : {files.ytDlpPath, files.ffmpegPath, files.ffprobePath, files.denoPath})
        updater.installer().markComponentValidated(path);
    updater.installer().storeComponentVersion(debianYtDlpVersion(), updater.downloadComponentSource);
    updater.installer().storeComponentVersion(denoVersion(), updater.javaScriptRuntimeSource);
}

QStringList linksOf(int count, const QString &tag)
{
    QStringList links;
    for (int i = 0; i < count; ++i)
        links << QStringLiteral("https://127.0.0.1/watch?v=%1%2").arg(tag).arg(i);
    return links;
}

// Seconds the stand-in itself takes for these links, in batches as the
// queue gives them.
double standInAlone(const QStringList &links, const QString &folder)
{
    const FileManagerHelper files;
    QElapsedTimer clock;
    clock.start();
    for (qsizetype at = 0; at < links.size(); at += 100) {
        const QString home = QStringLiteral("alone");
        QDir(folder).mkpath(home);
        QStringList arguments{QStringLiteral("-P"), QStringLiteral("home:") + home,
                              QStringLiteral("--print-to-file"), QStringLiteral("before_dl:w begin %(original_url)s"),
                              QStringLiteral("/dev/stdout"), QStringLiteral("--print-to-file"),
                              QStringLiteral("after_move:w end %(filepath)s"), QStringLiteral("/dev/stdout"),
                              QStringLiteral("--")};
        arguments << links.mid(at, 100);
        QProcess child;
        child.setWorkingDirectory(folder);
        child.start(files.ytDlpPath, arguments);
        child.waitForFinished(-1);
        child.readAllStandardOutput();
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    QDir(folder + QStringLiteral("/alone")).removeRecursively();
    return seconds;
}

struct MarkersRound
{
    double seconds = 0;
    double aloneSeconds = 0;
    qint64 longestStallMs = 0;
    int writes = 0;
    int completed = 0;
    QList<double> longStalls; // seconds into the run of each stall over 30 ms
};

MarkersRound markersRound(int count, Sandbox &sandbox)
{
    MarkersRound round;
    const QString folder = sandbox.makeFolder(QStringLiteral("markers-%1").arg(count));
    const QStringList links = linksOf(count, QStringLiteral("m%1-").arg(count));
    round.aloneSeconds = standInAlone(links, folder);

    BulkDownloadView view;
    view.resize(840, 760);
    view.show();
    BulkDownloadViewModel *model = view.viewModel();
    if (!QTest::qWaitFor([model] { return model->isQueueLoaded(); }, 10000))
        std::printf("(the stored queue did not arrive within 10 s)\n");
    model->titleProbes()->setEnabled(false);
    UrlIntakeRules rules;
    rules.domains = {QStringLiteral("127.0.0.1")};
    model->setIntakeRules(rules);
    model->downloadOptions()->edit([&](DownloadOptions &o) { o.outputPath = folder; });
    model->clearQueue();
    model->addURLsFromText(links.join(QLatin1Char('\n')));
    BulkQueueStore::flushAll();
    QCoreApplication::processEvents();

    QObject counting;
    BulkQueueStore().onWritten(&counting, [&round](const QString &) { ++round.writes; });
    bool ended = false;
    QObject::connect(model, &BulkDownloadViewModel::runEnded, &counting, [&](int ok, int) {
        round.completed = ok;
        ended = true;
    });
    bench::StallMeter meter;
    QElapsedTimer clock;
    QElapsedTimer gap;
    QTimer gaps;
    gaps.setTimerType(Qt::PreciseTimer);
    gaps.setInterval(1);
    QObject::connect(&gaps, &QTimer::timeout, [&] {
        if (gap.restart() > 30)
            round.longStalls << clock.elapsed() / 1000.0;
    });
    clock.start();
    gap.start();
    gaps.start();
    meter.start();
    model->startAllDownloads();
    while (!ended || model->isRunInProgress())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    round.longestStallMs = meter.stop();
    gaps.stop();
    round.seconds = clock.nsecsElapsed() / 1e9;
    BulkQueueStore::flushAll();
    QCoreApplication::processEvents();
    model->clearQueue();
    BulkQueueStore::flushAll();
    return round;
}

void runMarkersRounds(Sandbox &sandbox)
{
    installStandIn(markerStandIn());
    std::printf("queue against a stand-in that prints yt-dlp's batch markers, in the Bulk Download window\n");
    std::printf("%8s %10s %10s %14s %12s %8s %10s\n", "entries", "run s", "alone s", "overhead ms/e",
                "longest ms", "writes", "completed");
    // Small runs are noisy: the median of five.
    for (const auto &[count, rounds] : {std::pair{100, 5}, std::pair{10000, 1}}) {
        QList<MarkersRound> all;
        for (int i = 0; i < rounds; ++i)
            all << markersRound(count, sandbox);
        std::sort(all.begin(), all.end(), [](const MarkersRound &a, const MarkersRound &b) {
            return a.seconds - a.aloneSeconds < b.seconds - b.aloneSeconds;
        });
        const MarkersRound &r = all.at(all.size() / 2);
        std::printf("%8d %10.2f %10.2f %14.3f %12lld %8d %10d\n", count, r.seconds, r.aloneSeconds,
                    (r.seconds - r.aloneSeconds) * 1000 / count, qlonglong(r.longestStallMs), r.writes,
                    r.completed);
        QStringList at;
        for (const double moment : r.longStalls)
            at << QString::number(moment, 'f', 2);
        std::printf("         stalls over 30 ms at (s): %s\n", qPrintable(at.join(u' ')));
        std::fflush(stdout);
    }
}

int runMemoryRound(Sandbox &sandbox);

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
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    int status = 0;
    if (which.isEmpty() || which == QLatin1String("markers"))
        runMarkersRounds(sandbox);
    if (which.isEmpty() || which == QLatin1String("memory"))
        status = runMemoryRound(sandbox);
    return status;
}

namespace {

int runMemoryRound(Sandbox &sandbox)
{
    installStandIn(standInDownloader());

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

} // namespace
