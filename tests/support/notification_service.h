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
// DBUS_SESSION_BUS_ADDRESS (or the variable named, such as
// DBUS_SYSTEM_BUS_ADDRESS for a system bus of its own). Must start before
// anything touches the bus.
class PrivateSessionBus
{
public:
    explicit PrivateSessionBus(const char *addressVariable = "DBUS_SESSION_BUS_ADDRESS");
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
    QList<QStringList> actions;              // of each notification, in order

    // What the desktop does when the user clicks notification `number` (1
    // for the first) or one of its buttons.
    void invoke(uint number, const QString &action);

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expireTimeout);
    QStringList GetCapabilities();

private:
    QDBusConnection m_connection;
    bool m_registered = false;
};

// The freedesktop file manager interface, recording what it was asked to show.
class FileManagerService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    explicit FileManagerService(const QString &busAddress);
    ~FileManagerService() override;

    bool registered = false;
    QStringList shown;

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId);

private:
    QDBusConnection m_connection;
};

// Records the launcher entry updates (taskbar progress) sent on the bus.
class LauncherEntryWatcher : public QObject
{
    Q_OBJECT
public:
    explicit LauncherEntryWatcher(const QString &busAddress);
    ~LauncherEntryWatcher() override;

    bool isListening() const { return m_listening; }
    struct Update
    {
        QString appUri;
        double progress = 0;
        bool visible = false;
    };
    QList<Update> updates;

private slots:
    void update(const QString &appUri, const QVariantMap &properties);

private:
    QDBusConnection m_connection;
    bool m_listening = false;
};

} // namespace vexlo::test
