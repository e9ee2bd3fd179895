// The original audio by default, a preferred or picked track, picked
// streams and the codec preference, with the real yt-dlp and ffmpeg on a
// DASH presentation served on 127.0.0.1.
//
// yt-dlp's generic DASH reader keeps each adaptation set's language but not
// its Role, so the "main" and "dub" marks never reach language_preference.
// The test therefore goes the way of the details probe: it probes the
// manifest with yt-dlp -J, gives the audio formats the marks their Roles
// mean (as a site's own extractor does), and downloads from that JSON with
// --load-info-json, with the arguments the engine gives a download.
#include "engine/download_request.h"
#include "engine/format_selection.h"
#include "engine/media_details_fetcher.h"
#include "engine/ytdlp_arguments.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest/QtTest>

#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

QByteArray probeJson(const QString &ytDlp, const QString &url)
{
    QProcess probe;
    probe.start(ytDlp, {QStringLiteral("--ignore-config"), QStringLiteral("-J"), url});
    if (!probe.waitForFinished(120000) || probe.exitCode() != 0)
        qFatal("the probe failed: %s", probe.readAllStandardError().constData());
    return probe.readAllStandardOutput();
}

// The marks the manifest's Roles stand for: the main track is the original.
QByteArray marked(const QByteArray &json)
{
    QJsonObject info = QJsonDocument::fromJson(json).object();
    QJsonArray formats = info.value(QLatin1String("formats")).toArray();
    for (QJsonValueRef value : formats) {
        QJsonObject format = value.toObject();
        const QString language = format.value(QLatin1String("language")).toString();
        if (!language.isEmpty() && !format.contains(QLatin1String("language_preference")))
            format.insert(QStringLiteral("language_preference"),
                          language == QLatin1String("en") ? 10 : -1);
        value = format;
    }
    info.insert(QStringLiteral("formats"), formats);
    return QJsonDocument(info).toJson(QJsonDocument::Compact);
}

} // namespace

class TestAudioTrackDownload : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MediaServer> server;
    QHash<QString, QByteArray> markedJson; // per yt-dlp

private slots:
    void initTestCase_data()
    {
        addYtDlpRows();
    }

    void initTestCase()
    {
        installTools(FileManagerHelper()); // the arguments name its tools folder for ffmpeg
        server = std::make_unique<MediaServer>();
        server->serveFolder(QStringLiteral("/dubbed"), media::dubbedDashFolder());
    }

    // The app's own probe reads both languages and both codecs; the marks
    // are not there (see the top of the file).
    void probeReadsTheTracks()
    {
        QFETCH_GLOBAL(QString, ytDlp);
        MediaDetailsFetcher fetcher;
        installTools(fetcher.fileManager, ytDlp);
        const MediaDetailsOutcome outcome = QCoro::waitFor(fetcher.fetchMediaDetails(
            server->url(QStringLiteral("/dubbed/manifest.mpd")), DownloadRequest{}));
        QVERIFY2(outcome.details, qPrintable(outcome.failure));
        QStringList seen;
        for (const MediaFormat &f : outcome.details->formats)
            seen << f.id + u':' + (f.hasVideo ? f.videoCodec.left(4) : f.audioCodec.left(4))
                    + u':' + f.language + u':' + QString::number(f.sampleRate.value_or(0));
        seen.sort();
        QCOMPARE(seen, (QStringList{"0:avc1::0", "1:vp09::0", "2:mp4a:en:44100", "3:mp4a:es:48000"}));
    }

    void downloads_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("videoId");
        QTest::addColumn<QString>("audioId");
        QTest::addColumn<QStringList>("streams");
        const QStringList &codecs = download_values::codecPreferences();
        const QString english = QStringLiteral("audio:aac:44100:eng");
        const QString spanish = QStringLiteral("audio:aac:48000:spa");
        QTest::newRow("no choice: the original, most compatible: H.264")
            << "MP4" << codecs.at(0) << "" << "" << "" << QStringList{"video:h264", english};
        QTest::newRow("best quality: VP9, still the original")
            << "MP4" << codecs.at(1) << "" << "" << "" << QStringList{"video:vp9", english};
        QTest::newRow("preferred Spanish") << "MP4" << codecs.at(0) << "es" << "" << ""
                                           << QStringList{"video:h264", spanish};
        QTest::newRow("preferred language not offered: the original")
            << "MP4" << codecs.at(0) << "fr" << "" << "" << QStringList{"video:h264", english};
        QTest::newRow("picked track") << "MP4" << codecs.at(0) << "" << "" << "3"
                                      << QStringList{"video:h264", spanish};
        QTest::newRow("picked streams") << "MP4" << codecs.at(0) << "" << "1" << "3"
                                        << QStringList{"video:vp9", spanish};
        QTest::newRow("audio: the original") << "M4A" << codecs.at(0) << "" << "" << ""
                                             << QStringList{english};
        QTest::newRow("audio: preferred Spanish") << "M4A" << codecs.at(0) << "es" << "" << ""
                                                  << QStringList{spanish};
    }

    void downloads()
    {
        QFETCH_GLOBAL(QString, ytDlp);
        QFETCH(QString, format);
        QFETCH(QString, codec);
        QFETCH(QString, language);
        QFETCH(QString, videoId);
        QFETCH(QString, audioId);
        QFETCH(QStringList, streams);
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("out"));
        const QString info = folder + QStringLiteral("/info.json");
        QFile file(info);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (!markedJson.contains(ytDlp))
            markedJson.insert(ytDlp, marked(probeJson(ytDlp, server->url(QStringLiteral("/dubbed/manifest.mpd")))));
        file.write(markedJson.value(ytDlp));
        file.close();

        // The engine's own arguments for these options, from the probe's JSON.
        DownloadOptions options;
        options.format = format;
        options.videoQuality = QStringLiteral("1080p");
        options.codecPreference = codec;
        options.preferredAudioLanguage = language;
        QStringList arguments{QStringLiteral("--ignore-config"), QStringLiteral("--load-info-json"), info};
        arguments << ytdlp_arguments::build(options, FormatPicks{videoId, audioId});
        QProcess download;
        download.setWorkingDirectory(folder);
        download.setProcessChannelMode(QProcess::MergedChannels);
        download.start(ytDlp, arguments);
        QVERIFY(download.waitForFinished(180000));
        const QByteArray output = download.readAll();
        QVERIFY2(download.exitCode() == 0, output.constData());
        const QString saved = folder + QStringLiteral("/manifest.") + format.toLower();
        // Debian 12's yt-dlp tags the language of merged streams only.
        if (download_values::isAudioFormat(format) && ytDlp == ytDlpProgram())
            streams.replaceInStrings(QRegularExpression(QStringLiteral(":[a-z]+$")), QStringLiteral(":und"));
        QCOMPARE(media::streamDetails(saved), streams);
    }
};

VEXLO_TEST_MAIN(TestAudioTrackDownload)
#include "tst_audio_track_download.moc"
