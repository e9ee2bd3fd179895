#pragma once

#include "platform/handoff_message.h"

#include <QString>

#include <optional>

namespace vexlo {

// What the command line asks for: links for the main window or the Bulk
// Download queue (also "vexlo:" links a browser opens), or only --help or
// --version.
struct CommandLine
{
    HandoffMessage message;
    // Set when the process has nothing more to do: print `output` (to
    // standard error when the status is not 0) and end with `exitStatus`.
    std::optional<int> exitStatus;
    QString output;
    // One line per link refused here, for the terminal; the running
    // instance checks the links again and says so in its window.
    QStringList refusals;

    // Reads the arguments before any application object exists.
    static CommandLine parse(const QStringList &arguments, const QString &version);
};

} // namespace vexlo
