#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPair>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

namespace vexlo::test {

// A session bus of the test's own (Debian's dbus-daemon on a socket in a
// temporary folder), made the process's session bus through
// DBUS_SESSION_BUS_ADDRESS. Must start before anything touches the bus.
class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    QString address() const { return m_address; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

// The freedesktop notification service, answering on a bus connection of
// its own and recording what it was asked to show.
class NotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationService(const QString &busAddress);
    ~NotificationService() override;

    bool isRegistered() const { return m_registered; }
    QList<QPair<QString, QString>> received; // summary, body

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expireTimeout);
    QStringList GetCapabilities();

private:
    QDBusConnection m_connection;
    bool m_registered = false;
};

} // namespace vexlo::test
