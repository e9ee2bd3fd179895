#pragma once

#include <QString>

namespace vexlo {

// A lock between the processes of one user on a file, which the system lets
// go the moment its holder ends, however it ends. Held until destroyed.
class ExclusiveFileLock
{
public:
    enum class Result { taken, busy, failed };

    explicit ExclusiveFileLock(QString path);
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock &) = delete;
    ExclusiveFileLock &operator=(const ExclusiveFileLock &) = delete;

    // Never waits: `busy` while another process holds it.
    Result tryTake();
    // Why the last tryTake() failed.
    QString errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
};

} // namespace vexlo
