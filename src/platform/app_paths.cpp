#include "platform/app_paths.h"

#include <QDir>
#include <QStandardPaths>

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

} // namespace vexlo::app_paths
