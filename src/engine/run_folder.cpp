#include "engine/run_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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
    if (errno == EEXIST)
        return EEXIST;
    // Nor hard links (FAT): look first.
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

} // namespace

RunFolder::RunFolder(const QString &outputFolder)
    : m_outputFolder(QDir::cleanPath(QFileInfo(outputFolder).absoluteFilePath()))
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        QString name = namePrefix;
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
    if (!m_path.isEmpty() && QFileInfo::exists(m_path))
        removeFolder(m_path);
}

RunFolder::Moved RunFolder::moveOut(const QString &file) const
{
    Moved moved;
    // yt-dlp names it from its working directory, the output folder.
    const QFileInfo info(QDir(m_outputFolder).filePath(file));
    if (m_path.isEmpty() || QDir::cleanPath(info.absolutePath()) != m_path || !info.isFile()
        || info.isSymLink())
        return moved;
    moved.from = QDir::cleanPath(info.absoluteFilePath());
    const QString name = info.fileName();
    const QString target = QDir(m_outputFolder).filePath(name);
    const int error = renameWithoutReplacing(QFile::encodeName(info.absoluteFilePath()),
                                             QFile::encodeName(target));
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

bool RunFolder::isRunFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.fileName().startsWith(namePrefix) && info.isDir() && !info.isSymLink();
}

void RunFolder::removeFolder(const QString &path)
{
    if (isRunFolder(path))
        QDir(path).removeRecursively();
}

} // namespace vexlo
