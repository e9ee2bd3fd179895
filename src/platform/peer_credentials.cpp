#include "platform/peer_credentials.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#if defined(Q_OS_MACOS)
#include <sys/un.h>
#endif

namespace vexlo {

bool isPeerSameUser(qintptr descriptor)
{
    if (descriptor < 0)
        return false;
#if defined(SO_PEERCRED)
    struct ucred credentials = {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || size != sizeof credentials)
        return false;
    return credentials.uid == ::geteuid();
#elif defined(Q_OS_MACOS) || defined(Q_OS_FREEBSD)
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(int(descriptor), &uid, &gid) != 0)
        return false;
    return uid == ::geteuid();
#else
    return false;
#endif
}

qint64 peerProcessId(qintptr descriptor)
{
    if (descriptor < 0)
        return 0;
#if defined(SO_PEERCRED)
    struct ucred credentials = {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || size != sizeof credentials)
        return 0;
    return credentials.pid;
#elif defined(Q_OS_MACOS)
    pid_t pid = 0;
    socklen_t size = sizeof pid;
    if (::getsockopt(int(descriptor), SOL_LOCAL, LOCAL_PEERPID, &pid, &size) != 0)
        return 0;
    return pid;
#else
    return 0;
#endif
}

bool hasPeerClosed(qintptr descriptor)
{
    char byte = 0;
    return descriptor >= 0 && ::recv(int(descriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

} // namespace vexlo
