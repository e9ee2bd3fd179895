#pragma once

#include <QHash>
#include <QObject>

namespace vexlo {

// The progress shown on the application's taskbar or dock entry while jobs
// run, through the launcher entry signal (com.canonical.Unity.LauncherEntry)
// that KDE Plasma, Ubuntu's dock and others read. One bar for the whole
// application: the mean of the running jobs; hidden once none runs. A job
// is any object (a window); one that goes away counts as finished. Signals
// are sent only when the whole percent changes. Main thread only.
class TaskbarProgress : public QObject
{
    Q_OBJECT
public:
    static TaskbarProgress &shared();

    // `fraction` from 0 to 1.
    void setProgress(const QObject *job, double fraction);
    void finish(const QObject *job);

    // "application://<desktop file>".
    static QString appUri();
    static constexpr const char *objectPath = "/app/vexlo/Vexlo/LauncherEntry";

private:
    explicit TaskbarProgress(QObject *parent);
    void publish();

    QHash<const QObject *, double> m_jobs;
    int m_sentPercent = -1; // -1: hidden
};

} // namespace vexlo
