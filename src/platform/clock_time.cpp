#include "platform/clock_time.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace vexlo {

bool isClockTime(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
    return pattern.match(text).hasMatch();
}

QString formatTime(double seconds)
{
    // Values out of range of a whole number cannot be shown; they read as 0.
    constexpr double limit = double(std::numeric_limits<qint64>::max() / 2);
    const qint64 n = std::isfinite(seconds) && std::fabs(seconds) < limit ? qint64(seconds) : 0;
    const qint64 hours = n / 3600;
    const qint64 minutes = (n % 3600) / 60;
    const qint64 rest = n % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(rest, 2, 10, QLatin1Char('0'));
}

double timeToSeconds(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return 0;
    double values[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const QString &part = parts.at(i);
        // toDouble() forgives blanks around the number; the rule does not.
        if (part.isEmpty() || part.front().isSpace() || part.back().isSpace())
            return 0;
        bool ok = false;
        values[i] = part.toDouble(&ok);
        if (!ok || !std::isfinite(values[i]))
            return 0;
    }
    // Parts far out of range can add up to infinity or to no number at all.
    const double seconds = values[1] * 60 + values[0] * 3600 + values[2];
    return std::isfinite(seconds) ? seconds : 0;
}

std::optional<double> reportedTime(const QString &line)
{
    static const QRegularExpression blanks(QStringLiteral("[\\t\\p{Zs}]+"));
    if (!line.contains(QLatin1String("time=")))
        return std::nullopt;
    for (const QString &part : line.split(blanks, Qt::SkipEmptyParts)) {
        if (part.startsWith(QLatin1String("time=")))
            return timeToSeconds(part.mid(5));
    }
    return std::nullopt;
}

} // namespace vexlo
