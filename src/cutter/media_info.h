#pragma once

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace vexlo {

// What the cutter shows about a file: its length and which kinds of track it
// holds. A cover picture stored as a video stream is not video.
struct MediaInfo
{
    std::optional<double> durationSeconds; // positive and finite, or none
    bool hasVideo = false;
    bool hasAudio = false;
    // The codecs of the video and audio streams ("h264", "aac", ...; "other"
    // for one the cutter does not know), cover pictures left out.
    QStringList videoCodecs;
    QStringList audioCodecs;
};

// Opens the file with libavformat and reads its header and stream details.
// Blocks for as long as that takes, so it runs on a worker thread. A file
// that cannot be opened gives no duration and no tracks.
MediaInfo readMediaInfo(const QString &path);

// readMediaInfo on a worker thread, awaited.
QCoro::Task<MediaInfo> loadMediaInfoInBackground(QString path);

} // namespace vexlo
