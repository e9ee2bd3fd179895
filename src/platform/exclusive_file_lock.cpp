/*
 * Takes an flock() lock on a file without waiting for it and holds it until the object goes, when
 * closing the descriptor releases it.
 */
#include "platform/exclusive_file_lock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vexlo {

ExclusiveFileLock::ExclusiveFileLock(QString path) : m_path(std::move(path)) {}

ExclusiveFileLock::~ExclusiveFileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

ExclusiveFileLock::Result ExclusiveFileLock::tryTake()
{
    if (m_fd < 0) {
        // Opened once and reused by later tries. O_CLOEXEC keeps the descriptor out of started
        // programs, which would otherwise hold the lock past the close.
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return Result::failed;
        }
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return Result::taken;
    // An interrupted try counts as busy, so the caller may simply ask again.
    if (errno == EWOULDBLOCK || errno == EINTR)
        return Result::busy;
    m_error = QString::fromLocal8Bit(std::strerror(errno));
    return Result::failed;
}

} // namespace vexlo
