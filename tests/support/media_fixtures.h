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
// The same kind of presentation, ten seconds long: ten segments a stream.
QString longDashFolder();

// "<codec_type>:<codec_name>" of every stream, as ffprobe reports them.
QStringList streams(const QString &filePath);

} // namespace media
} // namespace vexlo::test
