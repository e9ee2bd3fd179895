#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>

namespace vexlo {

// One cut: a time range of a local file copied, without re-encoding, into a
// new file by one run of ffmpeg.
struct MediaCut
{
    QString ffmpegPath;
    QString ffprobePath; // required although the cut does not run it
    QString inputPath;
    QString outputPath;
    double startTime = 0; // seconds from the start of the input
    double endTime = 0;   // after startTime
    // Whole lines of ffmpeg's error stream, on the main thread, in order.
    std::function<void(const QString &)> onErrorOutput;
    // The child ends when this goes away (the window's model, say).
    QPointer<QObject> owner;
};

// The twelve arguments: input, seek, the clip's length, stream copy, and "-y"
// so that an existing output file is replaced. Relative paths are made
// absolute, so neither can pass for an option or a protocol.
QStringList cutArguments(const QString &inputPath, const QString &outputPath, double startTime,
                         double endTime);

// Runs the cut through the launcher, so cancelActiveDownloads ends it too.
// Returns on exit status 0; otherwise throws a MediaCutterError, or the POSIX
// error of a child that could not start. Writes its steps to the debug log.
QCoro::Task<void> cutMediaWithFFmpeg(MediaCut cut);

} // namespace vexlo
