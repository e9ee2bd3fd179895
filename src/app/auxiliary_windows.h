#pragma once

#include "engine/youtube_readiness_model.h"

#include <QString>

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

// What the YouTube readiness window checks with: a failed download's link,
// options and failure; without them the main window's options as stored and
// the latest YouTube link.
struct ReadinessRequest
{
    QString link;
    YoutubeReadinessModel::OptionsSource options;
    QString failure;
    QString failureAdvice;
    bool copyReport = false; // check at once and copy the report
};
// The YouTube readiness window; the open one takes the request and comes
// to the front.
void openYoutubeReadinessWindow(const ReadinessRequest &request = {});

} // namespace vexlo
