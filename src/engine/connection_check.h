#pragma once

#include "engine/download_options.h"
#include "engine/ytdlp_error.h"

#include <QString>

#include <optional>

namespace vexlo {

// Proxies switched on need at least one address; cookies switched on need a
// file that exists (the path taken trimmed); browser cookies a browser. The engine refuses a download
// with this error; the windows show it first as an alert.
std::optional<YtdlpError> connectionOptionsError(const DownloadOptions &options);

// An alert for connection options that cannot be used as they are set.
struct ConnectionProblem
{
    QString title;
    QString message;
};

std::optional<ConnectionProblem> connectionOptionsProblem(const DownloadOptions &options);

} // namespace vexlo
