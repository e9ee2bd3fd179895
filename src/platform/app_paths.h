#pragma once

#include <QString>

namespace vexlo::app_paths {

// The user's per-application data folder ("Application Support" on macOS,
// $XDG_DATA_HOME on Linux) with the product folder "Vexlo" appended.
QString productFolderPath();

// The first of the user's download folders.
QString downloadsFolderPath();

// Makes `folder` (with its missing parents) and gives it mode 0700: it holds
// links, paths or secrets of the user's. False when it cannot be made.
bool makePrivateFolder(const QString &folder);

// Takes the write permission of group and others from an existing folder
// (0777 becomes 0755): nobody else may put a program there.
void removeForeignWrite(const QString &folder);

} // namespace vexlo::app_paths
