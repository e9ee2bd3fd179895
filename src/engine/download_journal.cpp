#include "engine/download_journal.h"

#include "engine/run_folder.h"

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

// A name that left the record: percent-encoding always encodes the mark,
// so no name's line starts with it.
constexpr char finishedMark = '!';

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
        if (fd < 0) {
            m_failedErrno = errno;
            return;
        }
        // A sweep may have taken the fresh file before the lock.
        if (::flock(fd, LOCK_EX) != 0 || !stillNamed(fd, native)) {
            ::close(fd);
            continue;
        }
        m_path = path;
        m_fd = fd;
    }
    if (m_fd < 0)
        return;
    // A record without its folder line would be read wrongly.
    if (const int err = file_writer::writeAll(m_fd, line(outputFolder))) {
        QFile::remove(m_path);
        m_path.clear();
        ::close(m_fd);
        m_fd = -1;
        m_failedErrno = err;
    }
}

DownloadJournal::~DownloadJournal()
{
    // Removed while still locked, so no sweep sees it unlocked.
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    if (m_fd >= 0)
        ::close(m_fd);
}

file_writer::Written DownloadJournal::add(const QStringList &names)
{
    QByteArray bytes;
    for (const QString &name : names) {
        if (name.isEmpty() || m_written.contains(name))
            continue;
        m_written << name;
        bytes += line(name);
    }
    // A few short appends per download to a local file.
    return append(bytes);
}

file_writer::Written DownloadJournal::finish(const QStringList &names)
{
    QByteArray bytes;
    for (const QString &name : names) {
        if (m_written.removeAll(name) > 0)
            bytes += finishedMark + line(name);
    }
    return append(bytes);
}

file_writer::Written DownloadJournal::append(const QByteArray &bytes)
{
    if (m_fd < 0 || m_failedErrno)
        return {m_failedErrno ? m_failedErrno : EBADF};
    if (bytes.isEmpty())
        return {};
    // After a line cut short nothing more is added: it would join the cut
    // line into another name. The record stays locked, so no sweep takes
    // it while the download runs.
    m_failedErrno = file_writer::writeAll(m_fd, bytes);
    return {m_failedErrno};
}

namespace {

// The output folder and the names still unfinished. A last line cut short
// (the disk was full, the writer killed) is no name.
QStringList namesOf(const QByteArray &record, QString *folder)
{
    QList<QByteArray> lines = record.split('\n');
    lines.removeLast();
    if (lines.isEmpty())
        return {};
    *folder = QUrl::fromPercentEncoding(lines.takeFirst());
    QStringList names;
    for (const QByteArray &entry : std::as_const(lines)) {
        if (entry.startsWith(finishedMark))
            names.removeAll(QUrl::fromPercentEncoding(entry.mid(1)));
        else if (!entry.isEmpty())
            names << QUrl::fromPercentEncoding(entry);
    }
    return names;
}

} // namespace

int DownloadJournal::removeLeftovers(const QString &tempFolder, const QSet<QString> &protectedPaths,
                                     const QSet<QString> &ownedFolders)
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
                QString folder;
                const QStringList files = namesOf(record.read(1 << 20), &folder);
                if (ownedFolders.contains(QDir::cleanPath(folder)))
                    folder.clear();
                if (!folder.isEmpty())
                    removePartialFiles(folder, files, protectedPaths);
                // A run's private folder holds nothing final.
                if (!folder.isEmpty())
                    RunFolder::removeFolder(folder);
            }
            if (::unlink(native.constData()) == 0)
                ++cleared;
        }
        ::close(fd);
    }
    return cleared;
}

} // namespace vexlo
