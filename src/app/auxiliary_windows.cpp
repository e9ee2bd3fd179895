#include "app/auxiliary_windows.h"

#include "app/about_view.h"
#include "app/window_opener.h"
#include "bulk/bulk_download_view.h"
#include "cutter/media_cutter_view.h"

namespace vexlo {

BulkDownloadView *openBulkDownloadWindow()
{
    auto *view = new BulkDownloadView;
    openWindow(view, QStringLiteral("Bulk Download"), 840, 760);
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
    openWindow(new MediaCutterView, QStringLiteral("Media Cutter"), 640, 720);
}

void openAboutWindow()
{
    openWindow(new AboutView, QStringLiteral("About"), 500, 700);
}

} // namespace vexlo
