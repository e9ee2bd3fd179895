// The services of the offline demo (scripts/run.sh --demo): a loopback media
// site and a loopback release service that offers the real current yt-dlp
// and Deno, with an authority of its own that only Vexlo's component
// requests trust (through componentsTrustedCertificatesFile). Run with the
// demo's own XDG folders; writes their settings and "links.txt" into the
// demo folder, then serves until it is told to stop.
#include "support/component_hosts.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/test_ca.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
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

QString makeAudio(const QString &folder)
{
    const QString path = folder + QStringLiteral("/tone.m4a");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("sine=frequency=660:sample_rate=44100"),
                  QStringLiteral("-t"), QStringLiteral("5"), QStringLiteral("-c:a"), QStringLiteral("aac"), path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        qFatal("ffmpeg could not make the audio file");
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vexlo-demo-services DEMO_FOLDER\n");
        return 2;
    }
    const QString demo = QString::fromLocal8Bit(argv[1]);
    // Vexlo's settings file under the demo's own configuration folder.
    const QString settingsFile =
        QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Kitra/Vexlo.conf");
    if (qgetenv("XDG_CONFIG_HOME").isEmpty())
        qFatal("run through scripts/run.sh --demo");
    Sandbox sandbox; // the media and the services' files
    QCoreApplication app(argc, argv);
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);

    MediaServer media;
    media.serveFile(QStringLiteral("/clip.mp4"), media::progressiveMp4());
    media.serveFolder(QStringLiteral("/dash"), media::dashFolder());
    media.serveFile(QStringLiteral("/tone.m4a"), makeAudio(sandbox.makeFolder(QStringLiteral("audio"))));

    LoopbackComponentHosts hosts;
    hosts.publishRelease(currentYtDlpVersion(), currentYtDlpProgram());

    const QString authorities = demo + QStringLiteral("/demo-authority.pem");
    QFile pem(authorities);
    if (!pem.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(authorities));
    pem.write(TestCa::get().caCertificate.toPem());
    pem.close();

    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.setValue(QStringLiteral("componentsReleaseServiceURL"), hosts.release->url().toString());
    settings.setValue(QStringLiteral("componentsTrustedCertificatesFile"), authorities);
    settings.setValue(QStringLiteral("componentsReleaseSigningKeyFile"), hosts.releaseSigner.publicKeyFile());
    // The Bulk Download window takes the loopback site's links.
    settings.setValue(QStringLiteral("bulkAcceptedLinkDomains"), QStringLiteral("127.0.0.1"));
    settings.sync();

    const QString links =
        QStringLiteral("Main window (one link at a time):\n"
                       "  %1   progressive MP4\n"
                       "  %2   DASH, separate video and audio\n"
                       "  %3   short audio file\n"
                       "Bulk Download window (paste all three):\n  %1\n  %2\n  %3\n"
                       "Release service: %4 (yt-dlp %5, Deno %6)\n")
            .arg(media.url(QStringLiteral("/clip.mp4")), media.url(QStringLiteral("/dash/manifest.mpd")),
                 media.url(QStringLiteral("/tone.m4a")), hosts.release->url().toString(),
                 currentYtDlpVersion(), denoVersion());
    QFile out(demo + QStringLiteral("/links.txt"));
    if (!out.open(QIODevice::WriteOnly))
        qFatal("cannot write the links");
    out.write(links.toUtf8());
    out.close();

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&app] {
        if (stopRequested)
            app.quit();
    });
    poll.start(200);
    return app.exec();
}
