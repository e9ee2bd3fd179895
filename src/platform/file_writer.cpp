/*
 * Replaces a file by writing the new content to a temporary one in the same folder and renaming
 * that over it, so a reader of the path finds the old bytes or the new ones, not a mixture. The
 * first step that fails leaves its errno in one variable, which makes the later steps pass over
 * themselves and the temporary file go. Throughout, 0 stands for success.
 */
#include "platform/file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexlo::file_writer {

QString Written::reason() const
{
    return ok() ? QString() : QString::fromLocal8Bit(std::strerror(errnoValue));
}

int writeAll(int fd, const QByteArray &bytes)
{
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        // A write may take only part: if 4096 of 10000 bytes go, the next call starts at 4096 and
        // asks for 5904.
        const ssize_t n = ::write(fd, bytes.constData() + offset, size_t(bytes.size() - offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write that takes nothing would loop for ever.
        if (n == 0)
            return ENOSPC;
        offset += n;
    }
    return 0;
}

namespace {

// The file a link names is the one replaced, as QSaveFile does.
QString resolved(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.symLinkTarget();
    return target.isEmpty() ? path : target;
}

int syncAndCheck(int fd, qsizetype expected)
{
#ifdef Q_OS_MACOS
    if (::fsync(fd) != 0)
        return errno;
#else
    if (::fdatasync(fd) != 0)
        return errno;
#endif
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    // Something swallowed bytes without saying so.
    return st.st_size == expected ? 0 : EIO;
}

} // namespace

Written replace(const QString &path, const QByteArray &bytes, int mode)
{
    const QString target = resolved(path);
    const QByteArray native = QFile::encodeName(target);
    QByteArray name = native + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return {errno};
    struct stat old {};
    // The rename brings the temporary file's mode along, so the old file's permission bits are
    // copied to it first.
    const mode_t wanted = ::stat(native.constData(), &old) == 0 ? (old.st_mode & 07777) : mode_t(mode);
    int err = ::fchmod(fd, wanted) != 0 ? errno : 0;
    if (!err)
        err = writeAll(fd, bytes);
    if (!err)
        err = syncAndCheck(fd, bytes.size());
    // Closing happens after a failure too, but its error does not displace an earlier one.
    if (::close(fd) != 0 && !err)
        err = errno;
    if (!err && ::rename(name.constData(), native.constData()) != 0)
        err = errno;
    if (err)
        ::unlink(name.constData());
    return {err};
}

} // namespace vexlo::file_writer
