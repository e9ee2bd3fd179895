#pragma once

#include <QString>

#include <optional>

// Clock times as the media cutter and a download's time range take them.
namespace vexlo {

// Exactly "HH:MM:SS", two digits each.
bool isClockTime(const QString &text);

// Whole seconds as "HH:MM:SS" (hours grow past two digits); fractions are
// dropped toward zero.
QString formatTime(double seconds);

// "HH:MM:SS" to seconds. Each part is a decimal number ("05.12" is 5.12) and
// minutes and seconds are not range-checked; any other shape gives 0.
double timeToSeconds(const QString &text);

// The seconds of the first "time=" token of one line of ffmpeg's error
// stream ("frame= 12 ... time=00:00:01.50 bitrate=..."), if it has one.
std::optional<double> reportedTime(const QString &line);

} // namespace vexlo
