#include "app/window_opener.h"

#include <QEvent>

namespace vexlo {

namespace {

// Takes its window out of the list as soon as the window closes.
class CloseWatcher : public QObject
{
public:
    explicit CloseWatcher(QWidget *window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Close)
            openWindowControllers().removeAll(m_window);
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

QList<QWidget *> &openWindowControllers()
{
    static QList<QWidget *> windows;
    return windows;
}

void openWindow(QWidget *content, const QString &title, int width, int height)
{
    content->setParent(nullptr);
    content->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                            | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                            | Qt::WindowCloseButtonHint);
    content->setAttribute(Qt::WA_DeleteOnClose);
    content->setWindowTitle(title);
    content->resize(width, height);

    openWindowControllers().append(content);
    content->installEventFilter(new CloseWatcher(content));
    // A window deleted without a close event must not stay in the list either.
    QObject::connect(content, &QObject::destroyed, content,
                     [content] { openWindowControllers().removeAll(content); });

    content->show();
    content->raise();
    content->activateWindow();
}

} // namespace vexlo
