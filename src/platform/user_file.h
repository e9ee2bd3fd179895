#pragma once

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <chrono>

namespace vexlo {

// Files the application reads because a user named them (cookies, links,
// media for the cutter, trusted certificates) may be anything: a FIFO whose
// open or read never returns, a device without end, a socket. They are
// opened without blocking and used only when the opened descriptor is a
// regular file; reads have a size cap and a time limit.
namespace user_file {

enum class Failure {
    none,
    notRegular, // a FIFO, device, socket or folder
    tooLarge,
    timedOut,
    system, // open or read failed; `errnoValue` says why
};

struct Read
{
    QByteArray data;
    Failure failure = Failure::none;
    int errnoValue = 0;

    bool ok() const { return failure == Failure::none; }
    // One short sentence for a log or a "Failed to read file: " line.
    QString reason() const;
};

constexpr std::chrono::milliseconds defaultTimeLimit{5000};

// Opens `path` read-only, non-blocking, close-on-exec, and checks the opened
// descriptor. Answers the descriptor (the caller closes it) or -1 with the
// failure set. Never blocks on a FIFO or device.
int openRegular(const QString &path, Failure *failure, int *errnoValue);

// True when `path` opens as a regular file (a check that never blocks).
bool isRegular(const QString &path);

// Reads the whole file on the calling thread; never on the main thread.
Read readNow(const QString &path, qint64 maximumSize,
             std::chrono::milliseconds timeLimit = defaultTimeLimit);

// readNow on a thread of its own, awaited; gives up with `timedOut` when
// the read has not ended within `timeLimit` (a hung network file system):
// the thread is left to end by itself and holds nothing of the caller's.
QCoro::Task<Read> read(QString path, qint64 maximumSize,
                       std::chrono::milliseconds timeLimit = defaultTimeLimit);

} // namespace user_file

} // namespace vexlo
