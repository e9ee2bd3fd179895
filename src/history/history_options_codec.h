#pragma once

#include "engine/download_options.h"

#include <QByteArray>

namespace vexlo::history_options_codec {

// The options a record keeps, as compact JSON: the format, qualities,
// folder, playlist and archive switches and the "More Options" section;
// never the connection's addresses or paths.
QByteArray encode(const DownloadOptions &options);
// Members that are missing or of another type keep their defaults.
DownloadOptions decode(const QByteArray &data);

} // namespace vexlo::history_options_codec
