#pragma once

#include <QString>

namespace vexlo::app_paths {

// The user's per-application data folder ("Application Support" on macOS,
// $XDG_DATA_HOME on Linux) with the product folder "Vexlo" appended.
QString productFolderPath();

// The first of the user's download folders.
QString downloadsFolderPath();

} // namespace vexlo::app_paths
