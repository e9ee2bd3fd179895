#include "storage/debug_logger.h"

#include "platform/app_paths.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexlo {

DebugLogger &DebugLogger::shared()
{
    static DebugLogger instance;
    return instance;
}

DebugLogger::DebugLogger()
{
    // The log holds links and paths: the folders and files are the user's alone.
    const QString folder = app_paths::productFolderPath() + QStringLiteral("/Logs");
    app_paths::makePrivateFolder(folder);
    ::chmod(QFile::encodeName(app_paths::productFolderPath()).constData(), 0700);
    m_logFilePath = folder + QStringLiteral("/debug.log");
    m_worker = std::thread([this] { run(); });
}

DebugLogger::~DebugLogger()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    closeLog();
}

void DebugLogger::log(const QString &message, const QString &category)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(Entry{message, category});
        ++m_queued;
    }
    m_wake.notify_one();
}

void DebugLogger::waitUntilWritten()
{
    std::unique_lock lock(m_mutex);
    const quint64 target = m_queued;
    m_idle.wait(lock, [&] { return m_written >= target; });
}

void DebugLogger::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty() && m_stopping)
            return;
        std::deque<Entry> batch;
        batch.swap(m_queue);
        lock.unlock();
        followMovedLog();
        for (const Entry &entry : batch)
            writeLine(entry);
        lock.lock();
        m_written += batch.size();
        m_idle.notify_all();
    }
}

namespace {

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

int DebugLogger::openLog()
{
    const QByteArray path = QFile::encodeName(m_logFilePath);
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return errno;
    struct stat st {};
    const bool known = ::fstat(m_fd, &st) == 0;
    noteLastLine(known ? st.st_size : 0);
    // A log an older version wrote may still be readable by others.
    if (known && (st.st_mode & 077))
        ::fchmod(m_fd, 0600);
    return 0;
}

// A writer killed inside a write leaves its line cut short; the next line
// starts on a line of its own instead of being joined to it.
void DebugLogger::noteLastLine(qint64 size)
{
    m_fileSize = size;
    char last = '\n';
    m_lineCutShort = size > 0 && ::pread(m_fd, &last, 1, size - 1) == 1 && last != '\n';
}

void DebugLogger::closeLog()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// Once per batch: another instance may have rotated or removed the log, and
// may have made it longer.
void DebugLogger::followMovedLog()
{
    if (m_fd < 0)
        return;
    struct stat onDisk {};
    struct stat open {};
    if (::stat(QFile::encodeName(m_logFilePath).constData(), &onDisk) != 0 || ::fstat(m_fd, &open) != 0
        || !sameFile(onDisk, open)) {
        closeLog();
        return;
    }
    // Another writer's lines may have come meanwhile, the last one cut short.
    noteLastLine(open.st_size);
    // Made readable by others meanwhile (by an older version, or a copy).
    if (open.st_mode & 077)
        ::fchmod(m_fd, 0600);
}

int DebugLogger::rotateIfNeeded()
{
    if (m_fileSize <= maxLogFileSize)
        return 0;
    const QByteArray path = QFile::encodeName(m_logFilePath);
    struct stat onDisk {};
    struct stat open {};
    // Only the file under the log's name is moved: one that another
    // instance has moved already is only let go.
    if (::stat(path.constData(), &onDisk) == 0 && ::fstat(m_fd, &open) == 0 && sameFile(onDisk, open)) {
        const QByteArray backup = QFile::encodeName(backupFilePath());
        ::unlink(backup.constData());
        ::rename(path.constData(), backup.constData());
        ::chmod(backup.constData(), 0600);
    }
    closeLog();
    return openLog();
}

namespace {

// "yyyy-MM-dd HH:mm:ss.zzz" from the C library alone: the worker may still
// write while the process exits, after Qt's locale and calendar data are gone.
QString localTimestamp()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  int(now.tv_nsec / 1000000));
    return QString::fromLatin1(text);
}

} // namespace

void DebugLogger::writeLine(const Entry &entry)
{
    int openError = m_fd >= 0 ? 0 : openLog();
    if (m_fd >= 0)
        openError = rotateIfNeeded();

    const QString timestamp = localTimestamp();
    QString message = entry.message;
    message.remove(QChar(u'\0'));
    const QByteArray line = (QLatin1Char('[') + timestamp + QStringLiteral("] [") + entry.category
                             + QStringLiteral("] ") + message + QLatin1Char('\n'))
                                .toUtf8();
    if (line.isEmpty())
        return;

    if (m_fd < 0) {
        noteFailedWrite(openError);
        return;
    }
    const QByteArray all = (m_lineCutShort ? QByteArray("\n") : QByteArray()) + failuresLine(timestamp) + line;
    qsizetype offset = 0;
    while (offset < all.size()) {
        const ssize_t n = ::write(m_fd, all.constData() + offset, size_t(all.size() - offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            noteFailedWrite(errno);
            break;
        }
        offset += n;
    }
    m_fileSize += offset;
    if (offset > 0)
        m_lineCutShort = offset < all.size();
    if (offset == all.size())
        m_unreported = 0;
}

void DebugLogger::noteFailedWrite(int error)
{
    m_writeFailures.fetch_add(1, std::memory_order_relaxed);
    // Said once on standard output for a run of failures, then once in the
    // log itself when it can be written again.
    if (m_unreported++ == 0) {
        m_lastFailure = QString::fromLocal8Bit(std::strerror(error));
        std::printf("Debug log write failed: %s\n", std::strerror(error));
        std::fflush(stdout);
    }
}

QByteArray DebugLogger::failuresLine(const QString &timestamp) const
{
    if (m_unreported == 0)
        return {};
    return (QLatin1Char('[') + timestamp + QStringLiteral("] [App] ")
            + QStringLiteral("%1 earlier lines could not be written to the debug log: %2")
                  .arg(m_unreported)
                  .arg(m_lastFailure)
            + QLatin1Char('\n'))
        .toUtf8();
}

} // namespace vexlo
