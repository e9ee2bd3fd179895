// Runs the stored queue in one yt-dlp through the Bulk Download model, as the
// application does, and prints each yt-dlp group it starts ("group <pid>").
// It ends with the run ("ended"), or is killed before.
//   fault_batch <output folder>
#include "bulk/bulk_download_view_model.h"
#include "bulk/bulk_title_probes.h"
#include "platform/process_launcher.h"
#include "support/option_edits.h"
#include "support/recording_prompts.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <QCoroTask>

#include <cstdio>
#include <memory>

using namespace vexlo;

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    QCoreApplication app(argc, argv);
    BulkDownloadViewModel model;
    model.titleProbes()->setEnabled(false);
    model.setUserPrompts(std::make_shared<test::RecordingPrompts>());
    test::setOption(model, &DownloadOptions::outputPath, QFile::decodeName(argv[1]));

    std::optional<QCoro::Task<void>> run;
    QList<pid_t> told;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!run && model.isQueueLoaded())
            run.emplace(model.startAllDownloads());
        for (pid_t group : ProcessLauncher::recordedGroups(ChildTool::YtDlp)) {
            if (told.contains(group))
                continue;
            told << group;
            std::printf("group %d\n", int(group));
            std::fflush(stdout);
        }
    });
    QObject::connect(&model, &BulkDownloadViewModel::runEnded, [] {
        std::printf("ended\n");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    poll.start(10);
    return app.exec();
}
