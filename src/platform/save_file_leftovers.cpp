#include "platform/save_file_leftovers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vexlo {

void removeSaveFileLeftovers(const QString &filePath)
{
    constexpr qint64 idleSeconds = 60;
    const QFileInfo file(filePath);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList copies = file.dir().entryInfoList(
        {file.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &copy : copies) {
        if (copy.lastModified().toUTC().secsTo(now) > idleSeconds)
            QFile::remove(copy.filePath());
    }
}

} // namespace vexlo
