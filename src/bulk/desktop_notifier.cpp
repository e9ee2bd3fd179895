/*
 * Sends a notification as a single D-Bus call without waiting for a reply, and words the result
 * line of a finished run.
 */
#include "bulk/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace vexlo::desktop_notifier {

void notify(const QString &summary, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // D-Bus matches arguments by order and type, hence the explicit uint and int. The 0 asks for a
    // new notification instead of replacing one, and -1 leaves the display time to the
    // notification service.
    call << QStringLiteral("Vexlo") << uint(0) << QStringLiteral("vexlo") << summary << body
         << QStringList() << QVariantMap() << int(-1);
    // No reply is awaited: a missing service only produces an error reply
    // that nobody reads.
    call.setAutoStartService(false);
    bus.send(call);
}

QString runSummaryBody(int completed, int failed)
{
    return QStringLiteral("%1 completed, %2 failed.").arg(completed).arg(failed);
}

} // namespace vexlo::desktop_notifier
