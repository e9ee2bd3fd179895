#include "app/auxiliary_windows.h"

#include "app/about_view.h"
#include "app/window_opener.h"
#include "bulk/bulk_download_view.h"
#include "cutter/media_cutter_view.h"

namespace vexlo {

void openBulkDownloadWindow()
{
    openWindow(new BulkDownloadView, QStringLiteral("Bulk Download"), 840, 760);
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
