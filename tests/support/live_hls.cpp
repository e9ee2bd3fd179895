/*
 * Encodes every segment of a simulated live stream up front, then reveals them one at a time by
 * rewriting a playlist that the MediaServer serves from the same folder. The constructor makes the
 * segments, writes the first playlist and only then starts the publisher thread, which adds a
 * segment per interval until the stock runs out, end() is called or the destructor stops it. Once
 * that thread runs, playlists are written under m_mutex, so end() and the publisher take turns.
 */
#include "support/live_hls.h"

#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QUuid>

namespace vexlo::test {

namespace {

constexpr int segmentSeconds = 2;
// What a live playlist keeps: the latest few segments.
constexpr int window = 5;

// Segments `first` to `first + count - 1` of one continuous clock, named
// seg<N>.ts; their timestamps go on from the earlier ones.
void makeSegments(const QString &folder, int first, int count, const QString &size)
{
    const int seconds = count * segmentSeconds;
    // With first 10 and count 30 this encodes 60 seconds stamped from second 20 on, as seg10.ts to
    // seg39.ts. A keyframe every 50 frames at 25 per second falls every two seconds, where the
    // segments are cut, so -g has to change together with segmentSeconds.
    const QStringList arguments{
        QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc=size=%1:rate=25").arg(size),
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("sine=frequency=440:sample_rate=44100"),
        QStringLiteral("-t"), QString::number(seconds),
        QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("1:a"),
        QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
        QStringLiteral("ultrafast"), QStringLiteral("-g"), QStringLiteral("50"),
        QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
        QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("64k"),
        QStringLiteral("-output_ts_offset"), QString::number(first * segmentSeconds),
        QStringLiteral("-f"), QStringLiteral("hls"), QStringLiteral("-hls_time"),
        QString::number(segmentSeconds), QStringLiteral("-hls_list_size"), QStringLiteral("0"),
        QStringLiteral("-start_number"), QString::number(first),
        QStringLiteral("-hls_segment_filename"), QStringLiteral("seg%d.ts"),
        QStringLiteral("made-%1.m3u8").arg(first)};
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(folder);
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(systemFfmpeg(), arguments);
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit
        || ffmpeg.exitCode() != 0)
        qFatal("ffmpeg failed: %s", ffmpeg.readAll().constData());
}

} // namespace

LiveHlsStream::LiveHlsStream(MediaServer &server, const QString &prefix, Options options)
    : m_folder(Sandbox::current().makeFolder(QStringLiteral("live-")
                                             + QUuid::createUuid().toString(QUuid::Id128))),
      m_options(options)
{
    // A change point outside 1 to segments - 1 gives one batch of a single size. With 40 segments
    // and a change at 10, segments 0 to 9 are 320x180 and 10 to 39 have laterSize.
    const int change = options.sizeChangeAt > 0 && options.sizeChangeAt < options.segments
        ? options.sizeChangeAt
        : options.segments;
    makeSegments(m_folder, 0, change, QStringLiteral("320x180"));
    if (change < options.segments)
        makeSegments(m_folder, change, options.segments - change, options.laterSize);
    server.serveFolder(prefix, m_folder);
    m_url = server.url(prefix + QStringLiteral("/live.m3u8"));
    // A stream already under way: a few segments are there at once.
    m_published = std::min(3, options.segments);
    // No lock is needed yet, since the publisher thread starts only afterwards.
    publish(false);
    m_thread = std::thread([this] { run(); });
}

LiveHlsStream::~LiveHlsStream()
{
    {
        // Set under the lock so that the publisher cannot check m_quit, miss the notification and
        // then sleep out a whole interval.
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void LiveHlsStream::end()
{
    // The publisher writes under the same lock.
    const std::lock_guard lock(m_mutex);
    m_ended = true;
    publish(true);
}

void LiveHlsStream::setStalled(bool stalled)
{
    m_stalled = stalled;
}

void LiveHlsStream::publish(bool ended)
{
    const int shown = m_published.load();
    // With 8 segments shown, first is 3: the list holds seg3.ts to seg7.ts, and the media sequence
    // number 3 tells players which segment the list starts with.
    const int first = std::max(0, shown - window);
    QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:"
        + QByteArray::number(segmentSeconds) + "\n#EXT-X-MEDIA-SEQUENCE:"
        + QByteArray::number(first) + '\n';
    for (int i = first; i < shown; ++i) {
        if (m_options.sizeChangeAt == i)
            text += "#EXT-X-DISCONTINUITY\n";
        text += "#EXTINF:" + QByteArray::number(segmentSeconds) + ".000,\nseg"
            + QByteArray::number(i) + ".ts\n";
    }
    if (ended)
        text += "#EXT-X-ENDLIST\n";
    // Renamed into place: a reader never sees half a playlist.
    QSaveFile file(m_folder + QStringLiteral("/live.m3u8"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        qFatal("could not write the live playlist");
}

void LiveHlsStream::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        // The wait releases the lock, which lets end() and the destructor in; only m_quit cuts it
        // short, so a stall or an end is noticed at the next tick.
        m_wake.wait_for(lock, m_options.interval, [this] { return m_quit; });
        if (m_quit || m_ended || m_stalled)
            continue;
        if (m_published.load() >= m_options.segments) {
            // Out of segments: the stream ends as a live one does.
            m_ended = true;
            publish(true);
            continue;
        }
        ++m_published;
        publish(false);
    }
}

} // namespace vexlo::test
