#include "cutter/media_info.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace vexlo {

namespace {

struct InputCloser
{
    void operator()(AVFormatContext *context) const
    {
        if (context)
            avformat_close_input(&context);
    }
};

} // namespace

MediaInfo readMediaInfo(const QString &path)
{
    MediaInfo info;
    // Only regular files: a pipe or device would keep the reader waiting.
    if (!QFileInfo(path).isFile())
        return info;
    av_log_set_level(AV_LOG_QUIET);

    // "file:" keeps a name such as "http:x" or "concat:a|b" a file name.
    const QByteArray url = QByteArrayLiteral("file:") + QFile::encodeName(path);
    AVFormatContext *opened = nullptr;
    if (avformat_open_input(&opened, url.constData(), nullptr, nullptr) < 0)
        return info;
    std::unique_ptr<AVFormatContext, InputCloser> context(opened);
    // Formats without a header length (raw AAC, some MP3s) get it estimated here.
    avformat_find_stream_info(context.get(), nullptr);

    if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
        const double seconds = double(context->duration) / AV_TIME_BASE;
        if (std::isfinite(seconds) && seconds > 0)
            info.durationSeconds = seconds;
    }
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *stream = context->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            info.hasVideo = true;
        else if (type == AVMEDIA_TYPE_AUDIO)
            info.hasAudio = true;
    }
    return info;
}

QCoro::Task<MediaInfo> loadMediaInfoInBackground(QString path)
{
    QFuture<MediaInfo> reading = QtConcurrent::run(readMediaInfo, path);
    co_return co_await reading;
}

} // namespace vexlo
