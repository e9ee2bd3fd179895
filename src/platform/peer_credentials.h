#pragma once

#include <QtGlobal>

namespace vexlo {

// True when the process at the other end of the connected local socket
// `descriptor` runs as this process's user. The socket file's mode is not
// enough on its own: a folder or file made too open lets anyone connect.
bool isPeerSameUser(qintptr descriptor);

// The process at the other end of the connected local socket `descriptor`
// (for a client, the one that listens), or 0 when the system does not say.
qint64 peerProcessId(qintptr descriptor);

// True when the other end of the connected local socket `descriptor` has
// closed it, once what it sent has been read.
bool hasPeerClosed(qintptr descriptor);

} // namespace vexlo
