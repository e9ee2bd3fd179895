#pragma once

#include <QSettings>

namespace vexlo {

// The application's stored settings (organisation "Kitra", application
// "Vexlo"). Every part of the program reads and writes them through here, so
// where they live is decided in one place.
QSettings appSettings();

} // namespace vexlo
