/*
 * Holds the cutter window's state and runs its cuts. Choosing a file fills in the output name and
 * starts a background read of its duration and streams, which then sets the end time and the
 * formats on offer. A cut goes from cutMedia, which may ask before replacing a file, through
 * beginCut to the coroutine runCut, which checks the request, has the media components made ready
 * and awaits ffmpeg. Coroutines and callbacks hold a QPointer to the model and test it after each
 * wait, because the window may close in between.
 */
#include "cutter/media_cutter_view_model.h"

#include "components/app_updater.h"
#include "cutter/clock_time.h"
#include "cutter/cut_containers.h"
#include "cutter/media_cut_job.h"
#include "cutter/media_info.h"
#include "platform/app_paths.h"
#include "platform/observable.h"
#include "storage/debug_logger.h"
#include "storage/log_line.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace vexlo {

namespace {

QString logPathLine()
{
    return QStringLiteral("Debug log saved at: ") + DebugLogger::shared().logFileURL();
}

// The folder with one more path component, as typed: a name that holds a
// slash names a folder below it.
QString outputFilePath(const QString &folder, const QString &fileName)
{
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += fileName;
    return QFileInfo(path).isAbsolute() ? path : QFileInfo(path).absoluteFilePath();
}

} // namespace

MediaCutterViewModel::MediaCutterViewModel(QObject *parent)
    : QObject(parent), m_appUpdater(makeDeferredShared<AppUpdater>())
{
    // Goes through the setter before any view is connected; a view reads this value when it binds
    // its fields.
    setOutputPath(app_paths::downloadsFolderPath());
    fileManager.createDirectories();
}

MediaCutterViewModel::~MediaCutterViewModel() = default;

// Shared by the five texts that canCut reads, so a change to one of them also makes listeners ask
// canCut again. A new condition in canCut needs a setter that does the same.
#define VEXLO_CUTTER_INPUT_SETTER(setter, member, signal)                                   \
    void MediaCutterViewModel::setter(const QString &value)                                 \
    {                                                                                       \
        if (assignAndNotify(this, member, value, &MediaCutterViewModel::signal))                     \
            emit canCutChanged();                                                           \
    }
VEXLO_CUTTER_INPUT_SETTER(setSelectedFilePath, m_selectedFilePath, selectedFilePathChanged)
VEXLO_CUTTER_INPUT_SETTER(setStartTime, m_startTime, startTimeChanged)
VEXLO_CUTTER_INPUT_SETTER(setEndTime, m_endTime, endTimeChanged)
VEXLO_CUTTER_INPUT_SETTER(setOutputFileName, m_outputFileName, outputFileNameChanged)
VEXLO_CUTTER_INPUT_SETTER(setOutputPath, m_outputPath, outputPathChanged)
#undef VEXLO_CUTTER_INPUT_SETTER

void MediaCutterViewModel::setOutputFormat(const QString &value)
{
    // No canCutChanged here, because canCut does not look at the format; refusal() does when the
    // cut starts.
    assignAndNotify(this, m_outputFormat, value, &MediaCutterViewModel::outputFormatChanged);
}

void MediaCutterViewModel::setIsCutting(bool value)
{
    assignAndNotify(this, m_isCutting, value, &MediaCutterViewModel::isCuttingChanged);
}

void MediaCutterViewModel::setCuttingProgress(double value)
{
    assignAndNotify(this, m_cuttingProgress, value, &MediaCutterViewModel::cuttingProgressChanged);
}

void MediaCutterViewModel::setMediaDuration(std::optional<double> value)
{
    assignAndNotify(this, m_mediaDuration, value, &MediaCutterViewModel::mediaDurationChanged);
}

void MediaCutterViewModel::setMediaFormat(std::optional<QString> value)
{
    assignAndNotify(this, m_mediaFormat, value, &MediaCutterViewModel::mediaFormatChanged);
}

void MediaCutterViewModel::setUserPrompts(std::shared_ptr<UserPrompts> prompts)
{
    m_prompts = std::move(prompts);
}

// Tests the form of the inputs: nothing empty, and both times readable as clock times. Whether the
// range makes sense is left to refusal(), which can tell the user the reason in the log.
bool MediaCutterViewModel::canCut() const
{
    for (const QString *text : {&m_selectedFilePath, &m_startTime, &m_endTime, &m_outputFileName,
                                &m_outputPath}) {
        if (text->isEmpty())
            return false;
    }
    return isClockTime(m_startTime) && isClockTime(m_endTime);
}

QStringList MediaCutterViewModel::mediaFileSuffixes()
{
    return {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
            QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("wav"),
            QStringLiteral("aac"), QStringLiteral("flac")};
}

void MediaCutterViewModel::chooseInputFile()
{
    if (!m_prompts)
        return;
    // The answer may come after the model has been destroyed, so the callback must not hold a bare
    // `this`.
    QPointer<MediaCutterViewModel> self(this);
    m_prompts->chooseFile(mediaFileSuffixes(), [self](const QString &path) {
        if (self)
            self->takeInputFile(path);
    });
}

// The path is set first because loadMediaInfo compares its own path with it when the read ends.
// The name keeps inner dots: "talk.v2.mp4" suggests "talk.v2_cut".
void MediaCutterViewModel::takeInputFile(const QString &path)
{
    setSelectedFilePath(path);
    setOutputFileName(QFileInfo(path).completeBaseName() + QStringLiteral("_cut"));
    m_mediaInfoTask.emplace(loadMediaInfo(path));
}

void MediaCutterViewModel::chooseOutputFolder()
{
    if (!m_prompts)
        return;
    QPointer<MediaCutterViewModel> self(this);
    m_prompts->chooseFolder(m_outputPath, [self](const QString &path) {
        if (self)
            self->setOutputPath(path);
    });
}

// Takes the path by value, since a reference could dangle once the coroutine is suspended. After
// the wait it works through `self`, which is null if the model has gone.
QCoro::Task<void> MediaCutterViewModel::loadMediaInfo(QString path)
{
    QPointer<MediaCutterViewModel> self(this);
    QCoro::Task<MediaInfo> reading = loadMediaInfoInBackground(path);
    const MediaInfo info = co_await std::move(reading);
    // Details of a file chosen before the current one are no news.
    if (!self || self->m_selectedFilePath != path)
        co_return;
    if (info.durationSeconds) {
        self->setMediaDuration(*info.durationSeconds);
        self->setEndTime(formatTime(*info.durationSeconds));
    }
    self->m_mediaInfo = info;
    const QStringList formats = cut_containers::formatsHolding(info);
    if (formats != self->m_availableFormats) {
        self->m_availableFormats = formats;
        emit self->availableFormatsChanged();
    }
    // A format that cannot hold the streams is not offered; the first one
    // that can takes its place.
    if (!formats.isEmpty() && !formats.contains(self->m_outputFormat))
        self->setOutputFormat(formats.first());
    // Video is tested first, so a file with both kinds of stream is shown as video.
    self->setMediaFormat(info.hasVideo   ? tr("Video")
                         : info.hasAudio ? tr("Audio")
                                         : tr("Unknown"));
    // Comes last, when all the details above are already set for its listeners.
    emit self->mediaInfoLoaded();
}

// True means that the question has been put and `close` will run if the user agrees; false means
// that nothing stands in the way of closing.
bool MediaCutterViewModel::askToClose(std::function<void()> close)
{
    if (!m_isCutting || !m_prompts)
        return false;
    m_prompts->confirm(tr("A cut is running."),
                       tr("Closing the window stops it, and nothing of it is kept."),
                       tr("Stop and Close"), std::move(close));
    return true;
}

// Each message goes to the window's list with a time stamp and to the debug log as it is.
void MediaCutterViewModel::addLog(const QString &message)
{
    m_logMessages.append(timestampedLogLine(message));
    emit logMessagesChanged();
    DebugLogger::shared().log(message, QStringLiteral("MediaCutter"));
}

QString MediaCutterViewModel::outputFilePath() const
{
    // The qualified name reaches the free function, which this method hides. Folder "/clips", name
    // "talk_cut" and format "mp4" give "/clips/talk_cut.mp4".
    return vexlo::outputFilePath(m_outputPath, m_outputFileName + QLatin1Char('.') + m_outputFormat);
}

void MediaCutterViewModel::cutMedia()
{
    // m_cutTaskRunning is tested and not m_isCutting, because it stays set until the coroutine has
    // also told its listeners about the result.
    if (!canCut() || m_cutTaskRunning)
        return;
    const QString output = outputFilePath();
    // The input itself is refused by the cut; any other file of that name
    // is replaced only when the user says so.
    const bool isInput = QFileInfo(output).canonicalFilePath()
        == QFileInfo(m_selectedFilePath).canonicalFilePath();
    if (!QFileInfo::exists(output) || isInput || !m_prompts) {
        beginCut();
        return;
    }
    QPointer<MediaCutterViewModel> self(this);
    m_prompts->confirm(tr("Replace \u201c%1\u201d?").arg(QFileInfo(output).fileName()),
                       tr("A file of that name is already in the folder. Replacing it "
                                      "overwrites it with the clip."),
                       tr("Replace"), [self, output] {
                           // The fields can change while the question is open. The consent holds
                           // for the path that was shown, so the cut starts only if that is still
                           // the output, the inputs are still complete and no other cut has begun.
                           if (self && !self->m_cutTaskRunning && self->canCut()
                               && self->outputFilePath() == output)
                               self->beginCut();
                       });
}

// Returns the first reason against the cut, or an empty string. The negated comparison also
// refuses equal times and NaN, so a cut that passes has a length above zero, which handleCutOutput
// needs for its division.
QString MediaCutterViewModel::refusal(double start, double end) const
{
    if (!(end > start))
        return tr("Error: Start time must be before end time");
    // The end is typed in whole seconds: a file of 35.4 s ends at 00:00:35
    // or 00:00:36.
    if (m_mediaDuration && end > std::ceil(*m_mediaDuration))
        return tr("Error: The end time %1 is past the end of the file, which is %2 long (%3 s).")
            .arg(m_endTime, formatTime(*m_mediaDuration), QString::number(*m_mediaDuration, 'f', 1));
    const QString container = cut_containers::whyNot(m_outputFormat, m_mediaInfo);
    if (!container.isEmpty())
        return tr("Error: %1").arg(container);
    return {};
}

void MediaCutterViewModel::beginCut()
{
    setIsCutting(true);
    setCuttingProgress(0);
    // No percentage equals -1, so the first report of 0% is logged.
    m_lastLoggedCutProgress = -1;
    m_logMessages.clear();
    emit logMessagesChanged();
    // Set before runCut is called, because the coroutine starts at once and, when the request is
    // refused, runs to its end within this call. Set afterwards, the flag would stay true and
    // block later cuts.
    m_cutTaskRunning = true;
    m_cuttingTask.emplace(runCut());
}

QCoro::Task<void> MediaCutterViewModel::runCut()
{
    QPointer<MediaCutterViewModel> self(this);
    const double start = timeToSeconds(m_startTime);
    const double end = timeToSeconds(m_endTime);
    if (const QString refused = refusal(start, end); !refused.isEmpty()) {
        addLog(refused);
        setIsCutting(false);
        endCutTask();
        co_return;
    }
    // Both paths are copied before the first wait, so edits made in the window meanwhile do not
    // redirect the running cut.
    const QString outputFile = outputFilePath();
    const QString inputFile = m_selectedFilePath;
    addLog(tr("Preparing media clip..."));
    addLog(tr("Selected file: %1").arg(inputFile));
    addLog(tr("Saving to: %1").arg(outputFile));
    addLog(tr("Clip range: %1 to %2").arg(m_startTime, m_endTime));

    // This local copy keeps the updater alive during the wait even if the model is destroyed.
    std::shared_ptr<AppUpdater> updater = m_appUpdater;
    StatusHandler status = [self](const QString &line) {
        if (self)
            self->addLog(line);
    };
    const bool ready = co_await updater->ensureMediaComponents(status);
    if (!self)
        co_return;
    if (!ready) {
        self->addLog(tr("Required media components could not be installed."));
        self->addLog(logPathLine());
        self->setIsCutting(false);
        self->endCutTask();
        co_return;
    }

    std::optional<Error> failure;
    try {
        QCoro::Task<void> cutting = self->cutMediaWithFFmpeg(inputFile, outputFile, start, end);
        co_await std::move(cutting);
    } catch (...) {
        // Stored and not reported here, since the model may have gone during the wait and `self`
        // has to be tested first.
        failure = caughtError();
    }
    // Gone with its window: the cut's ffmpeg has been ended with it.
    if (!self)
        co_return;
    if (failure) {
        self->addLog(tr("Media cutting failed. %1").arg(failure->description()));
        self->addLog(logPathLine());
        // addLog wrote a translated sentence; this line puts the failure into the debug log with
        // fixed wording as well.
        DebugLogger::shared().log(QStringLiteral("Media cutting failed: ") + failure->description(),
                                  QStringLiteral("MediaCutter"));
    } else {
        self->addLog(tr("Media clip saved successfully."));
        // ffmpeg's last report can fall short of the end, so a finished cut is set to 100 here.
        self->setCuttingProgress(100);
    }
    // The order is part of the contract: listeners of cutFinished find isCutting already false,
    // while cutMedia still does nothing until endCutTask has run.
    self->setIsCutting(false);
    emit self->cutFinished(!failure, outputFile);
    self->endCutTask();
}

void MediaCutterViewModel::endCutTask()
{
    m_cutTaskRunning = false;
    emit cutTaskEnded();
}

// Fills in the request for the free function of the same name. Naming the model as the owner ties
// the child to it, and errors pass through to runCut.
QCoro::Task<void> MediaCutterViewModel::cutMediaWithFFmpeg(QString inputPath, QString outputPath,
                                                           double startTime, double endTime)
{
    QPointer<MediaCutterViewModel> self(this);
    const double clipDuration = endTime - startTime;
    MediaCut cut;
    cut.ffmpegPath = fileManager.ffmpegPath;
    cut.ffprobePath = fileManager.ffprobePath;
    cut.inputPath = inputPath;
    cut.outputPath = outputPath;
    cut.startTime = startTime;
    cut.endTime = endTime;
    cut.owner = this;
    cut.onErrorOutput = [self, clipDuration](const QString &lines) {
        if (self)
            self->handleCutOutput(lines, clipDuration);
    };
    QCoro::Task<void> running = vexlo::cutMediaWithFFmpeg(std::move(cut));
    co_await std::move(running);
}

void MediaCutterViewModel::handleCutOutput(const QString &text, double clipDuration)
{
    // ffmpeg redraws its status line with a carriage return and no newline, so one piece of text
    // can hold several reports. "\r\n" leaves an empty part between its two characters, which is
    // skipped.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\n\\x{0B}\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    for (const QString &line : text.split(lineBreaks, Qt::SkipEmptyParts)) {
        const std::optional<double> reached = reportedTime(line);
        if (!reached)
            continue;
        // ffmpeg reports a little below zero before the first packet.
        const double progress = std::clamp(*reached / clipDuration * 100.0, 0.0, 100.0);
        setCuttingProgress(progress);
        const int percent = int(std::floor(progress));
        // Logs the tens and, near the end, 99 and 100, each once in a row. 40.2 and 40.9 give a
        // single line for 40; 98.7 gives none. A jump from 19 to 21 leaves out the line for 20.
        if (percent != m_lastLoggedCutProgress && (percent > 98 || percent % 10 == 0)) {
            m_lastLoggedCutProgress = percent;
            addLog(tr("Processing media... %1%").arg(percent));
        }
    }
}

} // namespace vexlo
