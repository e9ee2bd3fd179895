#include "app/auxiliary_windows.h"

#include "app/about_view.h"
#include "app/app_menu.h"
#include "app/components_view.h"
#include "app/window_opener.h"
#include "bulk/bulk_download_view.h"
#include "cutter/media_cutter_view.h"

#include <QCoreApplication>

namespace vexlo {

namespace {
struct WindowTitles
{
    Q_DECLARE_TR_FUNCTIONS(WindowTitles)
};
} // namespace


BulkDownloadView *openBulkDownloadWindow()
{
    auto *view = new BulkDownloadView;
    installAppMenu(view);
    openWindow(view, WindowTitles::tr("Bulk Download"), 840, 780,
               QStringLiteral("bulkDownloadWindowGeometry"));
    return view;
}

BulkDownloadView *raiseBulkDownloadWindow()
{
    const QList<QWidget *> &windows = openWindowControllers();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if (auto *view = qobject_cast<BulkDownloadView *>(*it)) {
            view->setWindowState(view->windowState() & ~Qt::WindowMinimized);
            view->show();
            view->raise();
            view->activateWindow();
            return view;
        }
    }
    return openBulkDownloadWindow();
}

void openMediaCutterWindow()
{
    auto *view = new MediaCutterView;
    installAppMenu(view);
    openWindow(view, WindowTitles::tr("Media Cutter"), 640, 720,
               QStringLiteral("mediaCutterWindowGeometry"));
}

void openAboutWindow()
{
    auto *view = new AboutView;
    installAppMenu(view);
    const QSize size = view->contentSize();
    openWindow(view, WindowTitles::tr("About"), size.width(), size.height(),
               QStringLiteral("aboutWindowGeometry"));
}

void openComponentsWindow()
{
    for (QWidget *open : openWindowControllers()) {
        if (qobject_cast<ComponentsView *>(open)) {
            open->show();
            open->raise();
            open->activateWindow();
            return;
        }
    }
    auto *view = new ComponentsView;
    installAppMenu(view);
    openWindow(view, WindowTitles::tr("Components"), 900, 560, QStringLiteral("componentsWindowGeometry"));
}

} // namespace vexlo
