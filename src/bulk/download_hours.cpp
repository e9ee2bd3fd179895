/*
 * Works out whether a daily time window is open, when it next opens or closes, and how long to
 * wait for a given moment. Opening and closing both ask contains() for the present state, then
 * nextTimeOfDay() for the next time that edge comes round.
 */
#include "bulk/download_hours.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace vexlo {

namespace {

// A local date and time that exists: one the clock skips moves on an hour.
QDateTime localAt(const QDate &date, const QTime &time)
{
    QDateTime moment(date, time);
    if (!moment.isValid())
        moment = QDateTime(date, time.addSecs(60 * 60));
    return moment;
}

} // namespace

bool DownloadHours::contains(const QTime &time) const
{
    if (!isSet())
        return true;
    // The start belongs to the window and the end does not. From 22:00 to 06:00, 23:00 passes the
    // first overnight test, 05:59 the second, and 06:00 neither.
    if (from < to)
        return time >= from && time < to;
    return time >= from || time < to;
}

QDateTime DownloadHours::nextOpening(const QDateTime &now) const
{
    if (contains(now.time()))
        return now;
    return nextTimeOfDay(from, now);
}

std::optional<QDateTime> DownloadHours::closing(const QDateTime &now) const
{
    if (!isSet() || !contains(now.time()))
        return std::nullopt;
    return nextTimeOfDay(to, now);
}

DownloadHours DownloadHours::fromTexts(const QString &from, const QString &to)
{
    return {QTime::fromString(from.trimmed(), QStringLiteral("HH:mm")),
            QTime::fromString(to.trimmed(), QStringLiteral("HH:mm"))};
}

QDateTime nextTimeOfDay(const QTime &at, const QDateTime &now)
{
    const QDateTime today = localAt(now.date(), at);
    // Strictly later, so a call made exactly at that time gets tomorrow's. For a 06:00 closing,
    // 02:00 yields today and 23:00 yields tomorrow.
    if (today > now)
        return today;
    return localAt(now.date().addDays(1), at);
}

std::chrono::milliseconds waitUntil(const QDateTime &until, const QDateTime &now)
{
    using namespace std::chrono;
    const qint64 ms = now.msecsTo(until);
    return milliseconds(std::clamp<qint64>(ms, 0, duration_cast<milliseconds>(hours(24)).count()));
}

QString waitingMessage(const QDateTime &until)
{
    return QCoreApplication::translate("vexlo::BulkQueueRunner", "Waiting until %1")
        .arg(until.toLocalTime().time().toString(QStringLiteral("HH:mm")));
}

} // namespace vexlo
