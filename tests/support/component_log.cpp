/*
 * Marks the debug log's length at construction and later returns what lies past it.
 */
#include "support/component_log.h"

#include "storage/debug_logger.h"

#include <QFile>
#include <QFileInfo>

namespace vexlo::test {

LogCapture::LogCapture()
{
    // Lines queued before the capture must reach the file first, or they would count as new.
    DebugLogger::shared().waitUntilWritten();
    m_start = QFileInfo(DebugLogger::shared().logFilePath()).size();
}

QString LogCapture::text() const
{
    DebugLogger::shared().waitUntilWritten();
    QFile file(DebugLogger::shared().logFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (file.size() < m_start)
        return QString::fromUtf8(file.readAll()); // rotated meanwhile
    file.seek(m_start);
    return QString::fromUtf8(file.readAll());
}

} // namespace vexlo::test
