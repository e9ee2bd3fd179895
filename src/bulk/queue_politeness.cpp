/*
 * Spaces out the entries of a queue run: the settings give a random wait for YouTube links, and
 * QueueWait sits it out in a coroutine. The timer, resumeNow(), stop() and the destructor all end
 * a wait through the same finished() signal, and m_stopped then decides what wait() returns. After
 * a stop, reset() must come before the next wait, or that wait returns false at once.
 */
#include "bulk/queue_politeness.h"

#include "platform/settings_keys.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

#include <QCoroSignal>

#include <algorithm>

namespace vexlo {

std::chrono::milliseconds QueuePoliteness::waitBefore(const QString &url) const
{
    if (!isYouTubeLink(url))
        return std::chrono::milliseconds(0);
    // The bounds may come swapped or negative: 10 and 5 give a range of 5 to 10 seconds, and two
    // negative values give no wait.
    const double low = std::max(0.0, std::min(minWaitSeconds, maxWaitSeconds));
    const double high = std::max(low, std::max(minWaitSeconds, maxWaitSeconds));
    const double seconds = low + QRandomGenerator::global()->generateDouble() * (high - low);
    return std::chrono::milliseconds(qint64(seconds * 1000));
}

QueuePoliteness QueuePoliteness::fromSettings()
{
    const auto atLeastZero = [](const SettingKey<double> &key) {
        return std::max(0.0, settings::get(key));
    };
    QueuePoliteness politeness;
    politeness.minWaitSeconds = atLeastZero(setting_keys::queueWaitMinSeconds);
    politeness.maxWaitSeconds = atLeastZero(setting_keys::queueWaitMaxSeconds);
    politeness.sleepRequestsSeconds = atLeastZero(setting_keys::queueSleepRequestsSeconds);
    // The setting is in minutes and the field in seconds, so 60 becomes 3600.
    politeness.pauseSeconds = atLeastZero(setting_keys::queueRateLimitPauseMinutes) * 60;
    return politeness;
}

bool isYouTubeLink(const QString &url)
{
    QString text = url.trimmed();
    // Without a scheme QUrl reads "youtube.com/watch" as a path and reports no host, so one is put
    // in front.
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("https://"));
    const QString host = QUrl(text).host().toLower();
    const auto under = [&host](const char *domain) {
        const QLatin1String d(domain);
        // The added dot lets "m.youtube.com" through but keeps "notyoutube.com" out.
        return host == d || host.endsWith(QLatin1Char('.') + d);
    };
    return under("youtube.com") || under("youtu.be") || under("youtube-nocookie.com");
}

QString pausedMessage(const QDateTime &until, bool youtube)
{
    const QString time = until.toLocalTime().toString(QStringLiteral("HH:mm"));
    return youtube ? QCoreApplication::translate("vexlo::QueuePoliteness",
                                                 "Paused until %1 because YouTube is limiting requests")
                         .arg(time)
                   : QCoreApplication::translate("vexlo::QueuePoliteness",
                                                 "Paused until %1 because the site is limiting requests")
                         .arg(time);
}

QCoro::Task<bool> QueueWait::wait(std::chrono::milliseconds length)
{
    if (m_stopped)
        co_return false;
    if (length.count() <= 0)
        co_return true;
    // This object can go while the coroutine is suspended, so the pointer is checked before a
    // member is touched again.
    QPointer<QueueWait> self(this);
    // The timer lives in the coroutine's frame and goes with it, so a wait cut short leaves no
    // late timeout to end the next one.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::CoarseTimer);
    connect(&timer, &QTimer::timeout, this, &QueueWait::finished);
    timer.start(length);
    m_waiting = true;
    co_await qCoro(this, &QueueWait::finished);
    if (!self)
        co_return false;
    m_waiting = false;
    co_return !m_stopped;
}

QueueWait::~QueueWait()
{
    // Set before the signal, so that the wait resuming on it sees the stop and returns false.
    m_stopped = true;
    if (m_waiting)
        emit finished();
}

void QueueWait::resumeNow()
{
    // Leaves m_stopped alone, so the wait returns true; with no wait under way nothing happens.
    if (m_waiting)
        emit finished();
}

void QueueWait::stop()
{
    m_stopped = true;
    if (m_waiting)
        emit finished();
}

} // namespace vexlo
