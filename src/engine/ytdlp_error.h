#pragma once

#include "platform/error.h"

namespace vexlo {

// How a download ends when it cannot succeed.
enum class YtdlpError {
    ytDlpNotFound,
    ffmpegNotFound,
    proxyRequired,
    cookiesFileNotFound,
    outputFolderUnavailable,
    outputFolderNotWritable,
    downloadFailed,
    // Ended from outside (a Stop, the application quitting), not by its own
    // failure.
    downloadStopped,
};

QString description(YtdlpError error);
// The error value (the Download domain, code = the case's position).
Error makeError(YtdlpError error);
// The same case told with a sentence of its own (what yt-dlp printed, say).
Error makeError(YtdlpError error, const QString &text);
// True when `error` is this case of YtdlpError, whatever text it carries.
bool isError(const Error &error, YtdlpError which);

} // namespace vexlo
