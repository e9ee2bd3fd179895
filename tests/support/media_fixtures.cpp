#include "support/media_fixtures.h"

#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QDir>
#include <QProcess>

namespace vexlo::test::media {

namespace {

void runFfmpeg(const QStringList &arguments, const QString &folder)
{
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(folder);
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(systemFfmpeg(), QStringList{QStringLiteral("-v"), QStringLiteral("error"),
                                             QStringLiteral("-y")}
                                     + arguments);
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit
        || ffmpeg.exitCode() != 0)
        qFatal("ffmpeg failed: %s", ffmpeg.readAll().constData());
}

QStringList sources(const QString &size, int seconds = 3)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=size=%1:rate=25").arg(size), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:sample_rate=44100"), QStringLiteral("-t"),
            QString::number(seconds), QStringLiteral("-map"), QStringLiteral("0:v"),
            QStringLiteral("-map"), QStringLiteral("1:a"), QStringLiteral("-c:v"),
            QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
            QStringLiteral("-g"), QStringLiteral("25"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
            QStringLiteral("-b:a"), QStringLiteral("128k")};
}

} // namespace

QString progressiveMp4()
{
    static const QString path = [] {
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("media-progressive"));
        runFfmpeg(sources(QStringLiteral("640x360"))
                      + QStringList{QStringLiteral("-movflags"), QStringLiteral("+faststart"),
                                    QStringLiteral("clip.mp4")},
                  folder);
        return folder + QStringLiteral("/clip.mp4");
    }();
    return path;
}

QString dashFolder()
{
    static const QString path = [] {
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("media-dash"));
        runFfmpeg(sources(QStringLiteral("1280x720"))
                      + QStringList{QStringLiteral("-f"), QStringLiteral("dash"),
                                    QStringLiteral("-seg_duration"), QStringLiteral("1"),
                                    QStringLiteral("-use_template"), QStringLiteral("1"),
                                    QStringLiteral("-use_timeline"), QStringLiteral("1"),
                                    QStringLiteral("manifest.mpd")},
                  folder);
        return folder;
    }();
    return path;
}

QString longDashFolder()
{
    static const QString path = [] {
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("media-dash-long"));
        runFfmpeg(sources(QStringLiteral("640x360"), 10)
                      + QStringList{QStringLiteral("-f"), QStringLiteral("dash"),
                                    QStringLiteral("-seg_duration"), QStringLiteral("1"),
                                    QStringLiteral("-use_template"), QStringLiteral("1"),
                                    QStringLiteral("-use_timeline"), QStringLiteral("1"),
                                    QStringLiteral("manifest.mpd")},
                  folder);
        return folder;
    }();
    return path;
}

QStringList streams(const QString &filePath)
{
    QProcess ffprobe;
    ffprobe.start(systemFfprobe(),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                   QStringLiteral("stream=codec_type,codec_name"), QStringLiteral("-of"),
                   QStringLiteral("csv=p=0"), filePath});
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0)
        return {};
    QStringList result;
    for (const QString &line : QString::fromUtf8(ffprobe.readAllStandardOutput()).split(u'\n')) {
        const QStringList parts = line.trimmed().split(u',');
        if (parts.size() >= 2)
            result << parts.at(1) + u':' + parts.at(0);
    }
    return result;
}

} // namespace vexlo::test::media
