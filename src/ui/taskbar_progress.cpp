/*
 * Keeps a fraction for each running job and broadcasts their mean over the session bus as a
 * launcher entry update. Reporting and finishing a job both lead to publish, which drops updates
 * that leave the whole percent unchanged.
 */
#include "ui/taskbar_progress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QPointer>
#include <QVariantMap>

#include <cmath>

namespace vexlo {

TaskbarProgress &TaskbarProgress::shared()
{
    // The application owns the object; the QPointer turns null when it is destroyed, so a later
    // call makes a new one.
    static QPointer<TaskbarProgress> instance;
    if (!instance)
        instance = new TaskbarProgress(QCoreApplication::instance());
    return *instance;
}

TaskbarProgress::TaskbarProgress(QObject *parent) : QObject(parent) {}

QString TaskbarProgress::appUri()
{
    QString name = QGuiApplication::desktopFileName();
    if (name.isEmpty())
        name = QStringLiteral("app.vexlo.Vexlo");
    return QStringLiteral("application://") + name + QStringLiteral(".desktop");
}

void TaskbarProgress::setProgress(const QObject *job, double fraction)
{
    // Connected only on a job's first report, so that repeated reports do not pile up connections.
    if (!m_jobs.contains(job)) {
        connect(job, &QObject::destroyed, this, [this, job] { finish(job); });
    }
    m_jobs.insert(job, std::isfinite(fraction) ? qBound(0.0, fraction, 1.0) : 0.0);
    publish();
}

void TaskbarProgress::finish(const QObject *job)
{
    if (m_jobs.remove(job) == 0)
        return;
    disconnect(job, &QObject::destroyed, this, nullptr);
    publish();
}

void TaskbarProgress::publish()
{
    int percent = -1;
    if (!m_jobs.isEmpty()) {
        double sum = 0;
        for (const double fraction : std::as_const(m_jobs))
            sum += fraction;
        // Jobs at 0.5 and 0.25 average 0.375, sent as 37 percent. With no jobs percent stays -1,
        // which hides the bar; 0 still shows an empty one.
        percent = int(std::floor(sum / m_jobs.size() * 100));
    }
    if (percent == m_sentPercent)
        return;
    m_sentPercent = percent;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(objectPath),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    const QVariantMap properties{{QStringLiteral("progress"), percent < 0 ? 0.0 : percent / 100.0},
                                 {QStringLiteral("progress-visible"), percent >= 0}};
    signal << appUri() << properties;
    bus.send(signal);
}

} // namespace vexlo
