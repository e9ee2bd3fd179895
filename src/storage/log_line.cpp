/*
 * Builds a log line by putting the time of the call, in brackets, before the unchanged message.
 */
#include "storage/log_line.h"

#include <QLocale>
#include <QTime>

namespace vexlo {

QString timestampedLogLine(const QString &message)
{
    static const QLocale locale = QLocale::system();
    return QLatin1Char('[') + locale.toString(QTime::currentTime(), QStringLiteral("HH:mm:ss"))
        + QStringLiteral("] ") + message;
}

} // namespace vexlo
