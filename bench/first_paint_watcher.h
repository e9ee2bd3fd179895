#pragma once

// Watches every object of the application for the first paint, prints the
// clock then ("firstPaintMonotonicNs=") and the resident memory once the
// application has been idle a moment ("idleResidentKiB="), and quits. The
// start-up bench's child processes install it.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace vexlo::bench {

inline qint64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

inline qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

class FirstPaintWatcher : public QObject
{
public:
    static constexpr int idleMilliseconds = 1000;
    using QObject::QObject;

    // Installs one on the application, as soon as it exists.
    static void installOnApplication() { qApp->installEventFilter(new FirstPaintWatcher(qApp)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            std::printf("firstPaintMonotonicNs=%lld\n", static_cast<long long>(monotonicNanoseconds()));
            std::fflush(stdout);
            QTimer::singleShot(idleMilliseconds, qApp, [] {
                std::printf("idleResidentKiB=%lld\n", static_cast<long long>(residentKiB()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_painted = false;
};

} // namespace vexlo::bench
