#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

#include <chrono>
#include <optional>

namespace vexlo {

// "Download only between HH:MM and HH:MM", in local time; a window whose end
// comes before its start runs overnight (22:00 to 06:00). The same start and
// end: no window, every hour counts. Pure functions of the clock they are
// given, so a clock jump or a change of time zone is a new question.
struct DownloadHours
{
    QTime from;
    QTime to;

    bool isSet() const { return from.isValid() && to.isValid() && from != to; }
    bool contains(const QTime &time) const;
    // `now` itself when the window is open, else when it opens next.
    QDateTime nextOpening(const QDateTime &now) const;
    // When the open window closes; none when it is not open (or not set).
    std::optional<QDateTime> closing(const QDateTime &now) const;

    // "HH:MM" texts as the settings hold them; an unreadable one is no window.
    static DownloadHours fromTexts(const QString &from, const QString &to);
};

// "Start at HH:MM": that time today, or tomorrow once it has passed (a time
// the clock skips, at a daylight-saving change, counts as the hour after).
QDateTime nextTimeOfDay(const QTime &at, const QDateTime &now);

// The wait from `now` until `until`, never negative and never longer than
// a day: a run waiting for a later time looks at the clock again when it
// wakes, so a jump of the clock only moves the next look.
std::chrono::milliseconds waitUntil(const QDateTime &until, const QDateTime &now);

// The longest one wait sleeps before the clock is read again.
inline constexpr std::chrono::minutes clockLookInterval{1};

// "Waiting until HH:MM".
QString waitingMessage(const QDateTime &until);

} // namespace vexlo
