/*
 * Generates small test clips with ffmpeg's synthetic picture and tone sources, and describes the
 * streams of a media file through ffprobe. Each clip function keeps its result in a function-local
 * static, so the first call pays for the encoding and later calls answer the same path. A failed
 * encoding aborts the process, while a failed probe answers an empty list and leaves the verdict
 * to the caller.
 */
#include "support/media_fixtures.h"

#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace vexlo::test::media {

namespace {

// Runs in `folder`, so the callers' relative output names, and the segments ffmpeg writes beside a
// manifest, land there. The arguments must end with the output name, since ffmpeg applies options
// to the file that follows them.
void runFfmpeg(const QStringList &arguments, const QString &folder)
{
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(folder);
    // ffmpeg reports errors on stderr; merging the channels lets readAll() below put them in the
    // fatal message.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(systemFfmpeg(), QStringList{QStringLiteral("-v"), QStringLiteral("error"),
                                             QStringLiteral("-y")}
                                     + arguments);
    // waitForFinished() is also false when the program could not be started, so a missing ffmpeg
    // ends here as well as a run of over two minutes.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit
        || ffmpeg.exitCode() != 0)
        qFatal("ffmpeg failed: %s", ffmpeg.readAll().constData());
}

// Gives the inputs and the encoder settings, but neither container nor output name; callers append
// those. Both generated inputs are endless, so the -t after them is what ends the output. A
// keyframe every 25 frames at 25 per second means one per second, which lets the DASH callers cut
// one-second segments.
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
    // The initialiser runs once even if several threads ask at the same time; the others wait for
    // it. The path lies in the sandbox that was current at that first call.
    static const QString path = [] {
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("media-progressive"));
        // faststart moves the index to the front of the file, so a client can begin playing before
        // it has the end.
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
        // Segments of one second match the keyframe distance set in sources(); a shorter length
        // would find no keyframe to cut at.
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

QString dubbedDashFolder()
{
    static const QString path = [] {
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("media-dubbed-dash"));
        // Builds the role descriptor that goes inside an -adaptation_sets entry; its %1 is filled
        // here, before the text is put into the larger string.
        const auto role = [](const char *value) {
            return QStringLiteral("descriptor=<Role schemeIdUri=\"urn:mpeg:dash:role:2011\" "
                                  "value=\"%1\"/>")
                .arg(QLatin1String(value));
        };
        // The settings of sources() do not fit, as it maps one video and one audio stream. Here
        // the map order fixes the output numbers: the picture twice as streams 0 and 1, then the
        // two tones as 2 and 3. The adaptation sets use these overall numbers, while -c:v:1 or
        // -b:a:1 count within their own type, so -b:a:1 sets the bit rate of stream 3. Reordering
        // the maps means changing both.
        runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("testsrc=size=640x360:rate=25"), QStringLiteral("-f"),
                   QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("sine=frequency=440:sample_rate=44100"), QStringLiteral("-f"),
                   QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("sine=frequency=660:sample_rate=48000"), QStringLiteral("-t"),
                   QStringLiteral("3"), QStringLiteral("-map"), QStringLiteral("0:v"),
                   QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"),
                   QStringLiteral("1:a"), QStringLiteral("-map"), QStringLiteral("2:a"),
                   QStringLiteral("-c:v:0"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                   QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"),
                   QStringLiteral("yuv420p"), QStringLiteral("-c:v:1"),
                   QStringLiteral("libvpx-vp9"), QStringLiteral("-deadline"),
                   QStringLiteral("realtime"), QStringLiteral("-cpu-used"), QStringLiteral("8"),
                   QStringLiteral("-b:v:1"), QStringLiteral("300k"), QStringLiteral("-g"),
                   QStringLiteral("25"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                   QStringLiteral("-b:a:0"), QStringLiteral("96k"), QStringLiteral("-b:a:1"),
                   QStringLiteral("160k"), QStringLiteral("-metadata:s:a:0"),
                   QStringLiteral("language=en"), QStringLiteral("-metadata:s:a:1"),
                   QStringLiteral("language=es"), QStringLiteral("-adaptation_sets"),
                   QStringLiteral("id=0,streams=0 id=1,streams=1 id=2,%1,streams=2 id=3,%2,streams=3")
                       .arg(role("main"), role("dub")),
                   QStringLiteral("-f"), QStringLiteral("dash"), QStringLiteral("-seg_duration"),
                   QStringLiteral("1"), QStringLiteral("-use_template"), QStringLiteral("1"),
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
        // Ten seconds cut at one-second keyframes give the ten segments; the smaller picture than
        // in dashFolder() means less to encode.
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

QStringList streamDetails(const QString &filePath)
{
    QProcess ffprobe;
    ffprobe.start(systemFfprobe(),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                   QStringLiteral("stream=codec_type,codec_name,sample_rate:stream_tags=language"),
                   QStringLiteral("-of"), QStringLiteral("json"), filePath});
    // A timeout or an unreadable file gives an empty list, which looks the same as a file without
    // streams.
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0)
        return {};
    QStringList result;
    // JSON is used here, unlike in streams(), because the language sits in a nested tags object
    // and may be absent; the fields are then found by name.
    const QJsonArray all = QJsonDocument::fromJson(ffprobe.readAllStandardOutput())
                               .object()
                               .value(QLatin1String("streams"))
                               .toArray();
    for (const QJsonValue &value : all) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value(QLatin1String("codec_type")).toString();
        QString line = type + u':' + stream.value(QLatin1String("codec_name")).toString();
        // ffprobe writes the sample rate as a JSON string, so toString() gets it. An audio stream
        // without a language tag keeps the last colon, as in "audio:aac:44100:".
        if (type == QLatin1String("audio"))
            line += u':' + stream.value(QLatin1String("sample_rate")).toString() + u':'
                + stream.value(QLatin1String("tags")).toObject().value(QLatin1String("language")).toString();
        result << line;
    }
    return result;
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
        // ffprobe prints the codec name first whatever order was asked for, so "h264,video"
        // becomes "video:h264". The empty piece after the last newline has one part and is
        // skipped.
        const QStringList parts = line.trimmed().split(u',');
        if (parts.size() >= 2)
            result << parts.at(1) + u':' + parts.at(0);
    }
    return result;
}

} // namespace vexlo::test::media
