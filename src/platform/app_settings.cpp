#include "platform/app_settings.h"

#include "platform/save_file_leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexlo {

namespace {

// QSettings guards its file with "<file>.lock": a writer creates it, locks it
// with flock and then writes its process id into it. A writer killed before
// the id was in leaves an empty file that Qt takes for a live writer's for
// its 30-second stale time, and every settings write waits that long, the
// main thread's included. An empty lock file that nobody holds locked was
// abandoned.
void removeAbandonedLock(const QString &settingsFile)
{
    const QByteArray lock = QFile::encodeName(settingsFile + QStringLiteral(".lock"));
    const int fd = ::open(lock.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    struct stat st {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_size == 0)
        ::unlink(lock.constData());
    ::close(fd);
}

// The settings hold links, paths and proxy addresses: the file is the
// user's alone. Qt's writes keep the mode of the file they replace, so a
// file made here first, empty and 0600, stays 0600.
void makePrivate(const QString &settingsFile)
{
    const QByteArray native = QFile::encodeName(settingsFile);
    const QByteArray folder = QFile::encodeName(QFileInfo(settingsFile).path());
    QDir().mkpath(QFile::decodeName(folder));
    ::chmod(folder.constData(), 0700);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077))
        ::fchmod(fd, 0600);
    ::close(fd);
}

} // namespace

QSettings appSettings()
{
    // Qt settles where the file lives on first use, and so does this; what
    // killed writes of earlier runs left beside it goes then.
    static const QString file = [] {
        const QString path = QSettings(QStringLiteral("Kitra"), QStringLiteral("Vexlo")).fileName();
        removeSaveFileLeftovers(path);
        makePrivate(path);
        return path;
    }();
    removeAbandonedLock(file);
    return QSettings(QStringLiteral("Kitra"), QStringLiteral("Vexlo"));
}

} // namespace vexlo
