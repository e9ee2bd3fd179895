// A queue run in a process of its own, for tests that end it with SIGKILL.
//   bulk_run_child <pause|run> <output folder>
// Takes the stored queue and starts every entry. Once the running entry is
// past 30 %, "pause" pauses the run and prints "paused" when the queue is
// written; "run" prints "running" once the queue is written and runs on.
// Either way it then waits to be killed.
#include "bulk/bulk_download_table_model.h"
#include "bulk/bulk_download_view_model.h"
#include "bulk/bulk_queue_store.h"
#include "options/download_options_model.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    QCoreApplication app(argc, argv);
    const bool pause = QString::fromLocal8Bit(argv[1]) == QLatin1String("pause");
    vexlo::BulkDownloadViewModel model;
    const QString folder = QFile::decodeName(argv[2]);
    model.downloadOptions()->edit([&folder](vexlo::DownloadOptions &options) { options.outputPath = folder; });
    const auto say = [](const char *word) {
        vexlo::BulkQueueStore::flushAll();
        std::printf("%s\n", word);
        std::fflush(stdout);
    };
    bool reached = false;
    // Looked at often: progress alone is not a change of the queue's items.
    QTimer look;
    look.start(50);
    QObject::connect(&look, &QTimer::timeout, &model, [&] {
        const QList<vexlo::BulkDownloadItem> &items = model.downloadItems();
        if (reached || items.isEmpty() || items.first().status != vexlo::DownloadStatus::downloading
            || items.first().progress < 30)
            return;
        reached = true;
        if (pause)
            model.pauseAllDownloads();
        else
            say("running");
    });
    QObject::connect(&model, &vexlo::BulkDownloadViewModel::runEnded, &model, [&] {
        if (pause)
            say("paused");
    });
    const auto start = [&model] { model.startAllDownloads(); };
    if (model.isQueueLoaded())
        start();
    else
        QObject::connect(&model, &vexlo::BulkDownloadViewModel::queueLoaded, &model, start);
    return app.exec();
}
