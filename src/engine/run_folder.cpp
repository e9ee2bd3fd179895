/*
 * Gives one yt-dlp run its own folder under the output folder and carries finished files out of
 * it. The constructor makes or takes over the folder and leaves either a path or an errno, and the
 * other methods work on that path. Moves go through one helper that refuses a taken name, trying
 * weaker system calls as the file system demands. Pausing writes a text record of the files, which
 * the next run reads and compares before it goes on.
 */
#include "engine/run_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexlo {

namespace {

const QLatin1String namePrefix(".vexlo-run-");

// What yt-dlp saves beside a file when subtitles are kept as files.
bool isSubtitleFile(const QString &name)
{
    static const QStringList suffixes{QStringLiteral("vtt"),  QStringLiteral("srt"),
                                      QStringLiteral("ass"),  QStringLiteral("ssa"),
                                      QStringLiteral("lrc"),  QStringLiteral("ttml"),
                                      QStringLiteral("srv1"), QStringLiteral("srv2"),
                                      QStringLiteral("srv3"), QStringLiteral("json3")};
    return suffixes.contains(QFileInfo(name).suffix());
}

// 0, EEXIST when `to` is there (it is never replaced), or another errno.
int renameWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
#if defined(__linux__)
    // These three errors mean that the kernel or file system does not know the flag, so the
    // fallbacks get a try. Any other errno, EEXIST among them, is the final answer.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
#elif defined(__APPLE__)
    if (::renamex_np(from.constData(), to.constData(), RENAME_EXCL) == 0)
        return 0;
    if (errno != ENOTSUP)
        return errno;
#endif
    // A file system without that rename: a hard link fails on a taken name too.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    // Other link errors fall through to the last resort, where the look and the rename are two
    // steps. lstat is used since it also finds a symbolic link whose target is gone.
    if (errno == EEXIST)
        return EEXIST;
    // Nor hard links (FAT): look first.
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

} // namespace

// The absolute, cleaned form matters: moveOut compares folder paths as text, and m_path is built
// on this one.
RunFolder::RunFolder(const QString &outputFolder, const QString &keptName)
    : m_outputFolder(QDir::cleanPath(QFileInfo(outputFolder).absoluteFilePath()))
{
    if (!keptName.isEmpty()) {
        const QString path = keptPath(m_outputFolder, keptName);
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        if (path.isEmpty()) {
            // No mkdir was tried for a refused name, so errno says nothing and a code is set by
            // hand.
            m_error = EINVAL;
        } else if (::mkdir(native.constData(), 0700) == 0) {
            m_path = path;
        } else if (errno != EEXIST) {
            m_error = errno;
        } else if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode)
                   || st.st_uid != ::getuid()) {
            // Only a folder of ours is gone on from, never a link planted there.
            m_error = EEXIST;
        } else {
            m_path = path;
        }
        return;
    }
    // Only a taken name is worth another try, as new digits may cure it; a missing or read-only
    // output folder would fail the same way each time. After five taken names m_path stays empty
    // and m_error is EEXIST.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QString name = namePrefix;
        // Two 32-bit numbers, each padded to eight hex digits, give sixteen: 0x1f becomes
        // "0000001f".
        for (int i = 0; i < 2; ++i)
            name += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0');
        const QString path = QDir::cleanPath(m_outputFolder + u'/' + name);
        if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0) {
            m_path = path;
            m_error = 0;
            return;
        }
        m_error = errno;
        if (m_error != EEXIST)
            return;
    }
}

RunFolder::~RunFolder()
{
    // m_path is set only once the constructor has a folder to work in, so a failed construction
    // removes nothing here.
    if (!m_kept && !m_path.isEmpty() && QFileInfo::exists(m_path))
        removeFolder(m_path);
}

RunFolder::Moved RunFolder::moveOut(const QString &file) const
{
    Moved moved;
    // yt-dlp names it from its working directory, the output folder.
    const QFileInfo info(QDir(m_outputFolder).filePath(file));
    // The file must lie directly in the run folder; one in a subfolder has another absolutePath
    // and is refused. isFile follows links, hence the separate link test.
    if (m_path.isEmpty() || QDir::cleanPath(info.absolutePath()) != m_path || !info.isFile()
        || info.isSymLink())
        return moved;
    moved.from = QDir::cleanPath(info.absoluteFilePath());
    const QString name = info.fileName();
    const QString target = QDir(m_outputFolder).filePath(name);
    const int error = renameWithoutReplacing(QFile::encodeName(info.absoluteFilePath()),
                                             QFile::encodeName(target));
    // A taken name counts as done: our copy goes, and path still names the file in the output
    // folder with error left at 0. Any other error leaves the file where it is and its subtitles
    // with it.
    if (error == EEXIST) {
        QFile::remove(info.absoluteFilePath());
        moved.wasAlreadyThere = true;
    } else if (error != 0) {
        moved.error = error;
        return moved;
    }
    moved.path = target;

    // Compared as text: a title may hold a name filter's wildcards.
    const QString stem = name.left(name.lastIndexOf(u'.') + 1);
    // The stem keeps its dot, so for "clip.mp4" it is "clip.": "clip.en.vtt" goes along,
    // "clip2.en.vtt" does not. The result speaks of the main file alone.
    const QStringList companions = QDir(m_path).entryList(QDir::Files | QDir::Hidden);
    for (const QString &companion : companions) {
        if (!companion.startsWith(stem) || !isSubtitleFile(companion))
            continue;
        const QString from = QDir(m_path).filePath(companion);
        if (renameWithoutReplacing(QFile::encodeName(from),
                                   QFile::encodeName(QDir(m_outputFolder).filePath(companion)))
            == EEXIST)
            QFile::remove(from);
    }
    return moved;
}

namespace {

const QString pausedRecordName = QStringLiteral(".vexlo-paused");

// One line per file: name, size, modification time (ns) and inode.
QByteArray filesRecord(const QString &folder)
{
    QByteArray record;
    // Sorted by name, because takeLeftover compares two records byte for byte and a changed order
    // would look like changed files.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        // The record must not list itself: it does not exist yet, or no longer, when the other
        // side of the comparison is made.
        if (name == pausedRecordName)
            continue;
        struct stat st {};
        if (::lstat(QFile::encodeName(folder + u'/' + name).constData(), &st) != 0)
            continue;
        record += name.toUtf8() + '\t' + QByteArray::number(qint64(st.st_size)) + '\t'
            + QByteArray::number(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec)
            + '\t' + QByteArray::number(quint64(st.st_ino)) + '\n';
    }
    return record;
}

} // namespace

QString RunFolder::keptPath(const QString &outputFolder, const QString &keptName)
{
    static const QRegularExpression plainWord(QStringLiteral("^[A-Za-z0-9-]{1,64}$"));
    // Neither a slash nor a dot gets through, so the name cannot lead to another folder. The
    // constructor turns the empty result into EINVAL.
    if (!plainWord.match(keptName).hasMatch())
        return {};
    return QDir::cleanPath(QFileInfo(outputFolder).absoluteFilePath() + u'/' + namePrefix + keptName);
}

void RunFolder::keepPaused()
{
    if (m_path.isEmpty())
        return;
    // Set before the record is written: if that cannot be opened, the destructor still leaves the
    // partial files.
    m_kept = true;
    QFile record(QDir(m_path).filePath(pausedRecordName));
    if (record.open(QIODevice::WriteOnly | QIODevice::Truncate))
        record.write(filesRecord(m_path));
}

RunFolder::Leftover RunFolder::takeLeftover()
{
    if (m_path.isEmpty())
        return Leftover::none;
    QFile record(QDir(m_path).filePath(pausedRecordName));
    const bool recorded = record.open(QIODevice::ReadOnly);
    const QByteArray before = recorded ? record.readAll() : QByteArray();
    record.close();
    // Read first, then removed, so that a run killed later leaves no old record to be compared
    // with its newer files.
    QFile::remove(record.fileName());
    const QByteArray now = filesRecord(m_path);
    // A record with lines and a folder without files is not this case: everything was deleted
    // since, which ends as changed.
    if (now.isEmpty() && before.isEmpty())
        return Leftover::none;
    // A killed run left no record: its files are taken as they are.
    if (!recorded || before == now)
        return Leftover::same;
    // Partial files that differ in one point, say 900 bytes where 1000 were recorded, are all
    // dropped together. Subfolders are not listed and stay.
    for (const QString &name : QDir(m_path).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(QDir(m_path).filePath(name));
    return Leftover::changed;
}

bool RunFolder::isRunFolder(const QString &path)
{
    const QFileInfo info(path);
    // isDir follows links, so a link to a folder needs its own test. A path ending in a slash has
    // an empty fileName and is refused.
    return info.fileName().startsWith(namePrefix) && info.isDir() && !info.isSymLink();
}

void RunFolder::removeFolder(const QString &path)
{
    if (isRunFolder(path))
        QDir(path).removeRecursively();
}

} // namespace vexlo
