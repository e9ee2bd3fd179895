#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vexlo {

// The diagnostic log a user can send to support: <data>/Vexlo/Logs/debug.log,
// rotated once into debug.log.1 when it grows past maxLogFileSize. log() only
// queues; one worker thread writes the lines in call order, into a file it
// keeps open (a download writes a line per output line) and opens again when
// another instance has moved or removed it.
class DebugLogger
{
public:
    static DebugLogger &shared();

    // Any thread; never blocks on the file and never fails.
    void log(const QString &message, const QString &category);

    // Blocks until every line queued so far is written. For tests, benchmarks
    // and shutdown; never called on the main thread of the app while it runs.
    void waitUntilWritten();

    QString logFileURL() const { return m_logFilePath; }
    QString logFilePath() const { return m_logFilePath; }
    QString backupFilePath() const { return m_logFilePath + QStringLiteral(".1"); }

    static constexpr qint64 maxLogFileSize = 2000000;

    // Lines that could not be written since the start. A run of failures is
    // said once on standard output and, when the log takes lines again, in
    // one line of the log ("N earlier lines could not be written ...").
    quint64 writeFailures() const { return m_writeFailures.load(std::memory_order_relaxed); }

    DebugLogger(const DebugLogger &) = delete;
    DebugLogger &operator=(const DebugLogger &) = delete;
    ~DebugLogger();

private:
    DebugLogger();

    struct Entry
    {
        QString message;
        QString category;
    };

    void run();
    void writeLine(const Entry &entry);
    // Worker thread only, like m_fd and m_fileSize. Both answer 0 or the
    // error of a failed open.
    int rotateIfNeeded();
    int openLog();
    void closeLog();
    void noteLastLine(qint64 size);
    void followMovedLog();
    // Worker thread only, like the two fields after m_fileSize.
    void noteFailedWrite(int error);
    QByteArray failuresLine(const QString &timestamp) const;

    QString m_logFilePath;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Entry> m_queue;
    quint64 m_queued = 0;
    quint64 m_written = 0;
    bool m_stopping = false;
    std::thread m_worker;
    int m_fd = -1;
    qint64 m_fileSize = 0; // of the open file, as far as this process knows
    bool m_lineCutShort = false; // the open file's last line has no end
    quint64 m_unreported = 0;
    QString m_lastFailure;
    std::atomic<quint64> m_writeFailures{0};
};

} // namespace vexlo
