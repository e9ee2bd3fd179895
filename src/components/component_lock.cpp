/*
 * Opens a lock file beside the component and polls flock on it from a coroutine. The open
 * descriptor is the whole lock: closing it gives the lock up, and a move hands it on, leaving -1
 * behind.
 */
#include "components/component_lock.h"

#include "platform/error.h"

#include <QCoroTimer>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vexlo {

ComponentLock::~ComponentLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

ComponentLock::ComponentLock(ComponentLock &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

ComponentLock &ComponentLock::operator=(ComponentLock &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

QCoro::Task<ComponentLock> ComponentLock::acquire(QString path, int limitSeconds)
{
    using namespace std::chrono;
    const QByteArray name = QFile::encodeName(path + QStringLiteral(".lock"));
    // Owns the descriptor from the moment it opens, so a throw below closes it.
    ComponentLock lock;
    lock.m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock.m_fd < 0)
        throw Error::storageWrite(errno);
    const auto deadline = steady_clock::now() + seconds(limitSeconds);
    while (::flock(lock.m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            throw Error::posix(errno);
        // Checked only after a failed try, so a limit of 0 still makes one attempt.
        if (steady_clock::now() >= deadline)
            throw Error::urlLoading(UrlError::timedOut);
        co_await QCoro::sleepFor(milliseconds(50));
    }
    co_return lock;
}

} // namespace vexlo
