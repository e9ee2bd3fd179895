#include "engine/download_journal.h"

#include "engine/run_folder.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>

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
// The run records a live stream; '*' is percent-encoded in names too.
constexpr char liveMark = '*';

} // namespace

DownloadJournal::DownloadJournal(const QString &tempFolder, const QString &outputFolder)
    : m_file(LockedFile::create(tempFolder, journalPrefix, journalSuffix, O_APPEND))
{
    if (m_file.fd < 0) {
        m_failedErrno = m_file.errnoValue;
        return;
    }
    // A record without its folder line would be read wrongly.
    if (const int err = file_writer::writeAll(m_file.fd, line(outputFolder))) {
        m_file = LockedFile();
        m_failedErrno = err;
    }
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

file_writer::Written DownloadJournal::markLive()
{
    return append(QByteArray(1, liveMark) + '\n');
}

file_writer::Written DownloadJournal::append(const QByteArray &bytes)
{
    if (m_file.fd < 0 || m_failedErrno)
        return {m_failedErrno ? m_failedErrno : EBADF};
    if (bytes.isEmpty())
        return {};
    // After a line cut short nothing more is added: it would join the cut
    // line into another name. The record stays locked, so no sweep takes
    // it while the download runs.
    m_failedErrno = file_writer::writeAll(m_file.fd, bytes);
    return {m_failedErrno};
}

namespace {

// The output folder and the names still unfinished. A last line cut short
// (the disk was full, the writer killed) is no name.
QStringList namesOf(const QByteArray &record, QString *folder, bool *live)
{
    QList<QByteArray> lines = record.split('\n');
    lines.removeLast();
    if (lines.isEmpty())
        return {};
    *folder = QUrl::fromPercentEncoding(lines.takeFirst());
    QStringList names;
    for (const QByteArray &entry : std::as_const(lines)) {
        if (entry.size() == 1 && entry.front() == liveMark)
            *live = true;
        else if (entry.startsWith(finishedMark))
            names.removeAll(QUrl::fromPercentEncoding(entry.mid(1)));
        else if (!entry.isEmpty())
            names << QUrl::fromPercentEncoding(entry);
    }
    return names;
}

} // namespace

namespace {

// A killed live recording's files: ffmpeg writes MPEG-TS into "<name>.part",
// which plays up to its last whole packet. Each goes into the output folder
// (the run folder's own) under a name that says what it is, never over a
// file there.
void keepPartialRecordings(const QString &folder, const QStringList &names)
{
    const QString target = RunFolder::isRunFolder(folder) ? QFileInfo(folder).path() : folder;
    for (const QString &named : names) {
        const QString file = QFileInfo(named).fileName();
        if (file.isEmpty() || file == QLatin1String(".."))
            continue;
        // Only what the recorder was writing; a thumbnail is no recording.
        const QFileInfo partial(QDir(folder).filePath(file + QStringLiteral(".part")));
        if (!partial.isFile() || partial.isSymLink() || partial.size() == 0)
            continue;
        const QString base = QFileInfo(file).completeBaseName();
        for (int n = 1; n < 100; ++n) {
            const QString name = n == 1
                ? QStringLiteral("%1 (partial recording).ts").arg(base)
                : QStringLiteral("%1 (partial recording %2).ts").arg(base).arg(n);
            // QFile::rename never replaces a file.
            if (QFile::rename(partial.filePath(), QDir(target).filePath(name)))
                break;
        }
    }
}

} // namespace

void removePartialFiles(const QString &folder, const QStringList &names,
                        const QSet<QString> &protectedPaths)
{
    const QDir dir(folder);
    QSet<QString> done;
    for (const QString &named : names) {
        const QString file = QFileInfo(named).fileName();
        if (file.isEmpty() || file == QLatin1String("..") || done.contains(file))
            continue;
        done.insert(file);
        const QFileInfo info(file);
        const QString suffix = info.suffix();
        QStringList candidates{file, file + QStringLiteral(".part"), file + QStringLiteral(".ytdl")};
        if (!suffix.isEmpty())
            candidates << info.completeBaseName() + QStringLiteral(".temp.") + suffix;
        candidates << dir.entryList({file + QStringLiteral(".part-Frag*")}, QDir::Files | QDir::Hidden);
        for (const QString &candidate : candidates) {
            const QFileInfo target(dir.filePath(candidate));
            if (!target.isFile() || target.isSymLink()
                || protectedPaths.contains(target.absoluteFilePath())
                || protectedPaths.contains(target.canonicalFilePath()))
                continue;
            QFile::remove(target.filePath());
        }
    }
}

int DownloadJournal::removeLeftovers(const QString &tempFolder, const QSet<QString> &protectedPaths,
                                     const QSet<QString> &ownedFolders)
{
    return LockedFile::sweep(tempFolder, {journalPrefix + u'*' + journalSuffix}, [&](int fd) {
        QFile record;
        if (!record.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            return;
        QString folder;
        bool live = false;
        const QStringList files = namesOf(record.read(1 << 20), &folder, &live);
        // A paused entry's folder (or one that ran when the application
        // was killed) waits for its Resume.
        if (folder.isEmpty() || ownedFolders.contains(QDir::cleanPath(folder)))
            return;
        if (live)
            keepPartialRecordings(folder, files);
        removePartialFiles(folder, files, protectedPaths);
        // A run's private folder holds nothing final.
        RunFolder::removeFolder(folder);
    });
}

} // namespace vexlo
