#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vexlo::test {

class MediaServer;

// A live HLS stream on loopback: two-second segments made by ffmpeg at test
// time, and a playlist without EXT-X-ENDLIST that shows the latest few and
// gains one segment every `interval`, as a live source does. yt-dlp's
// generic extractor reports such a playlist live.
class LiveHlsStream
{
public:
    struct Options
    {
        int segments = 40;
        std::chrono::milliseconds interval{2000};
        // Segments from this one on are made at `laterSize` (a resolution
        // change mid-way); -1: none.
        int sizeChangeAt = -1;
        QString laterSize = QStringLiteral("640x360");
    };

    LiveHlsStream(MediaServer &server, const QString &prefix, Options options);
    explicit LiveHlsStream(MediaServer &server, const QString &prefix = QStringLiteral("/live"))
        : LiveHlsStream(server, prefix, Options{})
    {
    }
    ~LiveHlsStream();
    LiveHlsStream(const LiveHlsStream &) = delete;
    LiveHlsStream &operator=(const LiveHlsStream &) = delete;

    // The playlist's address.
    QString url() const { return m_url; }
    // The next playlist carries EXT-X-ENDLIST: the stream has ended.
    void end();
    // While stalled, no segment is added.
    void setStalled(bool stalled);
    // How many segments the playlist has shown so far.
    int published() const { return m_published.load(); }

private:
    void publish(bool ended);
    void run();

    QString m_folder;
    QString m_url;
    Options m_options;
    std::atomic<int> m_published{0};
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_stalled{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace vexlo::test
