/*
 * Finds the product and download folders through QStandardPaths and sets the access rights of
 * existing or newly made folders.
 */
#include "platform/app_paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace vexlo::app_paths {

QString productFolderPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::cleanPath(base + QStringLiteral("/Vexlo"));
}

QString downloadsFolderPath()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::DownloadLocation);
    if (!locations.isEmpty())
        return locations.first();
    return QDir::homePath() + QStringLiteral("/Downloads");
}

bool makePrivateFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return true;
}

void removeForeignWrite(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat st {};
    // lstat() does not follow a symbolic link, so a link fails the directory test and its target
    // keeps its mode. Otherwise only the write bits go: 02775 & 07755 & ~022 is 02755, with the
    // set-group-ID bit kept.
    if (::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 022))
        ::chmod(native.constData(), st.st_mode & 07755 & ~mode_t(022));
}

} // namespace vexlo::app_paths
