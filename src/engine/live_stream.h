#pragma once

#include "engine/media_details.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace vexlo::live_stream {

// How far a live recording has got, from the recorder's progress lines.
struct Progress
{
    double seconds = 0; // of the stream recorded
    qint64 bytes = 0;   // written so far

    bool operator==(const Progress &) const = default;
};

// "2 h 10 min", "1 h 02 min", "14 min", "40 s", "3 d 4 h".
QString spanText(qint64 seconds);

// What the details area says of a live or upcoming link at `now`: "Live now
// (for 1 h 02 min)", "Starts at 21:30 (in 2 h 10 min)", "Was live"; empty
// for anything else.
QString detailsLine(const MediaDetails &details, const QDateTime &now);

// The wait before an upcoming stream: "Starts in 14 min", and once its
// time has come "Waiting for the stream to start...".
QString countdownText(qint64 secondsLeft);

// A recording's end: "Recorded 1 h 02 min".
QString recordedText(double seconds);
// While it records: "Recording 1:02:03 · 340 MB".
QString progressText(const Progress &progress);

// The recorder's progress in one output line: ffmpeg's "size= 512kB
// time=00:00:16.00" (yt-dlp records HLS streams with it), or yt-dlp's own
// "[download] 1.50MiB at 500.00KiB/s (00:00:03)" for a stream of unknown
// length. None for any other line.
std::optional<Progress> progressOf(QStringView line);

} // namespace vexlo::live_stream
