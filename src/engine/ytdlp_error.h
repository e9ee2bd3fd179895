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
};

QString description(YtdlpError error);
// The error value (application domain, code = the case's position).
Error makeError(YtdlpError error);
// True when `error` is this case of YtdlpError.
bool isError(const Error &error, YtdlpError which);

} // namespace vexlo
