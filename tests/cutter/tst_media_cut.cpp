// Cuts with the real ffmpeg and ffprobe on media made at test time: through
// the job itself and through the model, with the installer's media pass over
// tools copied into the tools folder.
#include "cutter/clock_time.h"
#include "cutter/media_cut_job.h"
#include "cutter/media_cutter_error.h"
#include "cutter/media_cutter_view_model.h"
#include "cutter/media_info.h"
#include "cutter_fixtures.h"
#include "engine/ytdlp_manager.h"
#include "support/hostile_files.h"
#include "support/recording_prompts.h"
#include "platform/process_launcher.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QtTest>

#include <QCoroTask>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vexlo;
using namespace vexlo::test;
using namespace vexlo::test::cutter;

namespace {

// Feeds a file into a named pipe a little at a time, as a slow disk would,
// so that ffmpeg is still at work when the test stops it.
class SlowFeeder : public QObject
{
public:
    // The source is read into memory in full, but the pipe is not opened here. That waits for the
    // first timer tick, so building a feeder cannot hang on a pipe that has no reader yet.
    SlowFeeder(const QString &fifo, const QString &source)
        : m_fifo(QFile::encodeName(fifo)), m_data(readFile(source))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { feed(); });
        // With at most 1500 bytes a tick, 20 ms apart, the reader gets no more than about 75,000
        // bytes a second. The timer needs a running event loop, so data flows while the test waits
        // in QTRY or qWait and stands still in between.
        m_timer.start(20);
    }
    // Closing the write end is what gives a reader its end of file. The descriptor is still -1 if
    // no reader ever opened the pipe.
    ~SlowFeeder() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    void feed()
    {
        // A non-blocking open for writing fails while nobody has the pipe open for reading, so it
        // is tried again on each tick until ffmpeg arrives. A blocking open would freeze the event
        // loop that the cut itself runs on.
        if (m_fd < 0)
            m_fd = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK);
        // Once all data is sent the descriptor stays open, so the reader keeps waiting for more
        // instead of seeing the end of the file.
        if (m_fd < 0 || m_offset >= m_data.size())
            return;
        const qsizetype size = qMin<qsizetype>(1500, m_data.size() - m_offset);
        // The write may take less than was offered, or fail when the pipe is full. The offset
        // moves on by the bytes really taken, so the rest is offered again at the next tick and
        // nothing is skipped.
        const ssize_t written = ::write(m_fd, m_data.constData() + m_offset, size_t(size));
        if (written > 0)
            m_offset += written;
    }

    QByteArray m_fifo;
    QByteArray m_data;
    qsizetype m_offset = 0;
    int m_fd = -1;
    QTimer m_timer;
};

bool processExists(pid_t pid)
{
    // Signal 0 delivers nothing and only tests whether the process can be found. A refusal for
    // lack of permission still means that it exists, so ESRCH alone counts as gone. A child that
    // has ended but has not been reaped yet still counts as existing.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// Asks ffprobe for the bare value of the container's major brand, with no key or section lines
// around it. Brands are four characters padded with spaces, so the result is trimmed: a QuickTime
// file gives "qt".
QString majorBrand(const QString &path)
{
    QProcess ffprobe;
    ffprobe.start(systemFfprobe(),
                  {"-v", "error", "-show_entries", "format_tags=major_brand", "-of",
                   "default=noprint_wrappers=1:nokey=1", path});
    ffprobe.waitForFinished(30000);
    return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed();
}

} // namespace

// Tests of the model go through Fixture, and tests of the job alone go through jobFor() and run().
// Qt Test calls initTestCase() first, and a slot ending in _data supplies the rows for the test of
// the same name.
class MediaCutTest : public QObject
{
    Q_OBJECT

private:
    struct Fixture
    {
        // The model is declared before the prompts and so is built first; both exist by the time
        // the body joins them. The prompts are shared, so a test can set answers and read the
        // questions asked while the model holds them too.
        Fixture() : prompts(std::make_shared<RecordingPrompts>())
        {
            model->setUserPrompts(prompts);
        }
        // Held by pointer so that a test can destroy the model in the middle of a cut, as
        // closingTheModelEndsItsCut does.
        std::unique_ptr<MediaCutterViewModel> model = std::make_unique<MediaCutterViewModel>();
        std::shared_ptr<RecordingPrompts> prompts;

        void choose(const QString &file)
        {
            prompts->fileAnswer = file;
            // The spy has to be in place before the file is chosen, or a signal sent during
            // chooseInputFile() would be missed and the wait below would run into its timeout.
            QSignalSpy loaded(model.get(), &MediaCutterViewModel::mediaInfoLoaded);
            model->chooseInputFile();
            QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0, 20000);
        }
        // Waits for the task to end and not for a success, so it serves refused, failed and
        // finished cuts alike. The caller tells them apart by the messages. If no task is running
        // when cutMedia() returns, the wait ends at its first check.
        void cutToEnd()
        {
            model->cutMedia();
            QTRY_VERIFY_WITH_TIMEOUT(!model->isCutTaskRunning(), 120000);
        }
        QStringList messages() const { return plainMessages(model->logMessages()); }
    };

    // The two lines that close the log of a cut on which ffmpeg gave up. Tests compare them with
    // the last two messages, because the lines before them may differ from case to case.
    static QStringList failureEnding()
    {
        return {"Media cutting failed. Media processing stopped unexpectedly.",
                "Debug log saved at: " + DebugLogger::shared().logFileURL()};
    }

    // Builds a job for the stretch from second 1 to second 3, so the clip should last about two
    // seconds. The tool paths come from a FileManagerHelper, as they do for the tools put in place
    // by initTestCase(); tests that need a broken tool change the path afterwards.
    static MediaCut jobFor(const QString &input, const QString &output)
    {
        FileManagerHelper helper;
        MediaCut cut;
        cut.ffmpegPath = helper.ffmpegPath;
        cut.ffprobePath = helper.ffprobePath;
        cut.inputPath = input;
        cut.outputPath = output;
        cut.startTime = 1;
        cut.endTime = 3;
        return cut;
    }

    // Turns the coroutine into a plain call by running an event loop until it is done. An empty
    // result means that the cut succeeded; otherwise the error is returned for the test to look
    // at.
    static std::optional<Error> run(MediaCut cut)
    {
        return QCoro::waitFor(captureError(cutMediaWithFFmpeg(std::move(cut))));
    }

private slots:
    // SIGPIPE is ignored because SlowFeeder may write to a pipe whose ffmpeg has just been ended.
    // By default that signal would kill the whole test program; ignored, the write simply returns
    // an error.
    void initTestCase()
    {
        ::signal(SIGPIPE, SIG_IGN);
        pointComponentsAtClosedPort();
        installMediaTools(FileManagerHelper());
        fiveSecondVideo();
    }

    void readsMediaDetails_data()
    {
        // A duration of -1 marks the rows in which no length can be read. The test then expects
        // the model to hold no duration at all, not a negative one.
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("format");
        QTest::newRow("video") << fiveSecondVideo() << 5.0 << "Video";
        QTest::newRow("audio only") << audioOnly() << 3.0 << "Audio";
        QTest::newRow("cover picture is not video") << audioWithCover() << 2.0 << "Audio";
        QTest::newRow("not media") << notMedia() << -1.0 << "Unknown";
        QTest::newRow("no duration") << emptyWav() << -1.0 << "Audio";
    }
    void readsMediaDetails()
    {
        QFETCH(QString, file);
        QFETCH(double, duration);
        QFETCH(QString, format);
        Fixture f;
        // No row has a file of 42 seconds, so this value can tell an end time that was left alone
        // from one that was filled in from the file.
        f.model->setEndTime("00:00:42");
        f.choose(file);
        QCOMPARE(f.model->mediaFormat(), std::optional<QString>(format));
        if (duration < 0) {
            // Nothing readable: the end time stays as it was.
            QVERIFY(!f.model->mediaDuration());
            QCOMPARE(f.model->endTime(), "00:00:42");
        } else {
            QVERIFY(f.model->mediaDuration());
            // Encoded media seldom has exactly the length asked for, so 0.2 seconds either way is
            // allowed: the five second clip passes between 4.8 and 5.2. The end time is then
            // compared with the measured length and not with the round number.
            QVERIFY2(qAbs(*f.model->mediaDuration() - duration) < 0.2,
                     qPrintable(QString::number(*f.model->mediaDuration())));
            QCOMPARE(f.model->endTime(), formatTime(*f.model->mediaDuration()));
        }
    }

    void fileWithoutDurationKeepsThePrevious()
    {
        Fixture f;
        f.choose(fiveSecondVideo());
        const auto duration = f.model->mediaDuration();
        // The second choice goes to the same model. The length and end time of the first file
        // stay, while the format and the suggested output name already follow the new file.
        f.choose(emptyWav());
        QCOMPARE(f.model->mediaDuration(), duration);
        QCOMPARE(f.model->endTime(), "00:00:05");
        QCOMPARE(f.model->mediaFormat(), std::optional<QString>("Audio"));
        QCOMPARE(f.model->outputFileName(), "empty_cut");
    }

    void cutsTwoSeconds_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("brand");
        // The mp4 and mov rows cut the same input, so the difference in brand can only come from
        // the output format.
        QTest::newRow("mp4") << fiveSecondVideo() << "mp4" << "isom";
        QTest::newRow("mov") << fiveSecondVideo() << "mov" << "qt";
        QTest::newRow("m4a") << makeMedia("five.m4a", lavfi("sine=duration=5") + QStringList{"-c:a", "aac"})
                             << "m4a" << "M4A";
    }
    void cutsTwoSeconds()
    {
        QFETCH(QString, input);
        QFETCH(QString, format);
        QFETCH(QString, brand);
        Fixture f;
        const QString folder = Sandbox::current().makeFolder("cut-" + format);
        f.choose(input);
        f.model->setStartTime("00:00:01");
        f.model->setEndTime("00:00:03");
        f.model->setOutputFormat(format);
        f.model->setOutputPath(folder);
        // The debug log keeps growing across tests. Remembering its size lets the checks below
        // look only at what this cut added, so lines from an earlier cut cannot satisfy them.
        const qsizetype logStart = debugLogText().size();
        f.cutToEnd();

        // The name is the one the model suggests when the file is chosen: five.m4a cut to m4a
        // becomes five_cut.m4a in the chosen folder.
        const QString output = folder + "/" + QFileInfo(input).completeBaseName() + "_cut." + format;
        const QStringList messages = f.messages();
        QVERIFY2(messages.endsWith("Media clip saved successfully."), qPrintable(messages.join('\n')));
        QVERIFY(messages.contains("Saving to: " + output));
        QVERIFY(messages.contains("Media conversion component is ready."));
        QVERIFY(messages.contains("Media inspection component is ready."));
        QVERIFY2(messages.contains("Processing media... 100%"), qPrintable(messages.join('\n')));
        QCOMPARE(f.model->cuttingProgress(), 100.0);
        QVERIFY(!f.model->isCutting());

        const double seconds = probedDuration(output);
        // From 00:00:01 to 00:00:03 is two seconds. The range leaves room for frames that do not
        // fall exactly on those times, yet it would not accept the uncut five seconds.
        QVERIFY2(seconds > 1.8 && seconds < 2.3, qPrintable(QString::number(seconds)));
        // The brand is read from the file's content, so this shows that the container itself has
        // the chosen format and not just the file name.
        QCOMPARE(majorBrand(output), brand);

        const QString log = debugLogText().mid(logStart);
        QVERIFY(log.contains("[MediaCutter] Starting media cut. Output: " + output));
        QVERIFY(log.contains("[MediaCutter] Media cut completed successfully."));
        QVERIFY(log.contains("[MediaCutterOutput] "));
    }

    // A file of the output's name is replaced only when the user says so.
    void existingOutputIsReplacedOnlyWhenConfirmed_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("cancelled") << false;
        QTest::newRow("replaced") << true;
    }
    void existingOutputIsReplacedOnlyWhenConfirmed()
    {
        QFETCH(bool, confirmed);
        Fixture f;
        const QString folder = Sandbox::current().makeFolder(confirmed ? "replace-yes" : "replace-no");
        const QString output = folder + "/five_cut.mp4";
        // Five thousand equal bytes are not media. A length that ffprobe can read afterwards
        // therefore proves that the file was replaced, and an equal digest proves that it was not.
        writeExecutable(output, QByteArray(5000, 'z'));
        const QByteArray before = fileDigest(output);
        f.choose(fiveSecondVideo());
        f.model->setStartTime("00:00:01");
        f.model->setEndTime("00:00:03");
        f.model->setOutputPath(folder);
        f.prompts->confirmAnswer = confirmed;
        f.model->cutMedia();
        // The question is counted straight after cutMedia() returns, with no wait, so it has to be
        // asked within that call.
        QCOMPARE(f.prompts->questions.size(), 1);
        QCOMPARE(f.prompts->questions.first().first, QString("Replace \u201cfive_cut.mp4\u201d?"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.model->isCutTaskRunning(), 120000);
        if (!confirmed) {
            QCOMPARE(fileDigest(output), before);
            // Declining is not treated as a failure: the log stays empty.
            QVERIFY(f.messages().isEmpty());
            return;
        }
        QVERIFY2(f.messages().endsWith("Media clip saved successfully."), qPrintable(f.messages().join('\n')));
        const double seconds = probedDuration(output);
        QVERIFY2(seconds > 1.8 && seconds < 2.3, qPrintable(QString::number(seconds)));
        // Hidden files are listed too, so a partial file left under a dotted name would also make
        // this fail.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"five_cut.mp4"});
    }

    // An end past the file's length is refused with its length; a format
    // that cannot hold the streams as they are is refused with the ones that
    // can. Nothing is written and no component is checked.
    void refusedBeforeCutting_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("line");
        // The end of 240 seconds is tested against a file of 5. The other rows end inside their
        // files, at 3 of 5 and 2 of 3 seconds, so there the format is the sole reason to refuse.
        QTest::newRow("end past the length")
            << fiveSecondVideo() << "00:04:00" << "mp4"
            << "Error: The end time 00:04:00 is past the end of the file, which is 00:00:05 long (5.0 s).";
        QTest::newRow("video into MP3")
            << fiveSecondVideo() << "00:00:03" << "mp3"
            << "Error: MP3 cannot hold this file's video without converting it. Choose MP4 or MOV.";
        QTest::newRow("AAC into MP3")
            << audioOnly() << "00:00:02" << "mp3"
            << "Error: MP3 cannot hold this file's AAC audio without converting it. Choose MP4 or M4A or MOV.";
    }
    void refusedBeforeCutting()
    {
        QFETCH(QString, input);
        QFETCH(QString, end);
        QFETCH(QString, format);
        QFETCH(QString, line);
        Fixture f;
        const QString folder = Sandbox::current().makeFolder("refused-" + QString(QTest::currentDataTag()));
        f.choose(input);
        f.model->setEndTime(end);
        f.model->setOutputFormat(format);
        f.model->setOutputPath(folder);
        f.cutToEnd();
        // The whole log is compared, not just its end. The lines about the components being ready,
        // which a real cut writes, would break this, and so the test shows that the refusal comes
        // before those checks.
        QCOMPARE(f.messages(), QStringList{line});
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void offersTheFormatsThatHoldTheStreams_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("formats");
        QTest::newRow("H.264 and AAC") << fiveSecondVideo() << QStringList{"mp4", "mov"};
        QTest::newRow("AAC") << audioOnly() << QStringList{"mp4", "m4a", "mov"};
        QTest::newRow("MP3 with a cover") << audioWithCover() << QStringList{"mp4", "mp3", "mov"};
        // With no streams known there is nothing to rule a format out, so all four stay on offer.
        QTest::newRow("not media") << notMedia() << QStringList{"mp4", "mp3", "m4a", "mov"};
    }
    void offersTheFormatsThatHoldTheStreams()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, formats);
        Fixture f;
        // Starting from M4A matters for the rows that do not offer it, such as H.264 with AAC.
        // There the last check passes only if the model has moved to a format from the shortened
        // list.
        f.model->setOutputFormat("m4a");
        f.choose(input);
        QCOMPARE(f.model->availableFormats(), formats);
        QVERIFY(formats.contains(f.model->outputFormat()));
    }

    // A cut that fails leaves nothing behind: no clip, no partial file.
    void failedCutLeavesNoFile()
    {
        const QString folder = Sandbox::current().makeFolder("failed-no-file");
        Fixture f;
        // The path is set directly and not through choose(), so this test waits for no media
        // details and the failure comes from the cut itself.
        f.model->setSelectedFilePath(notMedia());
        f.model->setEndTime("00:00:03");
        f.model->setOutputFileName("notes_cut");
        f.model->setOutputPath(folder);
        f.cutToEnd();
        QCOMPARE(f.messages().mid(f.messages().size() - 2), failureEnding());
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The job replaces an existing file without asking. The question to the user belongs to the
    // model, as existingOutputIsReplacedOnlyWhenConfirmed shows.
    void overwritesAnExistingOutput()
    {
        const QString folder = Sandbox::current().makeFolder("overwrite");
        const QString output = folder + "/clip.mp4";
        writeExecutable(output, QByteArray(100000, 'z'));
        QCOMPARE(run(jobFor(fiveSecondVideo(), output)), std::nullopt);
        const double seconds = probedDuration(output);
        QVERIFY2(seconds > 1.8 && seconds < 2.3, qPrintable(QString::number(seconds)));
    }

    void badInputEndsAsFailedAndLeavesTheInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("ending");
        // These rows aim the output at the input, so they use a clip with a name of its own.
        // Damage to it would not reach the clip that other tests cut.
        const QString media = fiveSecondVideo("own.mp4");
        const QString mediaFolder = QFileInfo(media).path();
        QTest::newRow("not media") << notMedia() << "notes_cut"
                                   << Sandbox::current().makeFolder("bad-not-media") << failureEnding();
        // The slash makes the name point into a subfolder called "missing", which is not created
        // here, so the output cannot be opened.
        QTest::newRow("name with a slash") << media << "missing/clip"
                                           << Sandbox::current().makeFolder("bad-slash") << failureEnding();
        const QStringList replaces{
            "Media cutting failed. The clip would replace the selected media file. Please choose "
            "another name or folder.",
            "Debug log saved at: " + DebugLogger::shared().logFileURL()};
        QTest::newRow("output is the input") << media << "own" << mediaFolder << replaces;
        // For a folder /a/b this name gives /a/b/../b/own.mp4, which is the input again. Comparing
        // the two paths as plain text would not notice that.
        QTest::newRow("output is the input, spelled otherwise")
            << media << "../" + QFileInfo(mediaFolder).fileName() + "/own" << mediaFolder << replaces;
    }
    void badInputEndsAsFailedAndLeavesTheInput()
    {
        QFETCH(QString, input);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(QStringList, ending);
        const QByteArray before = fileDigest(input);
        Fixture f;
        f.model->setSelectedFilePath(input);
        f.model->setEndTime("00:00:03");
        f.model->setOutputFileName(name);
        f.model->setOutputPath(folder);
        f.cutToEnd();
        const QStringList messages = f.messages();
        QCOMPARE(messages.mid(messages.size() - 2), ending);
        QVERIFY(!f.model->isCutting());
        QCOMPARE(fileDigest(input), before);
    }

    // The details reader never waits on these. (A cut of a FIFO is ffmpeg's
    // wait, which Stop ends; the tests below feed one slowly on purpose.)
    void hostileInputGivesNoDetails_data()
    {
        QTest::addColumn<QString>("path");
        addHostileFileRows(Sandbox::current().makeFolder("hostile-media"), ".mp4");
    }
    void hostileInputGivesNoDetails()
    {
        QFETCH(QString, path);
        Fixture f;
        f.model->setEndTime("00:00:42");
        // choose() gives up after 20 seconds, so a reader that got stuck on one of these files
        // would fail here and not hang the test run.
        f.choose(path);
        QCOMPARE(f.model->mediaFormat(), std::optional<QString>("Unknown"));
        QVERIFY(!f.model->mediaDuration());
        QCOMPARE(f.model->endTime(), "00:00:42");
    }

    void unwritableFolderEndsAsFailed()
    {
        // Permission bits do not stop root, so the cut would succeed and the test would say
        // nothing.
        if (::geteuid() == 0)
            QSKIP("root writes anywhere");
        const QString folder = Sandbox::current().makeFolder("read-only");
        // The folder can be listed and entered, but no file can be created in it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        const QByteArray before = fileDigest(fiveSecondVideo());
        Fixture f;
        f.model->setSelectedFilePath(fiveSecondVideo());
        f.model->setEndTime("00:00:03");
        f.model->setOutputFileName("clip");
        f.model->setOutputPath(folder);
        f.cutToEnd();
        QCOMPARE(f.messages().mid(f.messages().size() - 2), failureEnding());
        QVERIFY(!QFile::exists(folder + "/clip.mp4"));
        QCOMPARE(fileDigest(fiveSecondVideo()), before);
    }

    void failedCutLeavesItsTailInTheDebugLog()
    {
        const qsizetype logStart = debugLogText().size();
        const std::optional<Error> error =
            run(jobFor(notMedia(), Sandbox::current().makeFolder("tail") + "/x.mp4"));
        QVERIFY(error);
        QVERIFY(isError(*error, MediaCutterError::cuttingFailed));
        QCOMPARE(error->description(), "Media processing stopped unexpectedly.");
        const QString log = debugLogText().mid(logStart);
        // The tail of ffmpeg's output can run over several lines, so the dot has to match line
        // breaks as well. The input's file name within it shows that the text belongs to this cut.
        QVERIFY2(log.contains(QRegularExpression(
                     "\\[MediaCutter\\] Media cut failed with status \\d+\\. Last output: .*notes\\.mp4",
                     QRegularExpression::DotMatchesEverythingOption)),
                 qPrintable(log));
    }

    void missingToolsStartNothing_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("executable");
        // A size of -1 means that no file is written at all. The 4096 byte row is large enough to
        // pass as a tool, as startFailureIsTheSystemError relies on, so there only the missing
        // execute permission is at fault.
        QTest::newRow("ffprobe missing") << "ffprobe" << -1 << true;
        QTest::newRow("ffmpeg missing") << "ffmpeg" << -1 << true;
        QTest::newRow("ffprobe of 1024 bytes") << "ffprobe" << 1024 << true;
        QTest::newRow("ffmpeg not executable") << "ffmpeg" << 4096 << false;
    }
    void missingToolsStartNothing()
    {
        QFETCH(QString, which);
        QFETCH(int, size);
        QFETCH(bool, executable);
        const QString folder = Sandbox::current().makeFolder("tools-" + QString::number(qHash(QTest::currentDataTag())));
        MediaCut cut = jobFor(fiveSecondVideo(), folder + "/out.mp4");
        // This is a reference into the job, so the assignment below changes the job's own path.
        // The other tool stays usable, which shows that one bad tool is enough to refuse the cut.
        QString &replaced = which == "ffmpeg" ? cut.ffmpegPath : cut.ffprobePath;
        replaced = folder + "/" + which;
        if (size >= 0) {
            writeExecutable(replaced, QByteArray(size, '#'));
            if (!executable)
                QFile::setPermissions(replaced, QFile::ReadOwner | QFile::WriteOwner);
        }
        // Comparing the count before and after shows that not even the usable tool was launched.
        const int started = ProcessLauncher::startedCount();
        const std::optional<Error> error = run(cut);
        QVERIFY(error);
        QVERIFY(isError(*error, MediaCutterError::ffmpegNotFound));
        QCOMPARE(ProcessLauncher::startedCount(), started);
        QVERIFY(!QFile::exists(folder + "/out.mp4"));
    }

    void startFailureIsTheSystemError()
    {
        const QString folder = Sandbox::current().makeFolder("start-failure");
        MediaCut cut = jobFor(fiveSecondVideo(), folder + "/out.mp4");
        cut.ffmpegPath = folder + "/ffmpeg";
        // The file is executable and big enough to get past the checks on the tools, but it is
        // neither a program nor a script. The system therefore refuses to run it with ENOEXEC, and
        // that error has to reach the caller unchanged.
        writeExecutable(cut.ffmpegPath, QByteArray(4096, '\x7f'));
        const qsizetype logStart = debugLogText().size();
        const std::optional<Error> error = run(cut);
        QVERIFY(error);
        QCOMPARE(error->domain(), ErrorDomain::Posix);
        QCOMPARE(error->code(), ENOEXEC);
        QVERIFY(debugLogText().mid(logStart).contains(
            "[MediaCutter] Media cut failed to start: " + error->description()));
    }

    // A Stop in a download window leaves a running cut alone; ending every
    // download process (as the quit does) ends it.
    void stopInAnotherWindowLeavesACut()
    {
        const QString fifo = Sandbox::current().makeFolder("cancel") + "/slow.ts";
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // A transport stream can be read from front to back without seeking, which a pipe
        // requires. Thirty seconds of it, fed slowly, keep ffmpeg busy for the length of the test.
        const QString source = makeMedia("slow-source.ts", lavfi("testsrc=size=160x90:rate=25:duration=30")
                                                               + QStringList{"-c:v", "libx264", "-preset", "ultrafast"});
        Fixture f;
        f.model->setSelectedFilePath(fifo);
        f.model->setEndTime("00:00:30");
        f.model->setOutputFileName("slow_cut");
        f.model->setOutputPath(QFileInfo(fifo).path());
        SlowFeeder feeder(fifo, source);
        f.model->cutMedia();
        // Progress above zero proves that ffmpeg has opened the pipe and is working, so the
        // process looked up next is really in the middle of a cut.
        QTRY_VERIFY_WITH_TIMEOUT(f.model->cuttingProgress() > 0, 60000);
        const QList<pid_t> running = ProcessLauncher::recordedGroups(ChildTool::Ffmpeg);
        QCOMPARE(running.size(), 1);

        YtdlpManager engine;
        // This engine has started no downloads of its own. The half second that follows gives a
        // stop that reached too far time to show before the cut is checked.
        engine.cancelActiveDownloads();
        QTest::qWait(500);
        QVERIFY(f.model->isCutTaskRunning());
        QVERIFY(processExists(running.first()));

        // The static call is not tied to one engine. The cut ends as a failure here, with the
        // usual closing lines, and both the launcher's record and the process itself must be gone.
        YtdlpManager::cancelAllDownloads();
        QTRY_VERIFY_WITH_TIMEOUT(!f.model->isCutTaskRunning(), 20000);
        QCOMPARE(f.messages().mid(f.messages().size() - 2), failureEnding());
        QVERIFY(ProcessLauncher::recordedGroups(ChildTool::Ffmpeg).isEmpty());
        QVERIFY(!processExists(running.first()));
    }

    void closingTheModelEndsItsCut()
    {
        const QString fifo = Sandbox::current().makeFolder("close") + "/slow.ts";
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        Fixture f;
        f.model->setSelectedFilePath(fifo);
        f.model->setEndTime("00:00:30");
        f.model->setOutputFileName("slow_cut");
        f.model->setOutputPath(QFileInfo(fifo).path());
        SlowFeeder feeder(fifo, makeMedia("slow-source.ts", {}));
        f.model->cutMedia();
        QTRY_VERIFY_WITH_TIMEOUT(f.model->cuttingProgress() > 0, 60000);
        const QList<pid_t> running = ProcessLauncher::recordedGroups(ChildTool::Ffmpeg);
        QCOMPARE(running.size(), 1);

        // From here on there is no model to ask, so the end of the cut is watched through the
        // launcher's record and the process id saved above. Both are checked, since an empty
        // record alone would not prove that the process has ended.
        f.model.reset();
        QTRY_VERIFY_WITH_TIMEOUT(ProcessLauncher::recordedGroups(ChildTool::Ffmpeg).isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!processExists(running.first()), 5000);
    }
};

VEXLO_TEST_MAIN(MediaCutTest)
#include "tst_media_cut.moc"
