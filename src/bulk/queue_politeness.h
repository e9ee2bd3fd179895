#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <chrono>

namespace vexlo {

// How gently a queue run treats a site that limits requests: a random wait
// between YouTube entries, yt-dlp's own request sleeps, and a pause after a
// rate-limit answer.
struct QueuePoliteness
{
    double minWaitSeconds = 5;
    double maxWaitSeconds = 10;
    double sleepRequestsSeconds = 0.75; // yt-dlp's --sleep-requests for YouTube
    double pauseSeconds = 60 * 60;      // after a rate-limit answer

    // The wait before starting `url` after another entry of the same run:
    // a uniform pick between the bounds for YouTube, none for other sites.
    std::chrono::milliseconds waitBefore(const QString &url) const;

    // The values the settings file holds (the defaults above when absent);
    // negative ones count as 0.
    static QueuePoliteness fromSettings();
};

// Links of YouTube (youtube.com and its subdomains, youtu.be,
// youtube-nocookie.com); hosts are compared, never substrings.
bool isYouTubeLink(const QString &url);

// "Paused until HH:MM because YouTube is limiting requests" (the site's
// words for other sites), in local time.
QString pausedMessage(const QDateTime &until, bool youtube);

// One wait of a run that the user can cut short: Resume Now ends it early,
// Stop ends it and says so. Lives on the main thread.
class QueueWait : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // A wait under way ends as after stop(), so the run awaiting it ends too.
    ~QueueWait() override;

    // Waits `length`; true when the run goes on (time is up or Resume Now),
    // false after stop(). A stop before the wait makes it end at once.
    QCoro::Task<bool> wait(std::chrono::milliseconds length);

    void resumeNow();
    void stop();
    // A fresh run: forgets an earlier stop.
    void reset() { m_stopped = false; }

    bool isWaiting() const { return m_waiting; }

signals:
    void finished();

private:
    bool m_stopped = false;
    bool m_waiting = false;
};

} // namespace vexlo
