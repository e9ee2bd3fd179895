// A queue of small entries three ways, paired round by round: the queue's runner with
// one yt-dlp for the run, the queue with one yt-dlp per entry, and yt-dlp
// itself given the same links in a batch file (-a) with the same arguments.
//   bench_queue_batch [ENTRIES [ROUNDS]]   (default 10 entries, 5 rounds)
// Goal: the batch-mode queue within 1.10 times raw yt-dlp's batch run.
#include "bulk/bulk_download_table_model.h"
#include "bulk/bulk_queue_runner.h"
#include "engine/download_request.h"
#include "engine/ytdlp_manager.h"
#include "engine/ytdlp_arguments.h"
#include "loopback_services.h"
#include "platform/process_launcher.h"
#include "platform/settings.h"
#include "platform/settings_keys.h"
#include "storage/file_manager_helper.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest/QtTest>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>

using namespace vexlo;
using namespace vexlo::test;

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Seconds for the whole queue through the queue's runner, from its start
// until the run has ended.
double queueRun(const QStringList &links, const QString &folder, bool batch, int *completed)
{
    BulkDownloadTableModel queue;
    BulkQueueRunner runner(&queue);
    runner.setBatchMode(batch);
    QList<BulkDownloadItem> items;
    QList<QUuid> order;
    for (const QString &link : links) {
        items << BulkDownloadItem::make(link, QStringLiteral("MP3"), QStringLiteral("Best"),
                                        QStringLiteral("192k"));
        order << items.last().id;
    }
    queue.append(items);
    QElapsedTimer timer;
    timer.start();
    const BulkQueueRunner::Outcome outcome = QCoro::waitFor(runner.run(order, [folder] {
        DownloadRequest request;
        request.format = QStringLiteral("MP3");
        request.outputPath = folder;
        return request;
    }));
    const double seconds = timer.nsecsElapsed() / 1e9;
    *completed = outcome.completed;
    return seconds;
}

// yt-dlp as the queue starts it, with every link in one batch file.
double rawBatch(const QStringList &links, const QString &folder, int *completed)
{
    const FileManagerHelper files;
    DownloadOptions options;
    options.format = QStringLiteral("MP3");
    options.videoQuality = QStringLiteral("Best");
    options.audioQuality = QStringLiteral("192k");
    const QString batchFile = folder + QStringLiteral("/../") + QDir(folder).dirName() + QStringLiteral(".links");
    QFile list(batchFile);
    if (!list.open(QIODevice::WriteOnly) || list.write(links.join(u'\n').toUtf8() + '\n') < 0)
        qFatal("cannot write the batch file");
    list.close();
    QStringList arguments = ytdlp_arguments::build(options);
    arguments << QStringLiteral("--ignore-errors") << QStringLiteral("-a") << batchFile;
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(ProcessLauncher::environmentWithFolderFirst(files.toolsFolderPath));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(files.ytDlpPath, arguments);
    process.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    *completed = int(QDir(folder).entryList({QStringLiteral("*.mp3")}, QDir::Files).size());
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    Sandbox sandbox;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int entries = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    const QString settingsFile =
        QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Kitra/Vexlo.conf");
    vexlo::bench::LoopbackServices services(sandbox.makeFolder(QStringLiteral("services")),
                                            settingsFile, entries);
    const QStringList links = services.queue;

    // The components as the tests install them, the current yt-dlp; the
    // first run warms the caches and is not counted.
    installTools(FileManagerHelper(), currentYtDlpProgram());
    int completed = 0;
    queueRun({services.clip}, sandbox.makeFolder(QStringLiteral("warm-up")), true, &completed);
    if (completed != 1)
        qFatal("the warm-up run did not complete");

    QList<double> batch, each, raw, batchRatio, eachRatio;
    for (int round = 0; round < rounds; ++round) {
        // The order turns each round, so no way always goes first.
        double times[3] = {};
        int done[3] = {};
        for (int step = 0; step < 3; ++step) {
            const int way = (round + step) % 3;
            const QString folder =
                sandbox.makeFolder(QStringLiteral("round-%1-way-%2").arg(round).arg(way));
            times[way] = way == 2 ? rawBatch(links, folder, &done[way])
                                  : queueRun(links, folder, way == 0, &done[way]);
        }
        for (int way = 0; way < 3; ++way) {
            if (done[way] != entries)
                std::printf("(round %d, way %d: %d of %d entries completed)\n", round + 1, way + 1,
                            done[way], entries);
        }
        batch << times[0] / entries;
        each << times[1] / entries;
        raw << times[2] / entries;
        batchRatio << times[0] / times[2];
        eachRatio << times[1] / times[2];
        std::printf("round %d: batch queue %.3f s, per-entry queue %.3f s, raw yt-dlp -a %.3f s\n",
                    round + 1, times[0], times[1], times[2]);
    }
    std::printf("%d entries, %d rounds, medians per entry: batch queue %.3f s, per-entry queue %.3f s, "
                "raw yt-dlp -a %.3f s\n",
                entries, rounds, median(batch), median(each), median(raw));
    std::printf("median paired ratio, batch queue / raw yt-dlp -a: %.3f (goal <= 1.10)\n",
                median(batchRatio));
    std::printf("median paired ratio, per-entry queue / raw yt-dlp -a: %.3f\n", median(eachRatio));
    return 0;
}
