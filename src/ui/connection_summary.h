#pragma once

#include <QString>

namespace vexlo {

class DownloadOptionsModel;

// What the folded connection options have on, in a few words for their
// header line: "Proxy, cookies.txt" or "Off".
QString connectionSummary(const DownloadOptionsModel &options);

} // namespace vexlo
