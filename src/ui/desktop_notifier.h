#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QWidget;

namespace vexlo {

// Desktop notifications through the freedesktop notification service on the
// session bus, for every window. Fire and forget: with no bus or no service
// nothing happens, and the caller never waits for an answer. A notification
// about a saved file offers "Show in Folder"; clicking it (or that action)
// shows the file in the desktop's file manager. Main thread only.
class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    static DesktopNotifier &shared();

    void notify(const QString &summary, const QString &body, const QString &shownPath = {});
    // The same, unless `window` is the active window: the user is looking.
    void notifyInBackground(const QWidget *window, const QString &summary, const QString &body,
                            const QString &shownPath = {});

    // "<n> completed, <m> failed." for a finished bulk run.
    static QString runSummaryBody(int completed, int failed);

private slots:
    void actionInvoked(uint id, const QString &action);
    void notificationClosed(uint id, uint reason);

private:
    explicit DesktopNotifier(QObject *parent);
    void listen();

    // The path each open notification shows, by the id the service gave it.
    QHash<uint, QString> m_shownPaths;
    bool m_listening = false;
};

} // namespace vexlo
