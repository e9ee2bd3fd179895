/*
 * Cuts a media clip by running one ffmpeg child and waiting for it in a coroutine. The tools and
 * paths are checked first; then ffmpeg writes to a hidden file beside the output, which is renamed
 * to the output's name after a successful exit and removed otherwise. While the child runs, its
 * error output goes both to a collector, whose tail is logged on failure, and to the caller's
 * callback. Failures reach the caller as thrown errors, so a plain return means that the clip is
 * in place.
 */
#include "cutter/media_cut_job.h"

#include "cutter/clock_time.h"
#include "cutter/media_cutter_error.h"
#include "platform/child_run.h"
#include "platform/sleep_inhibitor.h"
#include "storage/debug_logger.h"
#include "storage/file_manager_helper.h"
#include "storage/process_output_collector.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <cstdio>

namespace vexlo {

namespace {

void logCut(const QString &message)
{
    DebugLogger::shared().log(message, QStringLiteral("MediaCutter"));
}

QString absolute(const QString &path)
{
    return QFileInfo(path).isAbsolute() ? path : QFileInfo(path).absoluteFilePath();
}

// "-y" would empty the input while ffmpeg reads it.
bool isSameFile(const QString &inputPath, const QString &outputPath)
{
    // The canonical path resolves links and "..", so two spellings of one file compare equal. It
    // is empty for a file that does not exist; without the test for empty, a missing input and a
    // missing output would count as the same file.
    const QString input = QFileInfo(inputPath).canonicalFilePath();
    return !input.isEmpty() && input == QFileInfo(outputPath).canonicalFilePath();
}

QString sameFileText()
{
    return QStringLiteral(
        "The clip would replace the selected media file. Please choose another name or folder.");
}

// Where ffmpeg writes the clip until it has finished: beside the output,
// hidden, with the output's extension (ffmpeg picks the container by it).
QString partialPath(const QString &outputPath)
{
    const QFileInfo output(absolute(outputPath));
    // Only the part after the last dot is the suffix: "/clips/talk.v2.mp4" gives
    // "/clips/.talk.v2.partial.mp4".
    const QString suffix = output.suffix();
    return output.path() + QStringLiteral("/.") + output.completeBaseName()
        + QStringLiteral(".partial") + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

// The finished clip takes its name; a failed or empty one goes.
bool finishPartial(const QString &partial, const QString &outputPath)
{
    // A missing file has size 0, so a run that wrote nothing ends in the removal below too. The
    // rename replaces an existing output in one step, which works because both names are in the
    // same folder and so on one file system.
    if (QFileInfo(partial).size() > 0
        && ::rename(QFile::encodeName(partial).constData(),
                    QFile::encodeName(absolute(outputPath)).constData())
               == 0)
        return true;
    QFile::remove(partial);
    return false;
}

} // namespace

QStringList cutArguments(const QString &inputPath, const QString &outputPath, double startTime,
                         double endTime)
{
    // The order matters to ffmpeg: "-ss" after "-i" applies to the output, and "-t" is a length,
    // not an end time. A cut from 60 s to 90 s passes 60 and 30. "make_zero" shifts the timestamps
    // so that the clip starts at zero.
    return {QStringLiteral("-i"),
            absolute(inputPath),
            QStringLiteral("-ss"),
            formatTime(startTime),
            QStringLiteral("-t"),
            formatTime(endTime - startTime),
            QStringLiteral("-c"),
            QStringLiteral("copy"),
            QStringLiteral("-avoid_negative_ts"),
            QStringLiteral("make_zero"),
            QStringLiteral("-y"),
            absolute(outputPath)};
}

QCoro::Task<void> cutMediaWithFFmpeg(MediaCut cut)
{
    if (!FileManagerHelper::isToolUsable(cut.ffmpegPath)
        || !FileManagerHelper::isToolUsable(cut.ffprobePath))
        throw makeError(MediaCutterError::ffmpegNotFound);
    if (isSameFile(cut.inputPath, cut.outputPath)) {
        logCut(QStringLiteral("Media cut refused: the output is the input file."));
        throw makeError(MediaCutterError::cuttingFailed, sameFileText());
    }

    // Shared, because the callback below appends to it while this coroutine reads its tail after
    // the child has ended.
    auto collector =
        std::make_shared<ProcessOutputCollector>(QStringLiteral("MediaCutterOutput"), 40000);
    ChildRun run;
    run.program = cut.ffmpegPath;
    // Nothing half-made ever carries the output's name.
    const QString partial = partialPath(cut.outputPath);
    run.arguments = cutArguments(cut.inputPath, partial, cut.startTime, cut.endTime);
    run.tool = ChildTool::Ffmpeg;
    run.owner = cut.owner;
    // The callback owns copies of what it uses, as `run` is moved away below. Calling an empty
    // std::function would throw, hence the test.
    run.onStandardError = [collector, onOutput = cut.onErrorOutput](const QString &lines) {
        collector->append(lines);
        if (onOutput)
            onOutput(lines);
    };

    logCut(QStringLiteral("Starting media cut. Output: ") + cut.outputPath);
    // The desktop stays awake while ffmpeg cuts.
    const SleepInhibitor::Hold awake = SleepInhibitor::hold();
    QCoro::Task<ChildEnding> running = runChild(std::move(run));
    // The sleep hold lives in the coroutine's frame, so it lasts across this wait and is released
    // on each way out, thrown errors included.
    const ChildEnding ending = co_await std::move(running);

    if (ending.kind == ChildEnding::Kind::FailedToStart) {
        const Error error = Error::posix(ending.startErrno);
        logCut(QStringLiteral("Media cut failed to start: ") + error.description());
        throw error;
    }
    // An exit status of 0 is not enough: when the owner has gone, the clip is not given its name
    // and the partial file is removed below.
    if (ending.succeeded() && !ending.ownerGone) {
        if (finishPartial(partial, cut.outputPath)) {
            logCut(QStringLiteral("Media cut completed successfully."));
            co_return;
        }
        logCut(QStringLiteral("Media cut gave an empty clip or could not be named: ") + cut.outputPath);
        throw makeError(MediaCutterError::cuttingFailed,
                        QCoreApplication::translate("vexlo::MediaCutJob",
                                                    "The clip came out empty, so nothing was saved. Please check the times and try again."));
    }
    QFile::remove(partial);
    // The logged number is the signal for a child ended by one, and the exit status otherwise.
    const int status =
        ending.kind == ChildEnding::Kind::Signalled ? ending.signal : ending.exitStatus;
    // ffmpeg's text is filled in last, so a "%1" inside it cannot be taken for a placeholder. The
    // user sees just the short text thrown below.
    logCut(QStringLiteral("Media cut failed with status %1. Last output: %2")
               .arg(status)
               .arg(collector->lastCharacters(4000)));
    throw makeError(MediaCutterError::cuttingFailed, cutStoppedText());
}

} // namespace vexlo
