#pragma once

#include <QString>

namespace vexlo {
class FileManagerHelper;
}

namespace vexlo::test {

// A single-file yt-dlp made from Debian's yt_dlp module with zipapp, built
// once per process (once per version). With `version` set, the program
// reports that version to --version instead of Debian's.
QString ytDlpProgram(const QString &version = {});
// The version Debian's yt-dlp reports.
QString debianYtDlpVersion();

QString systemFfmpeg();
QString systemFfprobe();

// Copies yt-dlp, ffmpeg and ffprobe into the helper's tools folder.
void installTools(const FileManagerHelper &helper);

// The whole file, or nothing when it cannot be read.
QByteArray readFile(const QString &path);

// Writes an executable file with the given content (a script, say).
void writeExecutable(const QString &path, const QByteArray &content);

} // namespace vexlo::test
