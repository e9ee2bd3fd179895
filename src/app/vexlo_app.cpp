#include "app/vexlo_app.h"

#include "app/about_view.h"
#include "app/auxiliary_windows.h"
#include "ui/appearance.h"
#include "bulk/bulk_queue_store.h"
#include "engine/ytdlp_manager.h"
#include "main_window/main_window_view.h"
#include "platform/process_launcher.h"
#include "storage/file_manager_helper.h"

#include <QShortcut>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

namespace vexlo {

VexloApp::VexloApp(int &argc, char **argv) : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Kitra"));
    setApplicationName(QStringLiteral("Vexlo"));
    setApplicationVersion(BundleInfo::fromBuild().versionText());
    initAppResources();
}

MainWindowView *VexloApp::openMainWindow()
{
    auto *window = new MainWindowView;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Vexlo"));
    window->resize(window->sizeHint().expandedTo(
        QSize(MainWindowView::minimumContentWidth, MainWindowView::minimumContentHeight)));
    // The desktop's usual "new window" command opens a further main window.
    auto *newWindow = new QShortcut(QKeySequence::New, window);
    connect(newWindow, &QShortcut::activated, window, [] { openMainWindow(); });
    connect(window, &MainWindowView::bulkDownloadRequested, window, [] { openBulkDownloadWindow(); });
    connect(window, &MainWindowView::mediaCutterRequested, window, [] { openMediaCutterWindow(); });
    connect(window, &MainWindowView::aboutRequested, window, [] { openAboutWindow(); });
    window->show();
    return window;
}

int VexloApp::run()
{
    // Cookies copies of downloads that a killed instance left behind; a copy
    // that a running download holds is locked and stays.
    QFuture<void> sweep = QtConcurrent::run([] {
        YtdlpManager::removeUnusedCookiesCopies(FileManagerHelper().tempFolderPath);
    });
    Q_UNUSED(sweep);
    openMainWindow();
    const int status = exec();
    // The event loop has ended: whatever we started ends with us.
    ProcessLauncher::endAllChildren(std::chrono::milliseconds(1500));
    // The bulk queue's last state reaches the disk before the process ends.
    BulkQueueStore::flushAll();
    return status;
}

} // namespace vexlo
