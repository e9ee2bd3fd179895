/*
 * Measures one launch through an event filter on the window: its first paint event prints the
 * clock and starts a timer, whose end prints the resident memory and quits the application. The
 * timer needs a running event loop.
 */
#include "app/startup_report.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace vexlo {

namespace {

qint64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Reads the current size from procfs: a line "VmRSS:   5120 kB" gives 5120. The fallback,
// ru_maxrss, is the peak so far, so it can be higher.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class FirstPaintWatcher : public QObject
{
public:
    FirstPaintWatcher(QObject *parent, int idleMilliseconds)
        : QObject(parent), m_idleMilliseconds(idleMilliseconds)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            std::printf("firstPaintMonotonicNs=%lld\n", static_cast<long long>(monotonicNanoseconds()));
            std::fflush(stdout);
            // With qApp as the context, the second line and the quit do not depend on the window
            // still existing.
            QTimer::singleShot(m_idleMilliseconds, qApp, [] {
                std::printf("idleResidentKiB=%lld\n", static_cast<long long>(residentKiB()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int m_idleMilliseconds;
    bool m_painted = false;
};

} // namespace

void installStartupReport(QWidget *window)
{
    if (!qEnvironmentVariableIsSet("VEXLO_STARTUP_REPORT"))
        return;
    bool ok = false;
    int idle = qEnvironmentVariableIntValue("VEXLO_STARTUP_REPORT", &ok);
    // The variable's value is the wait in milliseconds: 250 waits 250, while an empty value, 0, -5
    // or text gives 1000.
    if (!ok || idle <= 0)
        idle = 1000;
    window->installEventFilter(new FirstPaintWatcher(window, idle));
}

} // namespace vexlo
