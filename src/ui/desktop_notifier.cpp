/*
 * Sends desktop notifications over the session bus and opens a folder when one is clicked. notify
 * subscribes to the service's signals before it sends, then files the path under the id in the
 * reply; actionInvoked looks it up and notificationClosed drops it. Without a session bus nothing
 * is sent.
 */
#include "ui/desktop_notifier.h"

#include "ui/show_in_folder.h"

#include <QGuiApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

namespace vexlo {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// "default" is the click on the notification itself.
const QString defaultAction = QStringLiteral("default");
const QString showAction = QStringLiteral("show-in-folder");

} // namespace

// The instance belongs to the application object, which must exist by now. The QPointer clears
// itself when that object deletes the notifier, so no dangling pointer is handed out.
DesktopNotifier &DesktopNotifier::shared()
{
    static QPointer<DesktopNotifier> instance;
    if (!instance)
        instance = new DesktopNotifier(QCoreApplication::instance());
    return *instance;
}

DesktopNotifier::DesktopNotifier(QObject *parent) : QObject(parent) {}

void DesktopNotifier::listen()
{
    // The flag records whether the subscription succeeded, so a failed one is tried again at the
    // next notification with a path.
    if (m_listening)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Any sender: the service's unique name is not known in advance.
    m_listening = bus.connect(QString(), path, interface, QStringLiteral("ActionInvoked"), this,
                              SLOT(actionInvoked(uint, QString)));
    bus.connect(QString(), path, interface, QStringLiteral("NotificationClosed"), this,
                SLOT(notificationClosed(uint, uint)));
}

void DesktopNotifier::notify(const QString &summary, const QString &body, const QString &shownPath)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QStringList actions;
    if (!shownPath.isEmpty()) {
        listen();
        // The list alternates action keys and their labels.
        actions = {defaultAction, tr("Show in Folder"), showAction,
                   tr("Show in Folder")};
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName()}};
    // Order and types must match the service's signature, hence the explicit uint and int. Id 0
    // replaces no earlier notification, and -1 leaves the display time to the service.
    call << QStringLiteral("Vexlo") << uint(0) << QStringLiteral("vexlo") << summary << body
         << actions << hints << int(-1);
    call.setAutoStartService(false);
    if (shownPath.isEmpty()) {
        // Nothing to do on a click, so no answer is needed.
        bus.send(call);
        return;
    }
    // The id is known only from the reply, so each call's watcher carries its own path until then.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, shownPath](QDBusPendingCallWatcher *done) {
                const QDBusPendingReply<uint> reply = *done;
                if (!reply.isError())
                    m_shownPaths.insert(reply.value(), shownPath);
                done->deleteLater();
            });
}

void DesktopNotifier::notifyInBackground(const QWidget *window, const QString &summary,
                                         const QString &body, const QString &shownPath)
{
    // A null window counts as being in the background.
    if (window && window->window()->isActiveWindow())
        return;
    notify(summary, body, shownPath);
}

void DesktopNotifier::actionInvoked(uint id, const QString &action)
{
    if (action != defaultAction && action != showAction)
        return;
    // The signals also report other programs' notifications; an unknown id yields an empty path
    // and is ignored.
    const QString shown = m_shownPaths.value(id);
    if (!shown.isEmpty())
        showInFolder(shown);
}

void DesktopNotifier::notificationClosed(uint id, uint)
{
    m_shownPaths.remove(id);
}

QString DesktopNotifier::runSummaryBody(int completed, int failed)
{
    return tr("%1 completed, %2 failed.").arg(completed).arg(failed);
}

} // namespace vexlo
