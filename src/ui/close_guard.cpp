/*
 * Filters a window's close events and holds them while its work runs. A held close is ignored;
 * once the question's callback reports consent, the guard closes the window itself from the event
 * loop, with m_agreed letting that close through. Quitting bypasses the question for all guarded
 * windows.
 */
#include "ui/close_guard.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace vexlo {

namespace {

class CloseGuard : public QObject
{
public:
    CloseGuard(QWidget *window, CloseQuestion ask)
        : QObject(window), m_window(window), m_ask(std::move(ask))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::Close || m_agreed || isQuitting())
            return false;
        QPointer<CloseGuard> self(this);
        // The agreed close comes after this one has ended, which it cannot
        // be part of, however soon the answer comes.
        const bool held = m_ask([self] {
            QMetaObject::invokeMethod(self, [self] {
                if (!self || !self->m_window)
                    return;
                self->m_agreed = true;
                self->m_window->close();
                // Closing may have destroyed the window and this guard with it. Resetting the flag
                // makes the next close ask again.
                if (self)
                    self->m_agreed = false;
            }, Qt::QueuedConnection);
        });
        if (!held)
            return false;
        event->ignore();
        return true;
    }

private:
    QPointer<QWidget> m_window;
    CloseQuestion m_ask;
    bool m_agreed = false;
};

bool quitting = false;

} // namespace

void setQuitting(bool value)
{
    quitting = value;
}

bool isQuitting()
{
    return quitting;
}

void guardClose(QWidget *window, CloseQuestion askToClose)
{
    // The window owns the guard.
    window->installEventFilter(new CloseGuard(window, std::move(askToClose)));
}

} // namespace vexlo
