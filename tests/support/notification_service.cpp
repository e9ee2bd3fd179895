#include "support/notification_service.h"

#include <QDBusConnectionInterface>

namespace vexlo::test {

PrivateSessionBus::PrivateSessionBus(const char *addressVariable)
{
    const QString socket = m_folder.path() + QStringLiteral("/bus");
    // With --nofork the daemon stays the direct child of this QProcess, so the kill in the
    // destructor reaches it.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--address=unix:path=") + socket, QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000))
        return;
    // The printed address line also tells that the daemon is listening. The loop gives up after 10
    // seconds without output or when the daemon exits; with nothing printed, the address stays
    // empty.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    qputenv(addressVariable, m_address.toUtf8());
}

PrivateSessionBus::~PrivateSessionBus()
{
    // Members are destroyed after this body, so the daemon is gone before its socket folder is
    // removed.
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
}

NotificationService::NotificationService(const QString &busAddress)
    : m_connection(QDBusConnection::connectToBus(busAddress, QStringLiteral("notification-service")))
{
    // The object is registered before the name, so a client that sees the name already finds the
    // object.
    m_registered = m_connection.isConnected()
                   && m_connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                                  QDBusConnection::ExportAllSlots)
                   && m_connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

NotificationService::~NotificationService()
{
    m_connection.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    m_connection.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("notification-service"));
}

// The list size after the append is the id: the first call returns 1, and notification n sits at
// index n - 1 in both lists. The replaced id is ignored, so a replacement is recorded as a new
// entry.
uint NotificationService::Notify(const QString &, uint, const QString &, const QString &summary,
                                 const QString &body, const QStringList &actionList,
                                 const QVariantMap &, int)
{
    received.append({summary, body});
    actions.append(actionList);
    return uint(received.size());
}

void NotificationService::invoke(uint number, const QString &action)
{
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("ActionInvoked"));
    signal << number << action;
    m_connection.send(signal);
}

FileManagerService::FileManagerService(const QString &busAddress)
    : m_connection(QDBusConnection::connectToBus(busAddress, QStringLiteral("file-manager")))
{
    registered = m_connection.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                                             QDBusConnection::ExportAllSlots)
                 && m_connection.registerService(QStringLiteral("org.freedesktop.FileManager1"));
}

FileManagerService::~FileManagerService()
{
    m_connection.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
}

// URIs of several calls end up in one flat list, without call boundaries.
void FileManagerService::ShowItems(const QStringList &uris, const QString &)
{
    shown << uris;
}

LauncherEntryWatcher::LauncherEntryWatcher(const QString &busAddress)
    : m_connection(QDBusConnection::connectToBus(busAddress, QStringLiteral("launcher-watcher")))
{
    // Empty service and path match the signal from any sender and object. The slot signature must
    // match the signal's arguments, a string and a map.
    m_listening = m_connection.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                       QStringLiteral("Update"), this,
                                       SLOT(update(QString, QVariantMap)));
}

LauncherEntryWatcher::~LauncherEntryWatcher()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("launcher-watcher"));
}

// A property left out reads as 0 or false, so an update with only "progress-visible" true is
// recorded with progress 0.
void LauncherEntryWatcher::update(const QString &appUri, const QVariantMap &properties)
{
    updates.append({appUri, properties.value(QStringLiteral("progress")).toDouble(),
                    properties.value(QStringLiteral("progress-visible")).toBool()});
}

QStringList NotificationService::GetCapabilities()
{
    return {QStringLiteral("body")};
}

} // namespace vexlo::test
