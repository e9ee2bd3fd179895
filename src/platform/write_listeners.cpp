#include "platform/write_listeners.h"

#include <QCoreApplication>

namespace vexlo {

void WriteListeners::add(QObject *context, std::function<void(const QString &failure)> handler)
{
    m_listeners.append({context, std::move(handler)});
}

void WriteListeners::tell(const QString &failure)
{
    m_listeners.removeIf([](const Listener &listener) { return listener.context.isNull(); });
    // Posted to the application object and checked there: a context may
    // go on its own thread while this one posts.
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    for (const Listener &listener : std::as_const(m_listeners)) {
        QMetaObject::invokeMethod(
            application,
            [context = listener.context, handler = listener.handler, failure] {
                if (context)
                    handler(failure);
            },
            Qt::QueuedConnection);
    }
}

} // namespace vexlo
