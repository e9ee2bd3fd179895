#pragma once

#include "engine/download_request.h"
#include "platform/child_run.h"

#include <QString>

#include <QCoroTask>

namespace vexlo {

class YtdlpManager;

// What one verbose simulated yt-dlp run printed.
struct VerboseRun
{
    QString output;  // standard error and output as they came, secrets redacted
    QString command; // its command line, redacted as the debug log shows it
    ChildEnding ending;
};

// One `yt-dlp -v --simulate` of the request's link with the arguments its
// download would get (so its cookies, proxy, runtime and plugins). Throws
// what a download throws before yt-dlp starts; the engine's
// cancelActiveDownloads ends it, and so does the engine going away.
QCoro::Task<VerboseRun> simulateVerbose(YtdlpManager *engine, DownloadRequest request);

} // namespace vexlo
