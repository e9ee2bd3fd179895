#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace vexlo {

// Who wants to hear how a file's writes end: each handler runs on the main
// thread with an empty text for a write that succeeded, else the reason,
// and stops once its context has gone. Not thread-safe: the owner locks.
class WriteListeners
{
public:
    void add(QObject *context, std::function<void(const QString &failure)> handler);
    // Callable from any thread; the handlers run later, on the main thread.
    void tell(const QString &failure);

private:
    struct Listener
    {
        QPointer<QObject> context;
        std::function<void(const QString &)> handler;
    };
    QList<Listener> m_listeners;
};

} // namespace vexlo
