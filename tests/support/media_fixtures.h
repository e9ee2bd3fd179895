#pragma once

#include <QString>
#include <QStringList>

namespace vexlo::test {

// Test media made with Debian's ffmpeg when first asked for, once per
// process, in the test's sandbox.
namespace media {

// A few seconds of 640x360 H.264 video with AAC audio in one MP4 file.
QString progressiveMp4();
// A DASH presentation with separate H.264 video (1280x720) and AAC audio;
// the folder holds "manifest.mpd" and its segments.
QString dashFolder();
// A DASH presentation of one 640x360 picture in H.264 ("0") and VP9 ("1")
// and two audio adaptation sets: English, 44.1 kHz at 96 kbit/s ("2"),
// marked as the main track, and a Spanish dub, 48 kHz at 160 kbit/s ("3"),
// which wins on every other count. The folder holds "manifest.mpd".
QString dubbedDashFolder();
// The same kind of presentation, ten seconds long: ten segments a stream.
QString longDashFolder();

// "<codec_type>:<codec_name>" of every stream, as ffprobe reports them.
QStringList streams(const QString &filePath);
// The same with an audio stream's sample rate and language tag
// ("audio:aac:48000:spa").
QStringList streamDetails(const QString &filePath);

} // namespace media
} // namespace vexlo::test
