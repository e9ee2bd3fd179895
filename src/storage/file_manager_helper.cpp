#include "storage/file_manager_helper.h"

#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vexlo {

namespace {
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(FileManagerHelper)
};
} // namespace

namespace {
QString productFolder() { return app_paths::productFolderPath(); }

// Creates `path` with its parents. Returns an empty string or the reason.
QString makePath(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? QString() : Texts::tr("A file is in the way.");
    errno = 0;
    if (QDir().mkpath(path))
        return {};
    const int err = errno;
    return err ? QString::fromLocal8Bit(std::strerror(err))
               : Texts::tr("The folder could not be created.");
}
} // namespace

FileManagerHelper::FileManagerHelper()
    : tempFolderPath(productFolder() + QStringLiteral("/temp"))
    , ytDlpPath(productFolder() + QStringLiteral("/tools/yt-dlp"))
    , ffmpegPath(productFolder() + QStringLiteral("/tools/ffmpeg"))
    , ffprobePath(productFolder() + QStringLiteral("/tools/ffprobe"))
    , denoPath(productFolder() + QStringLiteral("/tools/deno"))
    , toolsFolderPath(productFolder() + QStringLiteral("/tools"))
    , downloadArchivePath(productFolder() + QStringLiteral("/download-archive.txt"))
    , pluginsFolderPath(productFolder() + QStringLiteral("/plugins"))
{
    createDirectories();
}

void FileManagerHelper::createDirectories() const
{
    const QString folders[] = {
        tempFolderPath,
        QFileInfo(ytDlpPath).path(),
        QFileInfo(ffmpegPath).path(),
        QFileInfo(ffprobePath).path(),
        pluginsFolderPath,
    };
    for (const QString &folder : folders) {
        const QString failure = makePath(folder);
        if (!failure.isEmpty()) {
            std::printf("Failed to create directory %s: %s\n", qPrintable(folder),
                        qPrintable(failure));
            std::fflush(stdout);
        }
    }
    // The data folder and the temp folder (cookies copies, proxy settings)
    // are the user's alone; the programs' folder is nobody else's to write,
    // whatever mode it was found with.
    for (const QString &folder : {productFolder(), tempFolderPath})
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    app_paths::removeForeignWrite(toolsFolderPath);
    // yt-dlp runs what lies there.
    app_paths::removeForeignWrite(pluginsFolderPath);
}

bool FileManagerHelper::isToolUsable(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return false;
    // A folder is searchable, not runnable.
    if (S_ISDIR(st.st_mode))
        return false;
    if (::access(native.constData(), X_OK) != 0)
        return false;
    return st.st_size > 1024;
}

} // namespace vexlo
