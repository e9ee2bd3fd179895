#pragma once

namespace vexlo {

class BulkDownloadView;

// The windows the main window's buttons open, each with fresh content.
BulkDownloadView *openBulkDownloadWindow();
// The Bulk Download window opened last, brought to the front; a new one
// when none is open.
BulkDownloadView *raiseBulkDownloadWindow();
void openMediaCutterWindow();
void openAboutWindow();
// The Components window; the open one comes to the front.
void openComponentsWindow();

} // namespace vexlo
