/*
 * Makes files that stay locked while in use, and clears away those whose holder is gone. Creation
 * and sweep can meet on the same file, so both take the lock first and then check that the path
 * still leads to the file they opened. The object owns the file and the descriptor, and its
 * destructor gives up both.
 */
#include "platform/locked_file.h"

#include "platform/file_writer.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vexlo {

namespace {

// The file at `path` is still the one open as `fd`.
bool stillNamed(int fd, const QByteArray &path)
{
    // Device and inode together identify a file; lstat keeps a symbolic link put at the path from
    // passing for its target.
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

LockedFile::LockedFile(LockedFile &&other) noexcept
    : path(std::exchange(other.path, QString())), fd(std::exchange(other.fd, -1)),
      errnoValue(other.errnoValue)
{
}

LockedFile &LockedFile::operator=(LockedFile &&other) noexcept
{
    // Swapping hands the old file to the other object, so it is removed and unlocked when that one
    // is destroyed.
    std::swap(path, other.path);
    std::swap(fd, other.fd);
    std::swap(errnoValue, other.errnoValue);
    return *this;
}

LockedFile::~LockedFile()
{
    if (!path.isEmpty())
        QFile::remove(path);
    if (fd >= 0)
        ::close(fd);
}

LockedFile LockedFile::create(const QString &folder, const QString &prefix, const QString &suffix,
                              int openFlags)
{
    LockedFile file;
    // The result is not looked at because a missing folder makes the open below fail with an
    // errno.
    QDir().mkpath(folder);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString target = folder + u'/' + prefix
            + QUuid::createUuid().toString(QUuid::WithoutBraces) + suffix;
        const QByteArray native = QFile::encodeName(target);
        const int fd = ::open(native.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | openFlags, 0600);
        if (fd < 0) {
            file.errnoValue = errno;
            return file;
        }
        // A sweep may have taken the fresh file before the lock; then the
        // name is gone and another one is tried.
        if (::flock(fd, LOCK_EX) != 0 || !stillNamed(fd, native)) {
            ::close(fd);
            // If a sweep locked the file first, flock waits until it has unlinked it, and the name
            // check then fails. Five such rounds end with no path and errnoValue still 0.
            continue;
        }
        file.path = target;
        file.fd = fd;
        return file;
    }
    return file;
}

LockedFile LockedFile::withContent(const QByteArray &bytes, const QString &folder,
                                   const QString &prefix, const QString &suffix)
{
    LockedFile file = create(folder, prefix, suffix);
    if (file.fd < 0)
        return file;
    if (const int err = file_writer::writeAll(file.fd, bytes)) {
        // The partly written file is removed by its own destructor on return, so only the error
        // travels on.
        LockedFile failed;
        failed.errnoValue = err;
        return failed;
    }
    return file;
}

int LockedFile::sweep(const QString &folder, const QStringList &patterns,
                      const std::function<void(int fd)> &visit)
{
    int removed = 0;
    const QStringList names =
        QDir(folder).entryList(patterns, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QByteArray native = QFile::encodeName(folder + u'/' + name);
        // O_NOFOLLOW refuses symbolic links, and O_NONBLOCK keeps a named pipe from stalling the
        // open. As this is a separate open, its lock also conflicts with a holder in the same
        // process.
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        // A running holder keeps its file locked.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, native)) {
            if (visit)
                visit(fd);
            if (::unlink(native.constData()) == 0)
                ++removed;
        }
        ::close(fd);
    }
    return removed;
}

} // namespace vexlo
