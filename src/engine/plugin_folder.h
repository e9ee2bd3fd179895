#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vexlo {

// One thing in the plugins folder, and whether yt-dlp can find a plugin in
// it: yt-dlp looks for a `yt_dlp_plugins` package in each child of a folder
// given with --plugin-dirs and silently passes over anything else.
struct PluginEntry
{
    enum class Layout {
        plugin,      // a folder holding yt_dlp_plugins/, or a .zip/.whl/.egg
        packageHere, // the child is yt_dlp_plugins itself: one level too high
        noPackage,   // a folder without yt_dlp_plugins/ (its files put in directly)
        looseFile,   // a file lying in the plugins folder itself
        unusable,    // a FIFO or other special file, a symlink loop, unreadable
    };

    QString name;
    QString path;
    Layout layout = Layout::plugin;
    QString problem; // unusable: why, such as "Too many levels of symbolic links"

    bool misplaced() const { return layout != Layout::plugin; }
};

// The plugins folder as it is now.
struct PluginFolderScan
{
    QString path;
    bool exists = false;
    // A folder we can read: it goes to yt-dlp. yt-dlp stops with an error
    // on one that is not (a FIFO, a symlink loop), so such a one is skipped.
    bool usable = false;
    QString problem; // not usable: why
    QList<PluginEntry> entries; // by name; hidden files are left out

    QList<PluginEntry> misplaced() const;
};

// Looks at the folder and its children (not deeper than yt-dlp does, and
// without opening any file, so a FIFO never blocks). A few system calls per
// child; an enormous folder is looked at up to its first 500 children.
PluginFolderScan scanPluginFolder(const QString &path);

// "--plugin-dirs <path>" when the folder is usable, else nothing (the run
// goes on without plugins). One stat and one access call.
QStringList pluginFolderArguments(const QString &path);

// Why the folder itself cannot be used, or empty when it can.
QString pluginFolderProblem(const QString &path);

// The user's sentence for a misplaced entry: what is wrong and where the
// plugin should go.
QString pluginLayoutAdvice(const PluginEntry &entry);

} // namespace vexlo
