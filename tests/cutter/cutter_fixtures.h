#pragma once

#include "platform/error.h"
#include "platform/process_launcher.h"
#include "storage/debug_logger.h"
#include "storage/file_manager_helper.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest/QtTest>

#include <QCoroTask>

#include <optional>

namespace vexlo::test::cutter {

// One folder for the test media of the process, made on first use.
inline QString mediaFolder()
{
    static const QString folder = Sandbox::current().makeFolder(QStringLiteral("cutter-media"));
    return folder;
}

// Runs Debian's ffmpeg once to make the named test file; fatal on failure.
inline QString makeMedia(const QString &name, const QStringList &arguments)
{
    const QString folder = mediaFolder();
    const QString path = folder + QLatin1Char('/') + name;
    if (QFile::exists(path))
        return path;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(systemFfmpeg(), QStringList{QStringLiteral("-v"), QStringLiteral("error"),
                                             QStringLiteral("-y")}
                                     + arguments + QStringList{path});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        qFatal("ffmpeg failed for %s: %s", qPrintable(name), ffmpeg.readAll().constData());
    return path;
}

inline QStringList lavfi(const QString &source)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source};
}

// Five seconds of small H.264 video with AAC audio.
inline QString fiveSecondVideo(const QString &name = QStringLiteral("five.mp4"))
{
    return makeMedia(name, lavfi(QStringLiteral("testsrc=size=320x180:rate=25:duration=5"))
                               + lavfi(QStringLiteral("sine=frequency=440:duration=5"))
                               + QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                             QStringLiteral("-preset"),
                                             QStringLiteral("ultrafast"), QStringLiteral("-g"),
                                             QStringLiteral("25"), QStringLiteral("-pix_fmt"),
                                             QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
                                             QStringLiteral("aac")});
}

// Audio only, AAC in M4A.
inline QString audioOnly()
{
    return makeMedia(QStringLiteral("tone.m4a"),
                     lavfi(QStringLiteral("sine=frequency=440:duration=3"))
                         + QStringList{QStringLiteral("-c:a"), QStringLiteral("aac")});
}

// MP3 with a cover picture, which libavformat lists as a video stream.
inline QString audioWithCover()
{
    const QString picture = makeMedia(
        QStringLiteral("cover.png"),
        lavfi(QStringLiteral("testsrc=size=64x64:rate=1")) + QStringList{QStringLiteral("-frames:v"), QStringLiteral("1")});
    return makeMedia(QStringLiteral("song.mp3"),
                     lavfi(QStringLiteral("sine=frequency=330:duration=2"))
                         + QStringList{QStringLiteral("-i"), picture, QStringLiteral("-map"),
                                       QStringLiteral("0"), QStringLiteral("-map"),
                                       QStringLiteral("1"), QStringLiteral("-c:a"),
                                       QStringLiteral("libmp3lame"), QStringLiteral("-c:v"),
                                       QStringLiteral("png"), QStringLiteral("-disposition:v"),
                                       QStringLiteral("attached_pic"), QStringLiteral("-t"),
                                       QStringLiteral("2")});
}

// A WAV file with no samples: libavformat knows no duration for it.
inline QString emptyWav()
{
    return makeMedia(QStringLiteral("empty.wav"),
                     lavfi(QStringLiteral("anullsrc=r=44100")) + QStringList{QStringLiteral("-t"), QStringLiteral("0")});
}

// A text file that only looks like media by its name.
inline QString notMedia()
{
    const QString path = mediaFolder() + QStringLiteral("/notes.mp4");
    QFile file(path);
    if (!file.exists() && (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(4096, 'x')) < 0))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// ffmpeg and ffprobe copied into the tools folder.
inline void installMediaTools(const FileManagerHelper &helper)
{
    helper.createDirectories();
    const QPair<QString, QString> copies[] = {{systemFfmpeg(), helper.ffmpegPath},
                                              {systemFfprobe(), helper.ffprobePath}};
    for (const auto &[from, to] : copies) {
        if (QFile::exists(to))
            continue;
        if (from.isEmpty() || !QFile::copy(from, to))
            qFatal("cannot install %s", qPrintable(to));
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// The container's duration in seconds as ffprobe reads it, or -1.
inline double probedDuration(const QString &path)
{
    QProcess ffprobe;
    ffprobe.start(systemFfprobe(),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                   QStringLiteral("format=duration"), QStringLiteral("-of"),
                   QStringLiteral("default=noprint_wrappers=1:nokey=1"), path});
    if (!ffprobe.waitForFinished(30000) || ffprobe.exitCode() != 0)
        return -1;
    bool ok = false;
    const double value = QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? value : -1;
}

// The container's format name(s) as ffprobe reads them ("mov,mp4,m4a,...").
inline QString probedFormat(const QString &path)
{
    QProcess ffprobe;
    ffprobe.start(systemFfprobe(),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                   QStringLiteral("format=format_name"), QStringLiteral("-of"),
                   QStringLiteral("default=noprint_wrappers=1:nokey=1"), path});
    if (!ffprobe.waitForFinished(30000))
        return {};
    return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed();
}

inline QByteArray fileDigest(const QString &path)
{
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
}

inline QString debugLogText()
{
    DebugLogger::shared().waitUntilWritten();
    return QString::fromUtf8(readFile(DebugLogger::shared().logFilePath()));
}

// The error a task ended with, if any (waitFor never returns for a throw).
inline QCoro::Task<std::optional<Error>> captureError(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const Error &error) {
        co_return error;
    }
    co_return std::nullopt;
}

// The messages of a window log without their time stamps.
inline QStringList plainMessages(const QStringList &lines)
{
    QStringList plain;
    for (const QString &line : lines)
        plain << line.mid(11);
    return plain;
}

} // namespace vexlo::test::cutter
