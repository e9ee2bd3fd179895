#pragma once

#include <QString>

namespace vexlo {

// "[HH:mm:ss] <message>" in local time: the form of every window's log line.
// One formatter, made on first use with the user's locale, serves all windows.
QString timestampedLogLine(const QString &message);

} // namespace vexlo
