#pragma once

namespace vexlo {

// The windows the main window's buttons open, each with fresh content.
void openBulkDownloadWindow();
void openMediaCutterWindow();
void openAboutWindow();

} // namespace vexlo
