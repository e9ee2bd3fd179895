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
