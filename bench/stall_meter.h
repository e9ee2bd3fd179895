#pragma once

// The longest time the main thread's event loop went without turning, while
// the meter runs: a precise 1 ms timer notes the largest gap between two of
// its firings.

#include <QElapsedTimer>
#include <QTimer>

namespace vexlo::bench {

class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = qMax(m_longest, m_clock.restart());
        });
    }

    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }

    // Milliseconds of the longest gap since start().
    qint64 stop()
    {
        m_timer.stop();
        return qMax(m_longest, m_clock.elapsed());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

} // namespace vexlo::bench
