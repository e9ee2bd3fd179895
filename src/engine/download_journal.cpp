#include "engine/download_journal.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexlo {

namespace {

const QString journalPrefix = QStringLiteral("download-");
const QString journalSuffix = QStringLiteral(".journal");

// One value a line; percent-encoded, so a line break in a path stays data.
QByteArray line(const QString &value)
{
    return QUrl::toPercentEncoding(value) + '\n';
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + offset, size_t(bytes.size() - offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        offset += n;
    }
    return true;
}

bool stillNamed(int fd, const QByteArray &path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

DownloadJournal::DownloadJournal(const QString &tempFolder, const QString &outputFolder)
{
    QDir().mkpath(tempFolder);
    for (int attempt = 0; attempt < 5 && m_fd < 0; ++attempt) {
        const QString path = tempFolder + u'/' + journalPrefix
            + QUuid::createUuid().toString(QUuid::WithoutBraces) + journalSuffix;
        const QByteArray native = QFile::encodeName(path);
        const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC,
                              0600);
        if (fd < 0)
            return;
        // A sweep may have taken the fresh file before the lock.
        if (::flock(fd, LOCK_EX) != 0 || !stillNamed(fd, native)) {
            ::close(fd);
            continue;
        }
        m_path = path;
        m_fd = fd;
    }
    if (m_fd >= 0 && !writeAll(m_fd, line(outputFolder)))
        QFile::remove(m_path);
}

DownloadJournal::~DownloadJournal()
{
    // Removed while still locked, so no sweep sees it unlocked.
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    if (m_fd >= 0)
        ::close(m_fd);
}

void DownloadJournal::add(const QStringList &names)
{
    if (m_fd < 0)
        return;
    QByteArray bytes;
    for (const QString &name : names) {
        if (name.isEmpty() || m_written.contains(name))
            continue;
        m_written << name;
        bytes += line(name);
    }
    // A few short appends per download to a local file.
    if (!bytes.isEmpty())
        writeAll(m_fd, bytes);
}

int DownloadJournal::removeLeftovers(const QString &tempFolder)
{
    int cleared = 0;
    const QStringList names = QDir(tempFolder).entryList(
        {journalPrefix + u'*' + journalSuffix}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QByteArray native = QFile::encodeName(tempFolder + u'/' + name);
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, native)) {
            QFile record;
            if (record.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
                const QList<QByteArray> lines = record.read(1 << 20).split('\n');
                const QString folder = QUrl::fromPercentEncoding(lines.value(0));
                QStringList files;
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    if (!lines.at(i).isEmpty())
                        files << QUrl::fromPercentEncoding(lines.at(i));
                }
                if (!folder.isEmpty())
                    removePartialFiles(folder, files);
            }
            if (::unlink(native.constData()) == 0)
                ++cleared;
        }
        ::close(fd);
    }
    return cleared;
}

} // namespace vexlo
