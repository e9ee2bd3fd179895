// The main window with a live stream: the real installer, yt-dlp and ffmpeg,
// and a loopback HLS playlist that gains a segment every two seconds.
#include "main_window/main_window_view_model.h"
#include "main_window/media_details_model.h"
#include "support/component_hosts.h"
#include "support/live_hls.h"
#include "support/media_server.h"
#include "support/option_edits.h"
#include "support/recording_prompts.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest/QtTest>

#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Asks ffprobe for the container's duration in seconds. The csv=p=0 form prints the bare number,
// so "10.5" and a newline become 10.5. A failed start, a timeout or a non-zero exit gives -1,
// which fails a minimum-length check; text that is no number gives 0.
double probedDuration(const QString &filePath)
{
    QProcess ffprobe;
    ffprobe.start(systemFfprobe(), {QStringLiteral("-v"), QStringLiteral("error"),
                                    QStringLiteral("-show_entries"), QStringLiteral("format=duration"),
                                    QStringLiteral("-of"), QStringLiteral("csv=p=0"), filePath});
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0)
        return -1;
    return ffprobe.readAllStandardOutput().trimmed().toDouble();
}

// Cuts a fixed prefix of 11 characters from the log lines so that tests can use startsWith on the
// message itself. A line of 11 characters or fewer becomes empty.
QStringList plain(const QStringList &lines)
{
    QStringList result;
    for (const QString &line : lines)
        result << line.mid(11);
    return result;
}

} // namespace

// The tests share one component install and one media server, made in initTestCase, while each
// builds its own model and output folder. The file at upcomingJson is a switch between them: while
// it has content, a details request gets that content, so a test must remove it before the real
// program is needed.
class MainWindowLiveTest : public QObject
{
    Q_OBJECT

private:
    // Held by pointer because they are created in initTestCase and must outlive the single tests,
    // which go on fetching from the media server.
    std::unique_ptr<LoopbackComponentHosts> hosts;
    std::unique_ptr<MediaServer> media;
    QString upcomingJson;

    // The window's model with the link's details read.
    void showDetails(MainWindowViewModel &model, const QString &link)
    {
        // The pause is cleared before the link is set, since setting the link is what starts the
        // reading. The wait accepts failure as an end too, so a failed read reports its own text
        // and not a timeout.
        model.mediaDetails()->pause = std::chrono::milliseconds(0);
        model.setUrlText(link);
        QTRY_VERIFY_WITH_TIMEOUT(model.mediaDetails()->state() == MediaDetailsModel::State::shown
                                     || model.mediaDetails()->state() == MediaDetailsModel::State::failed,
                                 60000);
        QVERIFY2(model.mediaDetails()->state() == MediaDetailsModel::State::shown,
                 qPrintable(model.mediaDetails()->failure()));
    }

private slots:
    void initTestCase()
    {
        // The generic extractor cannot make an upcoming stream: the
        // download component stands in for the details alone, and runs the
        // real yt-dlp for everything else.
        upcomingJson = Sandbox::current().makeFolder(QStringLiteral("stand-in"))
            + QStringLiteral("/upcoming.json");
        const QString standIn = Sandbox::current().makeFolder(QStringLiteral("stand-in-program"))
            + QStringLiteral("/yt-dlp");
        // The run of '#' is a single shell comment line: it makes the file larger and does nothing
        // when the script runs.
        QByteArray script = "#!/bin/sh\n" + QByteArray(1100, '#') + "\n";
        // Goes through the arguments looking for -J. If it is there and the JSON file exists and
        // is not empty (-s), the file is printed and the script ends with success; otherwise
        // control falls through to the real program.
        script += "for a in \"$@\"; do if [ \"$a\" = -J ] && [ -s '" + upcomingJson.toUtf8()
            + "' ]; then cat '" + upcomingJson.toUtf8() + "'; exit 0; fi; done\n";
        // exec replaces the shell, so the real program keeps the process id: signals sent to stop
        // it, and its exit status, pass straight through. Quoting "$@" keeps arguments with spaces
        // whole.
        script += "exec '" + currentYtDlpProgram().toUtf8() + "' \"$@\"\n";
        writeExecutable(standIn, script);
        hosts = std::make_unique<LoopbackComponentHosts>();
        hosts->publishRelease(currentYtDlpVersion(), standIn);
        hosts->writeSettings();
        media = std::make_unique<MediaServer>();

        // This model exists just to run the install, which the later tests rely on because their
        // models never call checkComponents(). The callback writes to a local by reference, so the
        // function must not go on before it has fired.
        MainWindowViewModel model;
        bool finished = false;
        model.checkComponents().then([&finished] { finished = true; });
        QTRY_VERIFY_WITH_TIMEOUT(finished, 120000);
    }

    // Download records; Stop finishes the file and keeps it.
    void stopKeepsTheRecording()
    {
        // Declared before the model so that it is destroyed after it: the stream is still being
        // served while the model goes away.
        LiveHlsStream stream(*media, QStringLiteral("/now"));
        MainWindowViewModel model;
        auto prompts = std::make_shared<RecordingPrompts>();
        model.setUserPrompts(prompts);
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("now"));
        test::setOption(model, &DownloadOptions::outputPath, folder);
        showDetails(model, stream.url());
        QVERIFY(model.mediaDetails()->liveLine().startsWith(QLatin1String("Live now")));
        model.startDownload();
        // This is a text comparison, character by character: "Recording 0:09" and "Recording 0:10"
        // both sort after "Recording 0:08". "Starts in ..." would pass as well, since S follows R,
        // which is why the next line checks the prefix.
        QTRY_VERIFY_WITH_TIMEOUT(model.liveStatus() >= QStringLiteral("Recording 0:08"), 60000);
        QVERIFY(model.liveStatus().startsWith(QLatin1String("Recording ")));
        model.stopDownload();
        // Stopping a recording does not end it at once. The model still counts as downloading
        // while the file is finished, and the flag is expected to drop by the time the task is
        // over.
        QVERIFY(model.isDownloading());
        QTRY_VERIFY_WITH_TIMEOUT(!model.isDownloadTaskRunning(), 60000);
        const QStringList log = plain(model.logMessages());
        QVERIFY2(log.last().startsWith(QLatin1String("Recorded ")), qPrintable(log.join(u'\n')));
        QVERIFY(!model.isDownloading());
        QVERIFY(prompts->alerts.isEmpty());
        const QStringList files = QDir(folder).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        // Stop was pressed after the status had reached 0:08, so a shorter file would mean that
        // recorded material was lost.
        QVERIFY(probedDuration(folder + u'/' + files.first()) >= 8);
    }

    // An upcoming stream counts down, then records.
    void upcomingCountsDownThenRecords()
    {
        LiveHlsStream stream(*media, QStringLiteral("/later"));
        // Five seconds must cover reading the details and seeing the countdown, as a later check
        // demands that the start is still ahead. The same value is used afterwards to prove that
        // recording did not begin early.
        const qint64 start = QDateTime::currentSecsSinceEpoch() + 5;
        const QJsonObject details{{"id", "later"}, {"title", "Later show"},
                                  {"live_status", "is_upcoming"}, {"release_timestamp", start},
                                  {"extractor_key", "Generic"}, {"webpage_url", stream.url()}};
        QFile json(upcomingJson);
        QVERIFY(json.open(QIODevice::WriteOnly));
        json.write(QJsonDocument(details).toJson());
        // Closing flushes the JSON to disk before the model asks for details; the script ignores a
        // file that is still empty.
        json.close();
        MainWindowViewModel model;
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("later"));
        test::setOption(model, &DownloadOptions::outputPath, folder);
        showDetails(model, stream.url());
        // With the details read, removing the file sends later calls to the real program, which
        // finds a playlist that is already running.
        QFile::remove(upcomingJson);
        QVERIFY2(model.mediaDetails()->liveLine().contains(QLatin1String("(in ")),
                 qPrintable(model.mediaDetails()->liveLine()));
        model.startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(model.liveStatus().startsWith(QLatin1String("Starts in ")), 20000);
        QVERIFY(QDateTime::currentSecsSinceEpoch() < start);
        QTRY_VERIFY_WITH_TIMEOUT(model.liveStatus().startsWith(QLatin1String("Recording")), 60000);
        QVERIFY(QDateTime::currentSecsSinceEpoch() >= start);
        QTRY_VERIFY_WITH_TIMEOUT(model.liveStatus() >= QStringLiteral("Recording 0:04"), 60000);
        model.stopDownload();
        QTRY_VERIFY_WITH_TIMEOUT(!model.isDownloadTaskRunning(), 60000);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    }

    // Stop during the wait ends it: nothing is started.
    void stopEndsTheWait()
    {
        const QJsonObject details{{"id", "much-later"}, {"title", "Much later"},
                                  {"live_status", "is_upcoming"},
                                  {"release_timestamp", QDateTime::currentSecsSinceEpoch() + 3600}};
        QFile json(upcomingJson);
        QVERIFY(json.open(QIODevice::WriteOnly));
        json.write(QJsonDocument(details).toJson());
        json.close();
        MainWindowViewModel model;
        test::setOption(model, &DownloadOptions::outputPath, Sandbox::current().makeFolder(QStringLiteral("much-later")));
        showDetails(model, media->url(QStringLiteral("/much-later.m3u8")));
        QFile::remove(upcomingJson);
        model.startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(model.liveStatus().startsWith(QLatin1String("Starts in ")), 20000);
        // The start was set 3600 seconds ahead and some time has passed since, so the countdown
        // sits right at the border of one hour; either wording is accepted.
        QVERIFY(model.liveStatus().contains(QLatin1String(" h ")) || model.liveStatus().contains(QLatin1String("min")));
        model.stopDownload();
        // The start is about an hour away, so a task that ends within five seconds can only have
        // ended because of Stop.
        QTRY_VERIFY_WITH_TIMEOUT(!model.isDownloadTaskRunning(), 5000);
        QCOMPARE(model.liveStatus(), QString());
        // No playlist is served at this path, and none is needed: a count of zero shows that
        // neither the details nor the wait asked the server for the stream.
        QCOMPARE(media->requestCount(QStringLiteral("/much-later.m3u8")), 0);
    }
};

VEXLO_TEST_MAIN(MainWindowLiveTest)
#include "tst_main_window_live.moc"
