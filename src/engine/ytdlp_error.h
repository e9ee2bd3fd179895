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
    // Browser cookies switched on without a browser chosen.
    browserRequired,
    // The chosen browser profile's cookies cannot be used; the error's text
    // says what is wrong with them.
    browserCookiesUnreadable,
    // Ended by a Pause: its partial files wait for a Resume.
    downloadPaused,
};

QString description(YtdlpError error);
// The error value (the Download domain, code = the case's position).
Error makeError(YtdlpError error);
// The same case told with a sentence of its own (what yt-dlp printed, say).
Error makeError(YtdlpError error, const QString &text);
// True when `error` is this case of YtdlpError, whatever text it carries.
bool isError(const Error &error, YtdlpError which);
// The browserCookiesUnreadable error: `problem`, one clear line, and what to do.
Error browserCookiesError(const QString &problem);

} // namespace vexlo
