#pragma once

#include <QString>

#include <QCoroTask>

namespace vexlo {

// Serialises the changes of one installed component between windows and
// processes: an update and a rollback never swap files at the same time.
// An advisory lock on "<path>.lock" (flock), taken without blocking the
// thread: while another holder has it, the caller's coroutine waits in
// short steps. Released when the value goes.
class ComponentLock
{
public:
    ComponentLock() = default;
    ~ComponentLock();
    ComponentLock(ComponentLock &&other) noexcept;
    ComponentLock &operator=(ComponentLock &&other) noexcept;
    ComponentLock(const ComponentLock &) = delete;
    ComponentLock &operator=(const ComponentLock &) = delete;

    // Throws the storage Error when the lock file cannot be opened, or a
    // time-out after `limitSeconds` of waiting.
    static QCoro::Task<ComponentLock> acquire(QString path, int limitSeconds = 300);

    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace vexlo
