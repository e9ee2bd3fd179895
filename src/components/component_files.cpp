/*
 * Puts component files in place and answers small questions about files and text. The install
 * functions share one pattern: build the new entry under a fresh ".download" name in the
 * destination's folder, then rename it over the destination, so a reader finds either the old
 * entry or the new one and never half of one. Failures are thrown as Error values made from errno,
 * whereas the lookups return an empty optional or false.
 */
#include "components/component_files.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef Q_OS_MACOS
#include <sys/xattr.h>
#endif

namespace vexlo::component_files {

Error writeError(int errnoValue)
{
    return Error::storageWrite(errnoValue);
}

Error readError(int errnoValue)
{
    switch (errnoValue) {
    case EACCES:
    case EPERM:
        return Error::storage(StorageError::readNoPermission);
    case ENOENT:
        return Error::storage(StorageError::readNoSuchFile);
    default:
        return Error::storage(StorageError::readUnknown);
    }
}

namespace {

// Removes the temporary file when the installation ends, whatever the outcome.
struct TemporaryFile
{
    QByteArray path;
    int fd = -1;
    // Each field says whether there is work left: fd is -1 once closed, and path is empty once the
    // file has been renamed.
    ~TemporaryFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!path.isEmpty())
            ::unlink(path.constData());
    }
};

void makeFolder(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return;
        throw writeError(ENOTDIR);
    }
    // Cleared first so that an old value is not reported as the reason. mkpath need not set errno,
    // hence the fallback.
    errno = 0;
    if (!QDir().mkpath(folder))
        throw writeError(errno ? errno : EACCES);
}

// A ".download" file lives only while one install writes it, a few seconds.
// One much older was left by an install that was killed; nothing will ever
// finish it, so it goes.
void removeStaleDownloads(const QString &folder)
{
    constexpr qint64 staleAfterSeconds = 3600;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList leftovers =
        QDir(folder).entryInfoList({QStringLiteral("*.download")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &leftover : leftovers) {
        // A file aged 3600 seconds stays and one aged 3601 goes. A time in the future gives a
        // negative age and stays too.
        if (leftover.lastModified().toUTC().secsTo(now) > staleAfterSeconds)
            QFile::remove(leftover.filePath());
    }
}

} // namespace

// The order is the guarantee: write, sync, set the mode, close, and only then rename. A failure
// before the rename leaves the destination untouched, and the temporary file is removed.
void installDownloadedData(const QByteArray &bytes, const QString &destinationPath)
{
    const QString folder = QFileInfo(destinationPath).absolutePath();
    makeFolder(folder);
    removeStaleDownloads(folder);

    TemporaryFile temp;
    // Never through an existing file or link: a fresh name, created exclusively.
    for (int attempt = 0; attempt < 8 && temp.fd < 0; ++attempt) {
        // Made in the destination's own folder because rename cannot cross file systems.
        const QByteArray candidate = QFile::encodeName(
            folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces)
            + QStringLiteral(".download"));
        const int fd = ::open(candidate.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Both fields are set together, so from here on every throw closes and removes the file.
        if (fd >= 0) {
            temp.fd = fd;
            temp.path = candidate;
        } else if (errno != EEXIST) {
            throw writeError(errno);
        }
    }
    if (temp.fd < 0)
        throw writeError(EEXIST);

    qsizetype offset = 0;
    while (offset < bytes.size()) {
        const ssize_t n = ::write(temp.fd, bytes.constData() + offset, size_t(bytes.size() - offset));
        if (n < 0) {
            // Interrupted by a signal before anything was written, so the same part is tried
            // again.
            if (errno == EINTR)
                continue;
            throw writeError(errno);
        }
        // A write may take less than it was given: if 4 of 10 bytes are accepted, the next round
        // offers the remaining 6.
        offset += n;
    }
    // The new file must be whole on disk before it can replace the old one.
    if (::fsync(temp.fd) != 0)
        throw writeError(errno);
    // The file is private to the user until it is complete. fchmod is not narrowed by the umask,
    // as a mode given to open would be.
    if (::fchmod(temp.fd, 0755) != 0)
        throw writeError(errno);
    if (::close(temp.fd) != 0) {
        // A descriptor must not be closed twice even when close fails, as its number may already
        // belong to another file.
        temp.fd = -1;
        throw writeError(errno);
    }
    temp.fd = -1;

    removeQuarantine(QFile::decodeName(temp.path));

    const QByteArray destination = QFile::encodeName(destinationPath);
    if (::rename(temp.path.constData(), destination.constData()) != 0)
        throw Error::posix(errno);
    // The temporary name no longer exists, so the destructor has nothing to remove.
    temp.path.clear();
}

// symlink cannot replace an existing entry, so the link is made under a fresh name and renamed.
// The target is not checked, and a link to nothing installs as well.
void installLink(const QString &target, const QString &destinationPath)
{
    const QString folder = QFileInfo(destinationPath).absolutePath();
    makeFolder(folder);
    const QByteArray native = QFile::encodeName(target);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QByteArray temp = QFile::encodeName(
            folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces)
            + QStringLiteral(".download"));
        if (::symlink(native.constData(), temp.constData()) != 0) {
            if (errno == EEXIST)
                continue;
            throw writeError(errno);
        }
        if (::rename(temp.constData(), QFile::encodeName(destinationPath).constData()) != 0) {
            // Saved first because unlink may overwrite errno.
            const int err = errno;
            ::unlink(temp.constData());
            throw Error::posix(err);
        }
        return;
    }
    throw writeError(EEXIST);
}

// Gives the destination the same file as the source by a hard link, without copying its bytes. The
// destination's folder must already exist; only the copying fallback creates it.
void installSameFile(const QString &source, const QString &destination)
{
    const QString folder = QFileInfo(destination).absolutePath();
    const QByteArray from = QFile::encodeName(source);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QByteArray temp = QFile::encodeName(
            folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces)
            + QStringLiteral(".download"));
        if (::link(from.constData(), temp.constData()) != 0) {
            const int err = errno;
            if (err == EEXIST)
                continue;
            // Only these three mean that linking is not possible here. Anything else, such as a
            // missing source, is a real failure.
            if (err != EPERM && err != EXDEV && err != ENOTSUP)
                throw writeError(err);
            // No hard links here: a whole copy, written the usual safe way.
            QFile file(source);
            if (!file.open(QIODevice::ReadOnly))
                throw readError(ENOENT);
            installDownloadedData(file.readAll(), destination);
            return;
        }
        if (::rename(temp.constData(), QFile::encodeName(destination).constData()) != 0) {
            const int err = errno;
            ::unlink(temp.constData());
            throw Error::posix(err);
        }
        return;
    }
    throw writeError(EEXIST);
}

std::optional<QString> findSystemProgram(const QString &name, const QString &searchPath)
{
    for (const QString &folder : searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // A relative entry would make the result depend on the current folder.
        if (!QDir::isAbsolutePath(folder))
            continue;
        const QString candidate = QDir(folder).filePath(name);
        // stat follows links, so a dangling link or a folder is passed over.
        struct stat st {};
        // The first match in search order wins, and it must be a regular file that this process
        // may execute.
        if (::stat(QFile::encodeName(candidate).constData(), &st) == 0 && S_ISREG(st.st_mode)
            && ::access(QFile::encodeName(candidate).constData(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// lstat looks at the link itself, so a dangling link still counts; a missing path gives false.
bool isSymbolicLink(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

void setExecutablePermissions(const QString &path)
{
    // chmod follows links: given one, it changes the mode of the target.
    const QByteArray native = QFile::encodeName(path);
    if (::chmod(native.constData(), 0755) != 0)
        throw writeError(errno);
}

void removeQuarantine(const QString &path)
{
#ifdef Q_OS_MACOS
    // A file without the attribute makes the call fail, which is ignored because there was nothing
    // to remove.
    const QByteArray native = QFile::encodeName(path);
    ::removexattr(native.constData(), "com.apple.quarantine", 0);
#else
    Q_UNUSED(path);
#endif
}

// Joins size and modification time, so a change is noticed without reading the file: 1000 bytes
// changed at second 500 give "1000-500". Links are followed, so a link reports its target.
std::optional<QString> componentFingerprint(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return std::nullopt;
    return QStringLiteral("%1-%2").arg(qint64(st.st_size)).arg(qint64(st.st_mtime));
}

std::optional<QByteArray> readHead(const QString &path, qsizetype count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A shorter file gives fewer bytes and an empty one an empty array; no value means the file
    // could not be opened.
    return file.read(count);
}

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

std::optional<QString> firstNonEmptyLine(const QString &text)
{
    // The two-character line end comes first in the pattern so that it counts as one break. From
    // "\r\n  7.1 \n" the parts are "", "  7.1 " and "", and the answer is "7.1".
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return std::nullopt;
}

} // namespace vexlo::component_files
