#include "support/inhibit_services.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace vexlo::test {

namespace {
const QString portalName = QStringLiteral("org.freedesktop.portal.Desktop");
// Names the connection inside this process only; the destructor must pass the same name to drop
// it.
const QString portalConnection = QStringLiteral("portal-inhibit-service");
const QString logindName = QStringLiteral("org.freedesktop.login1");
const QString logindConnection = QStringLiteral("logind-inhibit-service");
} // namespace

// One inhibition of the portal, closed by its caller.
class PortalRequest : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    // Owned by the service, so requests that are never closed go away with it.
    PortalRequest(PortalInhibitService *service, QString path)
        : QObject(service), m_service(service), m_path(std::move(path))
    {
    }

public slots:
    void Close()
    {
        m_service->closed << m_path;
        m_service->m_connection.unregisterObject(m_path);
        // Deferred because the object is still running its own slot.
        deleteLater();
    }

private:
    PortalInhibitService *m_service;
    QString m_path;
};

PortalInhibitService::PortalInhibitService(const QString &busAddress)
    : m_connection(QDBusConnection::connectToBus(busAddress, portalConnection))
{
    // The object is exported before the name is claimed, so a caller that sees the name finds the
    // object in place.
    registered = m_connection.isConnected()
                 && m_connection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                                QDBusConnection::ExportAllSlots)
                 && m_connection.registerService(portalName);
}

PortalInhibitService::~PortalInhibitService()
{
    setPresent(false);
    QDBusConnection::disconnectFromBus(portalConnection);
}

void PortalInhibitService::setPresent(bool present)
{
    // Only the name comes and goes; the exported object and the records stay.
    if (present)
        m_connection.registerService(portalName);
    else
        m_connection.unregisterService(portalName);
}

QDBusObjectPath PortalInhibitService::Inhibit(const QString &, uint flags, const QVariantMap &options)
{
    asked.append({flags, options.value(QStringLiteral("reason")).toString()});
    // The request is already in the list, so the first path ends in 1. Paths stay distinct as long
    // as `asked` is not shortened.
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/test/%1").arg(asked.size());
    m_connection.registerObject(path, new PortalRequest(this, path), QDBusConnection::ExportAllSlots);
    return QDBusObjectPath(path);
}

LogindInhibitService::LogindInhibitService(const QString &busAddress)
    : m_connection(QDBusConnection::connectToBus(busAddress, logindConnection))
{
    registered = m_connection.isConnected()
                 && m_connection.registerObject(QStringLiteral("/org/freedesktop/login1"), this,
                                                QDBusConnection::ExportAllSlots)
                 && m_connection.registerService(logindName);
}

LogindInhibitService::~LogindInhibitService()
{
    m_connection.unregisterService(logindName);
    QDBusConnection::disconnectFromBus(logindConnection);
    for (const int fd : std::as_const(m_readEnds))
        ::close(fd);
}

int LogindInhibitService::open() const
{
    int count = 0;
    for (const int fd : m_readEnds) {
        // Nothing is written to the pipe, so poll returns 0 at once while a write end exists.
        // After the last one closes it reports POLLHUP, which needs no asking for, and the
        // inhibition is not counted.
        pollfd polled{fd, POLLIN, 0};
        // The read end hangs up once no write end is left.
        if (::poll(&polled, 1, 0) == 0 || !(polled.revents & POLLHUP))
            ++count;
    }
    return count;
}

QDBusUnixFileDescriptor LogindInhibitService::Inhibit(const QString &what, const QString &who,
                                                      const QString &why, const QString &mode)
{
    // Recorded first, so a failed pipe still shows as asked, while the caller gets an invalid
    // descriptor.
    asked.append({what, who, why, mode});
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    // Kept open until the destructor, since open() polls it.
    m_readEnds << ends[0];
    // The reply carries a copy of the write end; ours goes at once.
    QDBusUnixFileDescriptor handed(ends[1]);
    ::close(ends[1]);
    return handed;
}

} // namespace vexlo::test

#include "inhibit_services.moc"
