// Live streams with the real yt-dlp and ffmpeg: a loopback HLS playlist
// without an end that gains a segment every two seconds. Only the current
// yt-dlp's generic extractor tells such a playlist live.
#include "engine/live_stream.h"
#include "engine/media_details_fetcher.h"
#include "engine/ytdlp_manager.h"
#include "engine_test_support.h"
#include "support/live_hls.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

using namespace vexlo;
using namespace vexlo::test;
using namespace std::chrono_literals;

namespace {

// The file's length in seconds as ffprobe reads it; -1 when it cannot.
double probedDuration(const QString &filePath)
{
    QProcess ffprobe;
    ffprobe.start(systemFfprobe(), {QStringLiteral("-v"), QStringLiteral("error"),
                                    QStringLiteral("-show_entries"), QStringLiteral("format=duration"),
                                    QStringLiteral("-of"), QStringLiteral("csv=p=0"), filePath});
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0)
        return -1;
    bool ok = false;
    const double seconds = ffprobe.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Calls `then` once the engine's recording holds `seconds` of the stream:
// a loaded machine starts yt-dlp late, and a clock would stop it too soon.
void whenRecorded(YtdlpManager *engine, double seconds, std::function<void()> then)
{
    auto pending = std::make_shared<std::function<void()>>(std::move(then));
    QObject::connect(engine, &YtdlpManager::liveProgress, engine, [pending, seconds](double recorded) {
        if (recorded >= seconds && *pending)
            std::exchange(*pending, nullptr)();
    });
}

} // namespace

class TestLiveRecording : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MediaServer> server;
    std::unique_ptr<YtdlpManager> engine;

    DownloadRequest request(const LiveHlsStream &stream, const QString &folder)
    {
        DownloadRequest r;
        r.url = stream.url();
        r.format = QStringLiteral("MP4");
        r.outputPath = Sandbox::current().makeFolder(folder);
        return r;
    }

private slots:
    void initTestCase()
    {
        server = std::make_unique<MediaServer>();
        engine = std::make_unique<YtdlpManager>();
        installTools(engine->fileManager, currentYtDlpProgram());
    }

    void detailsSayLive()
    {
        LiveHlsStream stream(*server, QStringLiteral("/details"));
        MediaDetailsFetcher fetcher;
        const MediaDetailsOutcome outcome =
            QCoro::waitFor(fetcher.fetchMediaDetails(stream.url(), DownloadRequest()));
        QVERIFY2(outcome.details, qPrintable(outcome.failure));
        QCOMPARE(outcome.details->live, MediaDetails::Live::isLive);
        QVERIFY(live_stream::detailsLine(*outcome.details, QDateTime::currentDateTimeUtc())
                    .startsWith(QLatin1String("Live now")));
    }

    // Stop asks yt-dlp to finish: the file it keeps plays, and is the
    // recording's whole length.
    void finishingKeepsAPlayableFile()
    {
        LiveHlsStream stream(*server, QStringLiteral("/finish"));
        const DownloadRequest r = request(stream, QStringLiteral("finish"));
        QSignalSpy progress(engine.get(), &YtdlpManager::liveProgress);
        QSignalSpy started(engine.get(), &YtdlpManager::liveRecordingStarted);
        YtdlpManager *recorder = engine.get();
        whenRecorded(recorder, 10, [recorder] { recorder->finishLiveRecording(); });
        Received received;
        const std::optional<Error> error = runDownload(*engine, r, received);
        QObject::disconnect(recorder, &YtdlpManager::liveProgress, recorder, nullptr);
        QVERIFY2(!error, qPrintable(error ? error->description() : QString()));
        QCOMPARE(started.count(), 1);
        QVERIFY(!progress.isEmpty());
        QVERIFY(progress.last().at(0).toDouble() >= 8);
        QVERIFY(progress.last().at(1).toLongLong() > 0);
        QCOMPARE(received.result.savedFiles.size(), 1);
        const QString file = received.result.savedFiles.first();
        QCOMPARE(filesIn(r.outputPath), QStringList{QFileInfo(file).fileName()});
        QVERIFY2(probedDuration(file) >= 8, qPrintable(QString::number(probedDuration(file))));
        // A line per segment is no line for the user.
        QVERIFY2(received.lines.size() < 12, qPrintable(received.lines.join(u'\n')));
    }

    // A stream that stalls (Stop while no segment comes) or changes its
    // resolution mid-way: what was recorded is kept and plays.
    void faultsKeepWhatWasRecorded_data()
    {
        QTest::addColumn<bool>("stallAtStop");
        QTest::addColumn<int>("sizeChangeAt");
        QTest::addColumn<double>("atLeast"); // seconds the file holds
        // The read the stop ends on a stalled stream loses what ffmpeg
        // had not yet written: the segments before the stall stay.
        QTest::newRow("stalled, then back, then stalled at the stop") << true << -1 << 4.0;
        QTest::newRow("resolution changes") << false << 5 << 12.0;
    }

    void faultsKeepWhatWasRecorded()
    {
        QFETCH(bool, stallAtStop);
        QFETCH(int, sizeChangeAt);
        QFETCH(double, atLeast);
        LiveHlsStream::Options options;
        options.sizeChangeAt = sizeChangeAt;
        LiveHlsStream stream(*server, stallAtStop ? QStringLiteral("/stalls") : QStringLiteral("/resizes"),
                             options);
        YtdlpManager *recorder = engine.get();
        if (stallAtStop) {
            // No segment for a while, then they come again, then none.
            whenRecorded(recorder, 6, [&stream, recorder] {
                stream.setStalled(true);
                QTimer::singleShot(6s, recorder, [&stream] { stream.setStalled(false); });
                QTimer::singleShot(10s, recorder, [&stream] { stream.setStalled(true); });
                QTimer::singleShot(15s, recorder, &YtdlpManager::finishLiveRecording);
            });
        } else {
            whenRecorded(recorder, 14, [recorder] { recorder->finishLiveRecording(); });
        }
        const DownloadRequest r = request(stream, QStringLiteral("fault"));
        Received received;
        const std::optional<Error> error = runDownload(*engine, r, received);
        QObject::disconnect(recorder, &YtdlpManager::liveProgress, recorder, nullptr);
        QVERIFY2(!error, qPrintable(error ? error->description() : QString()));
        QCOMPARE(received.result.savedFiles.size(), 1);
        const double duration = probedDuration(received.result.savedFiles.first());
        QVERIFY2(duration >= atLeast, qPrintable(QString::number(duration)));
    }

    // The source adds EXT-X-ENDLIST: the recording ends by itself, done.
    void anEndedStreamCompletes()
    {
        LiveHlsStream stream(*server, QStringLiteral("/ends"));
        whenRecorded(engine.get(), 8, [&stream] { stream.end(); });
        const DownloadRequest r = request(stream, QStringLiteral("ends"));
        Received received;
        const std::optional<Error> error = runDownload(*engine, r, received);
        QObject::disconnect(engine.get(), &YtdlpManager::liveProgress, engine.get(), nullptr);
        QVERIFY2(!error, qPrintable(error ? error->description() : QString()));
        QCOMPARE(received.result.savedFiles.size(), 1);
        QVERIFY(probedDuration(received.result.savedFiles.first()) >= 8);
    }
};

VEXLO_TEST_MAIN(TestLiveRecording)
#include "tst_live_recording.moc"
