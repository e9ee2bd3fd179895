/*
 * Reads the length and stream codecs of a media file through libavformat, directly or on a worker
 * thread behind a coroutine. The path is first opened as a regular file, then libavformat opens it
 * under a time limit, and the context it fills is boiled down to a MediaInfo. A failure before the
 * streams are listed returns the still empty MediaInfo instead of an error. Small owner types
 * release the context and the descriptor when the read returns.
 */
#include "cutter/media_info.h"

#include "cutter/av_format_library.h"
#include "platform/user_file.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <cmath>
#include <unistd.h>
#include <memory>

namespace vexlo {

namespace {

// Deleter for an opened context. It carries the library pointer because the close function is
// reached through that object.
struct InputCloser
{
    const AvFormatLibrary *library;
    void operator()(AVFormatContext *context) const
    {
        // The call takes the pointer's address and clears it, which here touches just this
        // parameter's copy.
        if (context)
            library->closeInput(&context);
    }
};

// Ends libavformat's blocking reads once the time limit has passed.
int pastDeadline(void *opaque)
{
    const auto *deadline = static_cast<const std::chrono::steady_clock::time_point *>(opaque);
    // A nonzero result makes libavformat abandon the operation it is blocked in.
    return std::chrono::steady_clock::now() >= *deadline ? 1 : 0;
}

// Owns one descriptor; a negative value means the open failed and there is nothing to close. A
// copy would close the same number twice.
struct DescriptorCloser
{
    int fd;
    ~DescriptorCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QString codecName(AVCodecID id)
{
    switch (id) {
    case AV_CODEC_ID_H264: return QStringLiteral("h264");
    case AV_CODEC_ID_HEVC: return QStringLiteral("hevc");
    case AV_CODEC_ID_MPEG4: return QStringLiteral("mpeg4");
    case AV_CODEC_ID_AV1: return QStringLiteral("av1");
    case AV_CODEC_ID_VP8: return QStringLiteral("vp8");
    case AV_CODEC_ID_VP9: return QStringLiteral("vp9");
    case AV_CODEC_ID_PRORES: return QStringLiteral("prores");
    case AV_CODEC_ID_MJPEG: return QStringLiteral("mjpeg");
    case AV_CODEC_ID_AAC: return QStringLiteral("aac");
    case AV_CODEC_ID_MP3: return QStringLiteral("mp3");
    case AV_CODEC_ID_AC3: return QStringLiteral("ac3");
    case AV_CODEC_ID_EAC3: return QStringLiteral("eac3");
    case AV_CODEC_ID_ALAC: return QStringLiteral("alac");
    case AV_CODEC_ID_OPUS: return QStringLiteral("opus");
    case AV_CODEC_ID_VORBIS: return QStringLiteral("vorbis");
    case AV_CODEC_ID_FLAC: return QStringLiteral("flac");
    // These sample layouts share one name; a PCM layout not listed here, such as 8-bit, comes out
    // as "other".
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_S24LE:
    case AV_CODEC_ID_PCM_S24BE:
    case AV_CODEC_ID_PCM_F32LE:
    case AV_CODEC_ID_PCM_S32LE: return QStringLiteral("pcm");
    default: return QStringLiteral("other");
    }
}

} // namespace

MediaInfo readMediaInfo(const QString &path)
{
    MediaInfo info;
    // Only regular files, checked on the opened descriptor: a pipe or device
    // would keep the reader waiting.
    user_file::Failure failure;
    int err;
    const DescriptorCloser opened{user_file::openRegular(path, &failure, &err)};
    if (opened.fd < 0)
        return info;
    const AvFormatLibrary *av = AvFormatLibrary::get();
    if (!av)
        return info;

    // libavformat opens the very file checked above, through its descriptor,
    // so a name swapped meanwhile for a FIFO changes nothing; "file:" keeps
    // the name a file name.
#if defined(Q_OS_LINUX)
    const QByteArray url = QByteArrayLiteral("file:/proc/self/fd/") + QByteArray::number(opened.fd);
#else
    const QByteArray url = QByteArrayLiteral("file:") + QFile::encodeName(path);
#endif
    // One deadline covers both the opening and the stream probing. It is declared before the
    // context's owner, so it still exists when the context is closed.
    std::chrono::steady_clock::time_point deadline =
        std::chrono::steady_clock::now() + user_file::defaultTimeLimit;
    // The context is allocated by hand so that the interrupt callback is in place before the first
    // read.
    AVFormatContext *context0 = av->allocContext();
    if (!context0)
        return info;
    context0->interrupt_callback.callback = pastDeadline;
    context0->interrupt_callback.opaque = &deadline;
    // On failure avformat_open_input frees the context itself, so the owner below takes over after
    // success and nothing is freed twice.
    if (av->openInput(&context0, url.constData(), nullptr, nullptr) < 0)
        return info;
    std::unique_ptr<AVFormatContext, InputCloser> context(context0, InputCloser{av});
    // Formats without a header length (raw AAC, some MP3s) get it estimated here.
    av->findStreamInfo(context.get(), nullptr);

    // Durations count in units of 1/AV_TIME_BASE second: 90500000 becomes 90.5. An unknown or zero
    // length leaves durationSeconds empty.
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
        const double seconds = double(context->duration) / AV_TIME_BASE;
        if (std::isfinite(seconds) && seconds > 0)
            info.durationSeconds = seconds;
    }
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        // Subtitle and data streams match neither branch. Codecs are listed per stream, so two AAC
        // tracks give "aac" twice.
        if (type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            info.hasVideo = true;
            info.videoCodecs << codecName(stream->codecpar->codec_id);
        } else if (type == AVMEDIA_TYPE_AUDIO) {
            info.hasAudio = true;
            info.audioCodecs << codecName(stream->codecpar->codec_id);
        }
    }
    return info;
}

QCoro::Task<MediaInfo> loadMediaInfoInBackground(QString path)
{
    // The path is a by-value parameter, so it lives in the coroutine's frame and does not depend
    // on the caller's string.
    QFuture<MediaInfo> reading = QtConcurrent::run(readMediaInfo, path);
    co_return co_await reading;
}

} // namespace vexlo
