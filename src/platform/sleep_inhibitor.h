#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

#include <utility>

namespace vexlo {

// Asks the desktop not to suspend while any download or cut runs: through
// the desktop portal's Inhibit where one answers on the session bus, else
// through logind's Inhibit ("sleep:idle") on the system bus. Work takes a
// Hold for as long as it runs; the first Hold asks, the last one going gives
// the inhibition back, so every exit path of the work (a return, a throw, a
// coroutine destroyed mid-way) releases it. Never waits for the bus: a
// Hold that ends before the desktop answered releases what the answer
// brings. With no bus or no service nothing happens. Main thread only.
class SleepInhibitor : public QObject
{
    Q_OBJECT
public:
    static SleepInhibitor &shared();

    class Hold
    {
    public:
        Hold() = default;
        Hold(Hold &&other) noexcept : m_held(std::exchange(other.m_held, false)) {}
        Hold &operator=(Hold &&other) noexcept;
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold() { release(); }
        void release();

    private:
        friend class SleepInhibitor;
        bool m_held = false;
    };
    // Keeps the desktop awake until the Hold goes.
    static Hold hold();

    enum class Via { none, portal, logind };
    // What keeps the desktop awake now (none also while asking).
    Via via() const;
    int holds() const { return m_holds; }

signals:
    // An inhibition was taken or given back.
    void changed();

private:
    explicit SleepInhibitor(QObject *parent);
    void take();
    void give();
    // Brings what is held in line with what the holds want.
    void settle();
    void askPortal();
    void askLogind();
    void answered(Via via);

    enum class State { idle, asking, portal, logind };
    int m_holds = 0;
    State m_state = State::idle;
    QString m_portalRequest;         // the portal's handle, closed to release
    QDBusUnixFileDescriptor m_lock;  // logind's, released when closed
};

} // namespace vexlo
