#include "app/vexlo_app.h"

#include "app/about_view.h"
#include "app/app_menu.h"
#include "app/window_opener.h"
#include "app/auxiliary_windows.h"
#include "ui/appearance.h"
#include "ui/system_appearance.h"
#include "app/single_instance.h"
#include "bulk/bulk_queue_store.h"
#include "engine/ytdlp_manager.h"
#include "main_window/main_window_view.h"
#include "platform/process_launcher.h"
#include "storage/debug_logger.h"
#include "storage/file_manager_helper.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

namespace vexlo {

VexloApp::VexloApp(int &argc, char **argv) : QApplication(argc, argv)
{
    applyIdentity(*this);
    followSystemAppearance();
}

void VexloApp::applyIdentity(QGuiApplication &app)
{
    app.setOrganizationName(QStringLiteral("Kitra"));
    app.setApplicationName(QStringLiteral("Vexlo"));
    app.setApplicationVersion(BundleInfo::fromBuild().versionText());
    app.setDesktopFileName(QLatin1String(desktopFileId));
    initAppResources();
    app.setWindowIcon(appIcon());
}

QIcon VexloApp::appIcon()
{
    return QIcon::fromTheme(QLatin1String(iconName),
                            QIcon(QStringLiteral(":/vexlo/images/AppIcon.svg")));
}

MainWindowView *VexloApp::openMainWindow()
{
    auto *window = new MainWindowView;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Vexlo"));
    // The menu's New Window is the desktop's usual command for a further one.
    installAppMenu(window);
    window->resize(window->sizeHint().expandedTo(
        QSize(MainWindowView::minimumContentWidth, MainWindowView::minimumContentHeight)));
    rememberGeometry(window, QStringLiteral("mainWindowGeometry"));
    connect(window, &MainWindowView::bulkDownloadRequested, window, [] { openBulkDownloadWindow(); });
    connect(window, &MainWindowView::mediaCutterRequested, window, [] { openMediaCutterWindow(); });
    connect(window, &MainWindowView::aboutRequested, window, [] { openAboutWindow(); });
    window->show();
    return window;
}

MainWindowView *VexloApp::showMainWindow()
{
    MainWindowView *window = nullptr;
    const QList<QWidget *> windows = topLevelWidgets();
    for (QWidget *candidate : windows) {
        auto *view = qobject_cast<MainWindowView *>(candidate);
        if (view && view->isVisible() && (!window || view->isActiveWindow()))
            window = view;
    }
    if (!window)
        window = openMainWindow();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void VexloApp::raiseMainWindow()
{
    showMainWindow();
    DebugLogger::shared().log(QStringLiteral("A second launch brought the running window to the front."),
                              QStringLiteral("App"));
}

int VexloApp::run()
{
    auto *guard = new SingleInstance(this);
    connect(guard, &SingleInstance::raiseRequested, this, &VexloApp::raiseMainWindow);
    QCoro::Task<void> starting = start(guard);
    Q_UNUSED(starting);
    const int status = exec();
    // The event loop has ended: whatever we started ends with us.
    ProcessLauncher::endAllChildren(std::chrono::milliseconds(1500));
    // The bulk queue's last state reaches the disk before the process ends.
    BulkQueueStore::flushAll();
    return status;
}

QCoro::Task<void> VexloApp::start(SingleInstance *guard)
{
    QPointer<VexloApp> self(this);
    const SingleInstance::Role role = co_await guard->claim();
    if (!self)
        co_return;
    if (role == SingleInstance::Role::second) {
        // The decision may come before the event loop runs.
        QMetaObject::invokeMethod(this, &QCoreApplication::quit, Qt::QueuedConnection);
        co_return;
    }
    // Cookies copies of downloads that a killed instance left behind; a copy
    // that a running download holds is locked and stays.
    QFuture<void> sweep = QtConcurrent::run([] {
        YtdlpManager::removeUnusedCookiesCopies(FileManagerHelper().tempFolderPath);
    });
    Q_UNUSED(sweep);
    openMainWindow();
}

} // namespace vexlo
