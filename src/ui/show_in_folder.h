#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace vexlo {

// Opens the desktop's file manager at `path` with the file selected: the
// freedesktop FileManager1 service on the session bus when there is one,
// else the folder holding the file through the desktop's URL handler.
// Returns at once; the bus call is not waited for.
void showInFolder(const QString &path);

// The same, with the fallback's opener given (tests record it instead of
// starting a program).
void showInFolder(const QString &path, std::function<void(const QUrl &)> openFolder);

} // namespace vexlo
