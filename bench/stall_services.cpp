// The services the window benches run against, in a process of their own so that
// their work never shows up as a stall of the application's main thread: a
// loopback media site (one clip, and a hundred more names for a queue) and a
// loopback release service offering the current yt-dlp and Deno, with an
// authority of its own that Vexlo trusts through componentsTrustedCertificatesFile.
//   vexlo-stall-services FOLDER SETTINGS_FILE QUEUE_LENGTH
// writes the two component settings into SETTINGS_FILE, then "FOLDER/links"
// (the clip's address, then the queue's, one a line) and serves until
// SIGTERM.
#include "support/component_hosts.h"
#include "support/media_fixtures.h"
#include "support/media_pages.h"
#include "support/media_server.h"
#include "support/test_ca.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>

using namespace vexlo::test;

namespace {

std::atomic_bool stopRequested{false};

void requestStop(int)
{
    stopRequested = true;
}

// A DASH manifest of 200 formats: 100 video representations in two codecs
// and many heights, and 100 audio ones in ten languages. Its segments are
// never fetched: it is only probed.
QByteArray manyFormatsManifest()
{
    QByteArray text = R"(<?xml version="1.0" encoding="utf-8"?>
<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" profiles="urn:mpeg:dash:profile:isoff-live:2011" type="static" mediaPresentationDuration="PT3.0S" minBufferTime="PT2.0S">
<Period id="0" start="PT0.0S">
)";
    const QByteArray segments = R"(<SegmentTemplate timescale="1000" duration="1000" startNumber="1" initialization="init-$RepresentationID$.m4s" media="chunk-$RepresentationID$-$Number$.m4s"/>)";
    for (int set = 0; set < 2; ++set) {
        text += QByteArrayLiteral("<AdaptationSet contentType=\"video\" mimeType=\"video/mp4\">\n");
        for (int i = 0; i < 50; ++i) {
            const int height = 144 + i * 40;
            text += QStringLiteral("<Representation id=\"v%1-%2\" codecs=\"%3\" bandwidth=\"%4\" "
                                   "width=\"%5\" height=\"%6\" frameRate=\"%7\">")
                        .arg(set).arg(i)
                        .arg(set ? QStringLiteral("vp09.00.40.08") : QStringLiteral("avc1.64001f"))
                        .arg(200000 + i * 50000).arg(height * 16 / 9).arg(height)
                        .arg(i % 2 ? 60 : 30)
                        .toUtf8()
                + segments + "</Representation>\n";
        }
        text += "</AdaptationSet>\n";
    }
    const char *languages[] = {"en", "es", "fr", "de", "it", "pt-BR", "ja", "ko", "hi", "ar"};
    for (int set = 0; set < 10; ++set) {
        text += QByteArrayLiteral("<AdaptationSet contentType=\"audio\" mimeType=\"audio/mp4\" lang=\"")
            + languages[set] + "\">\n";
        for (int i = 0; i < 10; ++i)
            text += QStringLiteral("<Representation id=\"a%1-%2\" codecs=\"mp4a.40.2\" bandwidth=\"%3\" "
                                   "audioSamplingRate=\"48000\">")
                        .arg(set).arg(i).arg(48000 + i * 16000)
                        .toUtf8()
                + segments + "</Representation>\n";
        text += "</AdaptationSet>\n";
    }
    return text + "</Period>\n</MPD>\n";
}

void writeText(const QString &path, const QByteArray &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: vexlo-stall-services FOLDER SETTINGS_FILE QUEUE_LENGTH\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString settingsFile = QString::fromLocal8Bit(argv[2]);
    const int queueLength = QByteArray(argv[3]).toInt();
    Sandbox sandbox; // the media and the services' own files
    QCoreApplication app(argc, argv);
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);

    MediaServer media;
    const QString clip = media::progressiveMp4();
    QStringList links{media.url(QStringLiteral("/clip.mp4"))};
    media.serveFile(QStringLiteral("/clip.mp4"), clip);
    for (int i = 0; i < queueLength; ++i) {
        const QString path = QStringLiteral("/queue/entry-%1.mp4").arg(i, 3, 10, QLatin1Char('0'));
        media.serveFile(path, clip);
        links << media.url(path);
    }

    // A feed of 5,000 media entries, which yt-dlp lists as a playlist, at
    // "/playlist.rss" beside the clip.
    QList<pages::FeedItem> entries;
    for (int i = 0; i < 5000; ++i)
        entries.append({QStringLiteral("Entry %1").arg(i + 1),
                        media.url(QStringLiteral("/feed/entry-%1.mp4").arg(i + 1))});
    media.serveFile(QStringLiteral("/playlist.rss"),
                    pages::writeFeed(sandbox.makeFolder(QStringLiteral("feed")),
                                     QStringLiteral("playlist.rss"),
                                     QStringLiteral("Five Thousand"), entries));

    const QString manifest = sandbox.makeFolder(QStringLiteral("formats")) + QStringLiteral("/formats.mpd");
    writeText(manifest, manyFormatsManifest());
    media.serveFile(QStringLiteral("/formats.mpd"), manifest);

    LoopbackComponentHosts hosts;
    hosts.publishRelease(currentYtDlpVersion(), currentYtDlpProgram());

    const QString authorities = folder + QStringLiteral("/authority.pem");
    writeText(authorities, TestCa::get().caCertificate.toPem());
    {
        QSettings settings(settingsFile, QSettings::IniFormat);
        settings.setValue(QStringLiteral("componentsReleaseServiceURL"), hosts.release->url().toString());
        settings.setValue(QStringLiteral("componentsTrustedCertificatesFile"), authorities);
        // The release's checksums are signed by the services' own key.
        settings.setValue(QStringLiteral("componentsReleaseSigningKeyFile"),
                          hosts.releaseSigner.publicKeyFile());
        settings.sync();
    }
    writeText(folder + QStringLiteral("/links"), links.join(QLatin1Char('\n')).toUtf8() + '\n');

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&app] {
        if (stopRequested)
            app.quit();
    });
    poll.start(100);
    return app.exec();
}
