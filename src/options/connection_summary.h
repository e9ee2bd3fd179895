#pragma once

#include <QString>

namespace vexlo {

struct DownloadOptions;

// What the folded connection options have on, in a few words for their
// header line: "Proxy, cookies.txt" or "Off".
QString connectionSummary(const DownloadOptions &options);

} // namespace vexlo
