// The application with one download in its main window, for tests that end
// the application and look at what is left of its children.
//   app_run_child <quit|wait> <link> <output folder> <format>
// Once the download shows progress it prints "groups <pid> ..." (the yt-dlp
// groups it started) and then quits ("quit") or runs on until it is killed.
#include "app/app_menu.h"
#include "app/vexlo_app.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"
#include "platform/process_launcher.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString link = QString::fromLocal8Bit(argv[2]);
    const QString folder = QFile::decodeName(argv[3]);
    const QString format = QString::fromLocal8Bit(argv[4]);
    vexlo::VexloApp app(argc, argv);
    QTimer::singleShot(0, &app, [=] {
        vexlo::MainWindowView *view = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<vexlo::MainWindowView *>(widget))
                view = window;
        }
        if (!view) {
            QCoreApplication::exit(3);
            return;
        }
        vexlo::MainWindowViewModel *model = view->viewModel();
        model->setUrlText(link);
        model->downloadOptions()->edit([&](vexlo::DownloadOptions &o) {
            o.outputPath = folder;
            o.format = format;
        });
        auto reported = std::make_shared<bool>(false);
        QObject::connect(model, &vexlo::MainWindowViewModel::downloadProgressChanged, model,
                         [=] {
                             if (*reported || model->downloadProgress() <= 0)
                                 return;
                             *reported = true;
                             std::printf("groups");
                             for (pid_t group :
                                  vexlo::ProcessLauncher::recordedGroups(vexlo::ChildTool::YtDlp))
                                 std::printf(" %d", int(group));
                             std::printf("\n");
                             std::fflush(stdout);
                             if (mode == QLatin1String("quit"))
                                 vexlo::quitApplication();
                         });
        QObject::connect(model, &vexlo::MainWindowViewModel::downloadTaskEnded, model, [] {
            std::printf("ended\n");
            std::fflush(stdout);
        });
        model->startDownload();
    });
    return app.run();
}
