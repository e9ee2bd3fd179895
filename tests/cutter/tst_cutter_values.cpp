// The cutter's pure rules: clock times, the ffmpeg arguments, the errors, and
// the model's checks, naming and progress rule, without running ffmpeg.
#include "cutter/clock_time.h"
#include "engine/ytdlp_error.h"
#include "cutter/media_cut_job.h"
#include "cutter/media_cutter_error.h"
#include "cutter/media_cutter_view_model.h"
#include "cutter_fixtures.h"
#include "support/recording_prompts.h"
#include "platform/process_launcher.h"
#include "support/test_sandbox.h"

#include <QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

using namespace vexlo;
using namespace vexlo::test;

// Qt tests pin the cutter's rules without a real cut: reading and writing clock times, building
// the ffmpeg argument list, telling errors apart, and the view model's state. Slots ending in
// _data supply rows to the slot of the same name. Most tests make a model of their own, set its
// fields and read back its properties and log, so no model state passes from one test to the next.
// The last ones call cutMedia and follow it through its refusals and a failed installation,
// comparing the process-wide count of started processes before and after.
class CutterValuesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots, so the installation that cutMedia sets off later
    // cannot fetch anything.
    void initTestCase() { pointComponentsAtClosedPort(); }

    void formatsTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "00:00:00";
        QTest::newRow("fraction dropped") << 61.9 << "00:01:01";
        QTest::newRow("duration") << 95.4 << "00:01:35";
        // 3725 is 1 x 3600 + 2 x 60 + 5.
        QTest::newRow("hours") << 3725.0 << "01:02:05";
        // The hours are not wrapped at a day or cut to two digits: 360000 / 3600 gives 100.
        QTest::newRow("100 hours") << 360000.0 << "100:00:00";
        // Infinity and NaN have no whole number of seconds, and converting them to an integer is
        // undefined in C++, so they must be caught first.
        QTest::newRow("not finite") << std::numeric_limits<double>::infinity() << "00:00:00";
        QTest::newRow("nan") << std::nan("") << "00:00:00";
    }
    void formatsTime()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatTime(seconds), text);
    }

    void readsTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds");
        // 1 x 3600 + 30 x 60 + 45 = 5445.
        QTest::newRow("plain") << "01:30:45" << 5445.0;
        QTest::newRow("fractional part") << "00:00:05.12" << 5.12;
        QTest::newRow("seconds unchecked") << "00:00:99" << 99.0;
        // Parts above 59 are simply multiplied out: 75 x 60 = 4500.
        QTest::newRow("minutes unchecked") << "00:75:00" << 4500.0;
        QTest::newRow("one digit hours") << "1:30:00" << 5400.0;
        // Anything but three parts gives 0, so 0 stands both for midnight and for unreadable text.
        QTest::newRow("two parts") << "30:00" << 0.0;
        QTest::newRow("four parts") << "00:00:00:01" << 0.0;
        QTest::newRow("letters") << "aa:bb:cc" << 0.0;
        QTest::newRow("N/A") << "N/A" << 0.0;
        QTest::newRow("trailing blank") << "00:00:01 " << 0.0;
        QTest::newRow("leading blank") << " 00:00:01" << 0.0;
        QTest::newRow("empty part") << "00::01" << 0.0;
        // Qt's number parser accepts "inf", so a successful parse alone is not enough to take a
        // part as valid.
        QTest::newRow("infinite") << "inf:00:00" << 0.0;
        // The part itself is finite, but 1e305 x 3600 is beyond the largest double and becomes
        // infinite, so the sum has to be checked too.
        QTest::newRow("sum beyond range") << "1e305:00:00" << 0.0;
        // The hours overflow to plus infinity and the minutes to minus infinity; their sum is NaN,
        // which a test for infinity alone would miss.
        QTest::newRow("sum of no number") << "1e305:-1e307:00" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void readsTime()
    {
        QFETCH(QString, text);
        QFETCH(double, seconds);
        QCOMPARE(timeToSeconds(text), seconds);
    }

    void buildsTwelveArguments_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<QString>("seek");
        QTest::addColumn<QString>("length");
        QTest::newRow("length, not end") << 10.0 << 60.0 << "00:00:10" << "00:00:50";
        // The length comes from the unrounded times: 70 - 61.9 = 8.1, written as 8 seconds.
        // Dropping the fraction of the start first would give 9.
        QTest::newRow("fractions dropped") << 61.9 << 70.0 << "00:01:01" << "00:00:08";
    }
    void buildsTwelveArguments()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(QString, seek);
        QFETCH(QString, length);
        // The space in the input path needs no quoting, because each list entry is one argument.
        // The order matters too: ffmpeg applies options to the file that follows them, so -ss and
        // -t after the input belong to the output.
        const QStringList expected{"-i", "/m/in put.mov", "-ss", seek, "-t", length, "-c", "copy",
                                   "-avoid_negative_ts", "make_zero", "-y", "/o/clip.mp3"};
        QCOMPARE(cutArguments("/m/in put.mov", "/o/clip.mp3", start, end), expected);
    }

    void relativePathsBecomeAbsolute()
    {
        // Neither an option ("-f") nor a protocol ("http:x") reaches ffmpeg.
        const QStringList arguments = cutArguments("-f", "http:x.mp4", 0, 1);
        // Index 1 is the value after -i and index 11 the output at the end, so a change to the
        // argument order must be followed here.
        QCOMPARE(arguments.at(1), QDir::current().absoluteFilePath("-f"));
        QCOMPARE(arguments.at(11), QDir::current().absoluteFilePath("http:x.mp4"));
    }

    void errorsCarryTheirTexts()
    {
        const Error missing = makeError(MediaCutterError::ffmpegNotFound);
        QCOMPARE(missing.description(), "The media conversion component is not installed. "
                                        "Please restart the app and try again.");
        // The code is the position of the case in its enumeration: 1 for ffmpegNotFound, 0 for
        // cuttingFailed. Reordering the cases would change the codes.
        QCOMPARE(missing.code(), 1);
        QVERIFY(isError(missing, MediaCutterError::ffmpegNotFound));
        const Error failed = makeError(MediaCutterError::cuttingFailed, "Some text");
        QCOMPARE(failed.description(), "Some text");
        QCOMPARE(failed.code(), 0);
        QVERIFY(isError(failed, MediaCutterError::cuttingFailed));
        QVERIFY(!isError(failed, MediaCutterError::ffmpegNotFound));
    }

    // Each enumeration has a domain of its own: cases at the same position
    // of two enumerations are different errors, and a case is told by its
    // domain and code whatever text it carries.
    void errorsOfTwoEnumerationsDiffer_data()
    {
        QTest::addColumn<int>("position");
        QTest::newRow("first cases") << 0;
        QTest::newRow("second cases") << 1;
    }

    void errorsOfTwoEnumerationsDiffer()
    {
        QFETCH(int, position);
        const Error download = makeError(YtdlpError(position));
        const Error cut = makeError(MediaCutterError(position), QStringLiteral("text"));
        // The codes have to be equal for this test to mean anything: only then must the domain
        // alone keep the two errors apart.
        QCOMPARE(download.code(), cut.code());
        QVERIFY(!(download == cut));
        QCOMPARE(download.domain(), ErrorDomain::Download);
        QCOMPARE(cut.domain(), ErrorDomain::MediaCutter);
        QVERIFY(!isError(cut, YtdlpError(position)));
        QVERIFY(!isError(download, MediaCutterError(position)));
        // Another text is still the same case.
        const Error retold = makeError(YtdlpError(position), QStringLiteral("Another sentence."));
        QCOMPARE(retold.description(), QStringLiteral("Another sentence."));
        // Equality leaves the text out, so callers can reword an error and still recognise it.
        QVERIFY(retold == download);
        QVERIFY(isError(retold, YtdlpError(position)));
    }

    void startsWithItsDefaults()
    {
        MediaCutterViewModel model;
        QCOMPARE(model.startTime(), "00:00:00");
        QCOMPARE(model.endTime(), "00:00:00");
        QCOMPARE(model.outputFormat(), "mp4");
        QCOMPARE(model.outputPath(), Sandbox::current().downloadsFolder());
        QVERIFY(model.selectedFilePath().isEmpty());
        QVERIFY(!model.mediaDuration());
        QVERIFY(!model.mediaFormat());
        // -1 is no possible percentage, so a first report of 0% still differs from the last logged
        // value and gets its line.
        QCOMPARE(model.lastLoggedCutProgress(), -1);
        // The times, format and folder have defaults, but the file and the output name are still
        // empty.
        QVERIFY(!model.canCut());
    }

    void decidesCanCut_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("canCut");
        QTest::newRow("all set") << "/m/a.mp4" << "00:00:01" << "00:00:03" << "a_cut" << "/o" << true;
        // This row and the next four each empty one field of the valid row above, so each field is
        // shown to be required by itself.
        QTest::newRow("no file") << "" << "00:00:01" << "00:00:03" << "a_cut" << "/o" << false;
        QTest::newRow("no start") << "/m/a.mp4" << "" << "00:00:03" << "a_cut" << "/o" << false;
        QTest::newRow("no end") << "/m/a.mp4" << "00:00:01" << "" << "a_cut" << "/o" << false;
        QTest::newRow("no name") << "/m/a.mp4" << "00:00:01" << "00:00:03" << "" << "/o" << false;
        QTest::newRow("no folder") << "/m/a.mp4" << "00:00:01" << "00:00:03" << "a_cut" << "" << false;
        // This check is stricter than timeToSeconds, which reads the same text as 5400 seconds.
        QTest::newRow("one digit hours") << "/m/a.mp4" << "1:30:00" << "02:00:00" << "a" << "/o" << false;
        QTest::newRow("trailing blank") << "/m/a.mp4" << "01:30:00 " << "02:00:00" << "a" << "/o" << false;
        QTest::newRow("letters") << "/m/a.mp4" << "aa:bb:cc" << "02:00:00" << "a" << "/o" << false;
        QTest::newRow("seconds 99 pass") << "/m/a.mp4" << "00:00:99" << "00:02:00" << "a" << "/o" << true;
        // Only the form of the times is judged here; their order is checked when cutMedia runs, as
        // equalTimesEndAtOnce shows.
        QTest::newRow("end before start passes") << "/m/a.mp4" << "00:00:09" << "00:00:01" << "a" << "/o" << true;
    }
    void decidesCanCut()
    {
        QFETCH(QString, file);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(bool, canCut);
        MediaCutterViewModel model;
        model.setSelectedFilePath(file);
        model.setStartTime(start);
        model.setEndTime(end);
        model.setOutputFileName(name);
        model.setOutputPath(folder);
        QCOMPARE(model.canCut(), canCut);
    }

    void choosingAFileNamesTheOutput()
    {
        MediaCutterViewModel model;
        auto prompts = std::make_shared<RecordingPrompts>();
        model.setUserPrompts(prompts);
        model.setOutputFileName("typed before");
        model.setStartTime("00:00:02");
        prompts->fileAnswer = "/nowhere/Talk.mov";
        // The spy is attached before the choice, since a signal sent earlier would not be counted
        // and the wait below would time out.
        QSignalSpy loaded(&model, &MediaCutterViewModel::mediaInfoLoaded);
        model.chooseInputFile();
        QCOMPARE(prompts->fileSuffixes, QStringList({"mp4", "mov", "m4v", "mp3", "m4a", "wav",
                                                     "aac", "flac"}));
        QCOMPARE(model.selectedFilePath(), "/nowhere/Talk.mov");
        // Choosing a file replaces a name typed earlier with the file's base name and "_cut",
        // while the start time set above is kept.
        QCOMPARE(model.outputFileName(), "Talk_cut");
        QCOMPARE(model.startTime(), "00:00:02");
        // A file that cannot be read: no duration, no tracks.
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0, 10000);
        QVERIFY(!model.mediaDuration());
        QCOMPARE(model.endTime(), "00:00:00");
        // After a failed load the format reads "Unknown"; in a new model it has no value at all.
        QCOMPARE(model.mediaFormat(), std::optional<QString>("Unknown"));
    }

    void cancelledPanelsChangeNothing()
    {
        MediaCutterViewModel model;
        auto prompts = std::make_shared<RecordingPrompts>();
        model.setUserPrompts(prompts);
        // No answers have been set on the prompts yet, which the model must treat as a cancelled
        // panel.
        model.chooseInputFile();
        model.chooseOutputFolder();
        QVERIFY(model.selectedFilePath().isEmpty());
        QCOMPARE(model.outputPath(), Sandbox::current().downloadsFolder());
        // The folder panel opens at the current output folder.
        QCOMPARE(prompts->folderPanelStarts, QStringList{Sandbox::current().downloadsFolder()});
        prompts->folderAnswer = "/srv/clips";
        model.chooseOutputFolder();
        QCOMPARE(model.outputPath(), "/srv/clips");
    }

    void appliesTimeReports_data()
    {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QStringList>("logged");
        // The report ends in a carriage return without a line feed, as ffmpeg rewrites its status
        // line in place, so a reader waiting for a line feed would see no progress.
        const QString line =
            "frame=  120 fps=0.0 q=-1.0 size=    1024kB time=%1 bitrate=1000.0kbits/s speed=10x\r";
        QTest::newRow("half") << QStringList{line.arg("00:00:25.00")} << 50.0
                              << QStringList{"Processing media... 50%"};
        QTest::newRow("N/A is zero") << QStringList{line.arg("N/A")} << 0.0
                                     << QStringList{"Processing media... 0%"};
        // 70 of 50 seconds would be 140%, so the value is capped at 100.
        QTest::newRow("past the end") << QStringList{line.arg("00:01:10.00")} << 100.0
                                      << QStringList{"Processing media... 100%"};
        // The progress keeps its fraction, 49.8 / 50 = 99.6%, but the logged number drops it
        // instead of rounding up to 100.
        QTest::newRow("99.6 logs 99") << QStringList{line.arg("00:00:49.80")} << 99.6
                                      << QStringList{"Processing media... 99%"};
        // The progress moves to 45 although no line is written: the log gets only some of the
        // percentages.
        QTest::newRow("45 logs nothing") << QStringList{line.arg("00:00:22.50")} << 45.0
                                         << QStringList{};
        QTest::newRow("below zero is zero") << QStringList{line.arg("-577014:32:22.77")} << 0.0
                                            << QStringList{"Processing media... 0%"};
        QTest::newRow("first token only")
            << QStringList{"time=00:00:05.00 x time=00:00:25.00\n"} << 10.0
            << QStringList{"Processing media... 10%"};
        // 5.2 / 50 is 10.4%, which drops to the 10 already logged, so the progress moves on
        // without a second line.
        QTest::newRow("same value once")
            << QStringList{line.arg("00:00:05.00"), line.arg("00:00:05.20")} << 10.4
            << QStringList{"Processing media... 10%"};
        // One piece of output can hold several reports; each must be applied in turn, or the 10%
        // line would be lost.
        QTest::newRow("every report of a piece")
            << QStringList{line.arg("00:00:05.00") + "\n" + line.arg("00:00:10.00") + "\n"}
            << 20.0 << QStringList{"Processing media... 10%", "Processing media... 20%"};
        // Text without a time token leaves everything alone, unlike "time=N/A", which counts as a
        // report of zero and is logged.
        QTest::newRow("no time") << QStringList{"Input #0, mov,mp4 from 'a.mp4':\n"} << 0.0
                                 << QStringList{};
        QTest::newRow("time= not leading a token")
            << QStringList{"xtime=00:00:25.00 y\n"} << 0.0 << QStringList{};
        QTest::newRow("empty") << QStringList{""} << 0.0 << QStringList{};
    }
    void appliesTimeReports()
    {
        QFETCH(QStringList, chunks);
        QFETCH(double, progress);
        QFETCH(QStringList, logged);
        MediaCutterViewModel model;
        for (const QString &chunk : chunks)
            model.handleCutOutput(chunk, 50.0);
        // The tolerance allows for rounding in the division, which need not give 99.6 or 10.4
        // exactly.
        QVERIFY(std::fabs(model.cuttingProgress() - progress) < 1e-9);
        QCOMPARE(cutter::plainMessages(model.logMessages()), logged);
    }

    void equalTimesEndAtOnce()
    {
        MediaCutterViewModel model;
        // Both times keep their default 00:00:00, so with a file and a name set canCut is true and
        // cutMedia gets as far as comparing the times.
        model.setSelectedFilePath("/m/a.mp4");
        model.setOutputFileName("a_cut");
        const int started = ProcessLauncher::startedCount();
        model.cutMedia();
        // Checked without waiting: the refusal has to be complete when cutMedia returns.
        QVERIFY(!model.isCutting());
        QVERIFY(!model.isCutTaskRunning());
        QCOMPARE(cutter::plainMessages(model.logMessages()),
                 QStringList{"Error: Start time must be before end time"});
        // The installer was not called: no status line, no process.
        QCOMPARE(ProcessLauncher::startedCount(), started);
    }

    void refusesWhileCanCutIsFalse()
    {
        MediaCutterViewModel model;
        model.addLog("earlier line");
        model.cutMedia();
        QVERIFY(!model.isCutting());
        // The count stays at 1, so the refused call neither adds a line nor clears the log.
        QCOMPARE(model.logMessages().size(), 1);
    }

    void failedInstallStopsBeforeTheCut()
    {
        // The hosts point at a closed port and the tools folder is empty.
        MediaCutterViewModel model;
        model.setSelectedFilePath("/m/Talk.mov");
        model.setEndTime("00:00:03");
        model.setOutputFileName("Talk_cut");
        model.setOutputPath("/Users/a/Downloads");
        const int started = ProcessLauncher::startedCount();
        model.cutMedia();
        // cutMedia returns while its task is still running, so the flag must already be set here
        // to show the cut as under way.
        QVERIFY(model.isCutting());
        QTRY_VERIFY_WITH_TIMEOUT(!model.isCutTaskRunning(), 60000);
        QVERIFY(!model.isCutting());
        const QStringList messages = cutter::plainMessages(model.logMessages());
        // Only the first five and the last two messages are fixed; what the installer logs in
        // between is left open. The target path joins the folder, the name and the default format
        // mp4.
        QCOMPARE(messages.mid(0, 5),
                 QStringList({"Preparing media clip...", "Selected file: /m/Talk.mov",
                              "Saving to: /Users/a/Downloads/Talk_cut.mp4",
                              "Clip range: 00:00:00 to 00:00:03", "Checking media components..."}));
        QCOMPARE(messages.mid(messages.size() - 2),
                 QStringList({"Required media components could not be installed.",
                              "Debug log saved at: " + DebugLogger::shared().logFileURL()}));
        // The failed installation is reported by its own sentence and must not be reported again
        // as a failed cut.
        QVERIFY(!messages.join('\n').contains("Media cutting failed"));
        // An unchanged count proves that no process was started through the launcher, neither
        // ffmpeg nor a helper.
        QCOMPARE(ProcessLauncher::startedCount(), started);
    }
};

VEXLO_TEST_MAIN(CutterValuesTest)
#include "tst_cutter_values.moc"
