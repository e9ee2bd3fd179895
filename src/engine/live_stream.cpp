/*
 * Turns a link's live state and the recorder's console output into short texts for the user.
 * detailsLine words a MediaDetails that was parsed beforehand, while progressOf reads one output
 * line of ffmpeg or yt-dlp into a Progress, which progressText then words. Nothing is kept between
 * calls, and the current time comes from the caller. Spans such as "2 h 10 min" are built by
 * spanText, while sizes and clock-style durations come from media_details.
 */
#include "engine/live_stream.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>

namespace vexlo::live_stream {

namespace {
// Gives the free functions here a tr() in the LiveStream context. Translations are looked up by
// that name, so renaming it loses them.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(LiveStream)
};

// Rounds to the nearest second, 59.6 giving 60. NaN, infinity and negatives become 0, and the cap
// keeps the cast within qint64.
qint64 wholeSeconds(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 ? qint64(std::min(seconds, 1e12) + 0.5) : 0;
}

// "512kB", "1.5MiB", "300B" as bytes.
std::optional<qint64> bytesOf(QStringView number, QStringView unit)
{
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > 1e15)
        return std::nullopt;
    // Case is dropped, so kB and KB both count 1000, while the "i" of KiB makes it 1024: "1.5MiB"
    // is 1.5 * 1048576 = 1572864 bytes. A plain B keeps the scale of 1.
    double scale = 1;
    const QString lower = unit.toString().toLower();
    if (lower == QLatin1String("kb"))
        scale = 1000;
    else if (lower == QLatin1String("kib"))
        scale = 1024;
    else if (lower == QLatin1String("mb"))
        scale = 1000.0 * 1000;
    else if (lower == QLatin1String("mib"))
        scale = 1024.0 * 1024;
    else if (lower == QLatin1String("gb"))
        scale = 1e9;
    else if (lower == QLatin1String("gib"))
        scale = 1024.0 * 1024 * 1024;
    return qint64(std::llround(value * scale));
}

double clockSeconds(QStringView hours, QStringView minutes, QStringView seconds)
{
    return hours.toLongLong() * 3600.0 + minutes.toInt() * 60.0 + seconds.toDouble();
}

QString sizeShown(qint64 bytes)
{
    return media_details::sizeText(bytes);
}

} // namespace

QString spanText(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    if (seconds < 60)
        return Texts::tr("%1 s").arg(seconds);
    // Hours are built from the rounded minutes, so 3570 s becomes 60 minutes and reads "1 h 00
    // min", not "60 min".
    const qint64 minutes = (seconds + 30) / 60;
    if (minutes < 60)
        return Texts::tr("%1 min").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 48)
        return Texts::tr("%1 h %2 min").arg(hours).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return Texts::tr("%1 d %2 h").arg(hours / 24).arg(hours % 24);
}

QString detailsLine(const MediaDetails &details, const QDateTime &now)
{
    using Live = MediaDetails::Live;
    switch (details.live) {
    case Live::isLive:
        // A start still ahead of `now` on a link that is already live gives no span, as it would
        // read "0 s".
        if (details.liveStart && *details.liveStart <= now)
            return Texts::tr("Live now (for %1)").arg(spanText(details.liveStart->secsTo(now)));
        return Texts::tr("Live now");
    case Live::isUpcoming: {
        if (!details.liveStart)
            return Texts::tr("Starts later (no time announced)");
        const QDateTime local = details.liveStart->toLocalTime();
        const qint64 left = now.secsTo(*details.liveStart);
        // Both dates are compared in local time, since the parsed start is in UTC; the day is
        // added when the start is not today.
        const QString clock = local.date() == now.toLocalTime().date()
            ? local.toString(QStringLiteral("HH:mm"))
            : local.toString(QStringLiteral("d MMM HH:mm"));
        if (left <= 0)
            return Texts::tr("Starts at %1 (due now)").arg(clock);
        return Texts::tr("Starts at %1 (in %2)").arg(clock, spanText(left));
    }
    case Live::wasLive:
    case Live::postLive:
        return Texts::tr("Was live");
    case Live::notLive:
    case Live::unknown:
        break;
    }
    return {};
}

QString countdownText(qint64 secondsLeft)
{
    if (secondsLeft <= 0)
        return Texts::tr("Waiting for the stream to start...");
    return Texts::tr("Starts in %1").arg(spanText(secondsLeft));
}

QString recordedText(double seconds)
{
    return Texts::tr("Recorded %1").arg(spanText(wholeSeconds(seconds)));
}

QString progressText(const Progress &progress)
{
    return Texts::tr("Recording %1 \u00b7 %2")
        .arg(media_details::durationText(progress.seconds), sizeShown(progress.bytes));
}

std::optional<Progress> progressOf(QStringView line)
{
    // "time=" marks an ffmpeg line. One without a usable clock, such as "time=N/A", ends here and
    // is not tried as a yt-dlp line.
    if (line.contains(u"time=")) {
        static const QRegularExpression ffmpeg(QStringLiteral(
            R"(size=\s*(\d+(?:\.\d+)?)\s*([kKMG]i?B|B)\s.*time=\s*(\d+):(\d\d):(\d\d(?:\.\d+)?))"));
        const QRegularExpressionMatch match = ffmpeg.match(line.toString());
        if (!match.hasMatch())
            return std::nullopt;
        const auto bytes = bytesOf(match.capturedView(1), match.capturedView(2));
        if (!bytes)
            return std::nullopt;
        return Progress{clockSeconds(match.capturedView(3), match.capturedView(4),
                                     match.capturedView(5)),
                        *bytes};
    }
    // A percentage means yt-dlp knows the total, so the line belongs to an ordinary download and
    // not to a recording.
    if (!line.startsWith(u"[download]") || line.contains(u'%'))
        return std::nullopt;
    static const QRegularExpression native(QStringLiteral(
        R"(^\[download\]\s+(\d+(?:\.\d+)?)([KMG]iB|B)\s+at\s+.*\((\d+):(\d\d):(\d\d)\))"));
    const QRegularExpressionMatch match = native.match(line.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const auto bytes = bytesOf(match.capturedView(1), match.capturedView(2));
    if (!bytes)
        return std::nullopt;
    return Progress{clockSeconds(match.capturedView(3), match.capturedView(4), match.capturedView(5)),
                    *bytes};
}

} // namespace vexlo::live_stream
