#include "platform/user_file.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vexlo::user_file {

namespace {
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(UserFile)
};
} // namespace

QString Read::reason() const
{
    switch (failure) {
    case Failure::none:
        return {};
    case Failure::notRegular:
        return Texts::tr("It is not a regular file.");
    case Failure::tooLarge:
        return Texts::tr("The file is too large.");
    case Failure::timedOut:
        return Texts::tr("Reading the file took too long.");
    case Failure::system:
        break;
    }
    return QString::fromLocal8Bit(std::strerror(errnoValue)) + u'.';
}

int openRegular(const QString &path, Failure *failure, int *errnoValue)
{
    *failure = Failure::none;
    *errnoValue = 0;
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty()) {
        *failure = Failure::system;
        *errnoValue = ENOENT;
        return -1;
    }
    // O_NONBLOCK: opening a FIFO for reading returns at once instead of
    // waiting for a writer; O_NOCTTY: a terminal never becomes ours.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        // A socket file cannot be opened at all.
        if (err == ENXIO || err == EOPNOTSUPP) {
            *failure = Failure::notRegular;
        } else {
            *failure = Failure::system;
            *errnoValue = err;
        }
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *failure = Failure::notRegular;
        return -1;
    }
    // Reads of a regular file block as usual from here on.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool isRegular(const QString &path)
{
    Failure failure;
    int err;
    const int fd = openRegular(path, &failure, &err);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

Read readNow(const QString &path, qint64 maximumSize, std::chrono::milliseconds timeLimit)
{
    Read result;
    const int fd = openRegular(path, &result.failure, &result.errnoValue);
    if (fd < 0)
        return result;
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > maximumSize) {
        ::close(fd);
        result.failure = Failure::tooLarge;
        return result;
    }
    constexpr qint64 block = 1 << 16;
    QByteArray data;
    data.reserve(qsizetype(std::min<qint64>(st.st_size, maximumSize) + 1));
    while (true) {
        if (std::chrono::steady_clock::now() >= deadline) {
            result.failure = Failure::timedOut;
            break;
        }
        // The file may grow while it is read; one byte past the cap tells.
        const qint64 room = std::min<qint64>(block, maximumSize + 1 - data.size());
        const qsizetype before = data.size();
        data.resize(before + qsizetype(room));
        const ssize_t n = ::read(fd, data.data() + before, size_t(room));
        if (n < 0) {
            data.resize(before);
            if (errno == EINTR)
                continue;
            result.failure = Failure::system;
            result.errnoValue = errno;
            break;
        }
        data.resize(before + n);
        if (data.size() > maximumSize) {
            result.failure = Failure::tooLarge;
            break;
        }
        if (n == 0)
            break;
    }
    ::close(fd);
    if (result.ok())
        result.data = std::move(data);
    return result;
}

namespace {

// What the reading thread and the awaiting coroutine share; whichever ends
// first (the read or the time limit) finishes the promise.
struct Shared
{
    std::atomic<bool> finished{false};
    std::mutex mutex;
    Read read;
    QPromise<void> promise;

    void finish(Read value)
    {
        if (finished.exchange(true))
            return;
        {
            std::lock_guard lock(mutex);
            read = std::move(value);
        }
        promise.finish();
    }
};

} // namespace

QCoro::Task<Read> read(QString path, qint64 maximumSize, std::chrono::milliseconds timeLimit)
{
    auto shared = std::make_shared<Shared>();
    shared->promise.start();
    QFuture<void> done = shared->promise.future();
    // A thread of its own, not the shared pool: a read stuck in the kernel
    // must not hold up the pool's other work or the application's exit.
    std::thread([shared, path, maximumSize, timeLimit] {
        shared->finish(readNow(path, maximumSize, timeLimit));
    }).detach();
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [shared] {
        Read late;
        late.failure = Failure::timedOut;
        shared->finish(std::move(late));
    });
    limit.start(timeLimit + std::chrono::milliseconds(500));
    co_await done;
    limit.stop();
    std::lock_guard lock(shared->mutex);
    co_return shared->read;
}

} // namespace vexlo::user_file
