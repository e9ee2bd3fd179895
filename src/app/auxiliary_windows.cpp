/*
 * Creates the secondary windows, gives each the application menu and hands it to openWindow with a
 * title, a size and the settings key for its geometry. Before creating one, the functions that
 * reuse a window search openWindowControllers for an open window of the wanted type. The readiness
 * window also receives its request through its model, whether it is new or reused.
 */
#include "app/auxiliary_windows.h"

#include "app/about_view.h"
#include "app/app_menu.h"
#include "app/components_view.h"
#include "app/window_opener.h"
#include "app/youtube_readiness_view.h"
#include "options/download_options_model.h"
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
    // Searched from the end of the list, so the last match in it is the one raised.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if (auto *view = qobject_cast<BulkDownloadView *>(*it)) {
            // Clears only the minimized bit, so a maximized window comes back maximized.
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
    // The About window's size comes from its content instead of fixed numbers.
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

namespace {

// The options a download in the main window would use now, its proxy's
// password back from the secret store.
QCoro::Task<DownloadOptions> mainWindowOptions()
{
    // Held in the coroutine's frame, so it stays alive while the wait below is suspended.
    DownloadOptionsModel stored({QStringLiteral("main")});
    QCoro::Task<void> waiting = stored.waitForProxyPasswords();
    // The options are read only after this wait; read earlier, they could lack the proxy's
    // password.
    co_await std::move(waiting);
    co_return stored.options();
}

} // namespace

void openYoutubeReadinessWindow(const ReadinessRequest &request)
{
    YoutubeReadinessView *view = nullptr;
    for (QWidget *open : openWindowControllers()) {
        if (auto *found = qobject_cast<YoutubeReadinessView *>(open))
            view = found;
    }
    if (!view) {
        view = new YoutubeReadinessView;
        installAppMenu(view);
        // The starting source, set once per window. A request with its own options replaces it
        // below.
        view->model()->setOptionsSource(mainWindowOptions);
        openWindow(view, WindowTitles::tr("YouTube Readiness"), 760, 620,
                   QStringLiteral("youtubeReadinessWindowGeometry"));
    } else {
        view->show();
        view->raise();
        view->activateWindow();
    }
    YoutubeReadinessModel *model = view->model();
    // Only filled fields are passed on, so an empty request brings the window forward without
    // changing its model here.
    if (!request.link.isEmpty())
        model->setLink(request.link);
    if (request.options)
        model->setOptionsSource(request.options);
    if (!request.failure.isEmpty())
        model->setFailure(request.failure, request.failureAdvice);
    // Comes last, so the check sees the link, options and failure set above.
    if (request.copyReport)
        view->checkAndCopyReport();
}

} // namespace vexlo
