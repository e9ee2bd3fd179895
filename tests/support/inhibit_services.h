#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace vexlo::test {

// The desktop portal's Inhibit, answering on a bus connection of its own.
// Each inhibition is a request object that the caller closes to release it.
class PortalInhibitService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    explicit PortalInhibitService(const QString &busAddress);
    ~PortalInhibitService() override;

    bool registered = false;
    struct Asked
    {
        uint flags = 0;
        QString reason;
    };
    QList<Asked> asked;
    QStringList closed; // request handles, in the order they were closed
    // Inhibitions asked for and not closed.
    int open() const { return int(asked.size() - closed.size()); }
    // Whether the portal's name is on the bus (false: no portal).
    void setPresent(bool present);

public slots:
    QDBusObjectPath Inhibit(const QString &window, uint flags, const QVariantMap &options);

private:
    friend class PortalRequest;
    QDBusConnection m_connection;
};

// logind's Manager.Inhibit on a bus of its own (the test's system bus): each
// inhibition is the write end of a pipe; it is released when every copy of
// that end is closed.
class LogindInhibitService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit LogindInhibitService(const QString &busAddress);
    ~LogindInhibitService() override;

    bool registered = false;
    struct Asked
    {
        QString what, who, why, mode;
    };
    QList<Asked> asked;
    // Inhibitions whose descriptor is still open somewhere.
    int open() const;

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why,
                                    const QString &mode);

private:
    QDBusConnection m_connection;
    QList<int> m_readEnds;
};

} // namespace vexlo::test
