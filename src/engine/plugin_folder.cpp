/*
 * Sorts the children of the plugins folder by whether yt-dlp can load them, and builds the
 * argument that passes the folder on. scanPluginFolder checks the folder, then has entryAt give
 * each child a layout; misplaced() filters that list and pluginLayoutAdvice words each case.
 * folderProblem is the common test behind the scan, the child folders and pluginFolderArguments,
 * so they agree on what is readable. Nothing is cached: each scan or argument call asks the file
 * system again.
 */
#include "engine/plugin_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace vexlo {

namespace {

struct Texts
{
    // Gives the free functions here a tr() with the translation context "PluginFolder".
    Q_DECLARE_TR_FUNCTIONS(PluginFolder)
};

const QString packageName = QStringLiteral("yt_dlp_plugins");
constexpr int mostChildren = 500;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why `path` cannot be read as a folder, or empty.
QString folderProblem(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // stat follows symbolic links, so a link to a folder passes as a folder, while a broken link
    // or a loop fails here with its errno.
    struct stat info = {};
    if (::stat(native.constData(), &info) != 0)
        return errnoText(errno);
    if (!S_ISDIR(info.st_mode))
        return Texts::tr("It is not a folder.");
    // Listing the children needs read permission, and reaching them by path needs search
    // permission.
    if (::access(native.constData(), R_OK | X_OK) != 0)
        return errnoText(errno);
    return {};
}

bool isFolder(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

PluginEntry entryAt(const QString &folder, const QString &name)
{
    // The entry starts as a plugin and the checks below only change that, so a readable folder
    // holding the package falls through unchanged.
    PluginEntry entry{name, folder + QLatin1Char('/') + name, PluginEntry::Layout::plugin, {}};
    struct stat info = {};
    if (::stat(QFile::encodeName(entry.path).constData(), &info) != 0) {
        entry.layout = PluginEntry::Layout::unusable;
        entry.problem = errnoText(errno);
        return entry;
    }
    if (S_ISREG(info.st_mode)) {
        const QString lower = name.toLower();
        // Only the name decides: "Provider.ZIP" counts as a plugin, "provider.py" as a loose file.
        const bool archive = lower.endsWith(QLatin1String(".zip")) || lower.endsWith(QLatin1String(".whl"))
            || lower.endsWith(QLatin1String(".egg"));
        entry.layout = archive ? PluginEntry::Layout::plugin : PluginEntry::Layout::looseFile;
        return entry;
    }
    if (!S_ISDIR(info.st_mode)) {
        entry.layout = PluginEntry::Layout::unusable;
        entry.problem = Texts::tr("It is neither a folder nor a file.");
        return entry;
    }
    // Readability comes first: in a folder that cannot be searched, the isFolder test below would
    // fail too and wrongly report a missing package.
    if (const QString problem = folderProblem(entry.path); !problem.isEmpty()) {
        entry.layout = PluginEntry::Layout::unusable;
        entry.problem = problem;
    } else if (name == packageName) {
        entry.layout = PluginEntry::Layout::packageHere;
    } else if (!isFolder(entry.path + QLatin1Char('/') + packageName)) {
        entry.layout = PluginEntry::Layout::noPackage;
    }
    return entry;
}

} // namespace

QList<PluginEntry> PluginFolderScan::misplaced() const
{
    QList<PluginEntry> found;
    for (const PluginEntry &entry : entries) {
        if (entry.misplaced())
            found << entry;
    }
    return found;
}

QString pluginFolderProblem(const QString &path)
{
    return folderProblem(path);
}

QStringList pluginFolderArguments(const QString &path)
{
    if (!folderProblem(path).isEmpty())
        return {};
    return {QStringLiteral("--plugin-dirs"), path};
}

PluginFolderScan scanPluginFolder(const QString &path)
{
    PluginFolderScan scan;
    scan.path = path;
    struct stat info = {};
    // lstat does not follow links, so a broken link at this path exists but is unusable, with a
    // problem to show. A path with nothing there returns with exists false and no problem text.
    scan.exists = ::lstat(QFile::encodeName(path).constData(), &info) == 0;
    if (!scan.exists)
        return scan;
    scan.problem = folderProblem(path);
    scan.usable = scan.problem.isEmpty();
    if (!scan.usable)
        return scan;
    // System: FIFOs, sockets and broken links are listed too.
    const QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                                   QDir::Name);
    for (const QString &name : names) {
        // Names come sorted, so a larger folder gives its first 500 by name.
        if (scan.entries.size() >= mostChildren)
            break;
        scan.entries << entryAt(path, name);
    }
    return scan;
}

QString pluginLayoutAdvice(const PluginEntry &entry)
{
    switch (entry.layout) {
    case PluginEntry::Layout::plugin:
        return {};
    case PluginEntry::Layout::packageHere:
        return Texts::tr("\"%1\" is one level too high: put it into a folder of its own, such as "
                         "plugins/my-provider/yt_dlp_plugins/.")
            .arg(entry.name);
    case PluginEntry::Layout::noPackage:
        // One arg() call fills both places of %1.
        return Texts::tr("\"%1\" holds no yt_dlp_plugins folder, so yt-dlp ignores it: its files "
                         "belong in %1/yt_dlp_plugins/.")
            .arg(entry.name);
    case PluginEntry::Layout::looseFile:
        return Texts::tr("\"%1\" lies loose in the plugins folder, where yt-dlp ignores it: put it "
                         "into a folder of its own, in yt_dlp_plugins/extractor/.")
            .arg(entry.name);
    case PluginEntry::Layout::unusable:
        // Both values go in with one arg() call, so a "%2" in a file name is not taken for the
        // place of the problem text.
        return Texts::tr("\"%1\" cannot be used and is skipped: %2").arg(entry.name, entry.problem);
    }
    return {};
}

} // namespace vexlo
