#pragma once

#include <QSettings>

namespace vexlo {

// A QSettings on the application's settings file once every change made
// through the settings module is in it. For tests and tools that look at the
// file itself; product code reads and writes through platform/settings.h.
QSettings appSettings();

} // namespace vexlo
