#include "app/window_opener.h"

#include "platform/settings.h"
#include "ui/window_layout.h"

#include <QDataStream>
#include <QEvent>
#include <QLayout>
#include <QRect>

#include <optional>

namespace vexlo {

namespace {

// Takes its window out of the list as soon as the window has closed. A
// window whose running work holds the close stays in it.
class CloseWatcher : public QObject
{
public:
    explicit CloseWatcher(QWidget *window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Close) {
            QMetaObject::invokeMethod(this, [this] {
                if (!m_window->isVisible())
                    openWindowControllers().removeAll(m_window);
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget *m_window;
};

// Stores its window's geometry whenever the window closes.
class GeometryKeeper : public QObject
{
public:
    GeometryKeeper(QWidget *window, QString key) : QObject(window), m_window(window), m_key(std::move(key)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Close && m_window->isVisible())
            settings::setValue(m_key, m_window->saveGeometry());
        return false;
    }

private:
    QWidget *m_window;
    QString m_key;
};

// Where the window's frame was when saveGeometry stored it: the first field
// after the format's magic number and version.
std::optional<QRect> storedFrame(const QByteArray &stored)
{
    QDataStream in(stored);
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    in >> magic >> major >> minor >> frame;
    if (in.status() != QDataStream::Ok || magic != 0x1D9D0CB)
        return std::nullopt;
    return frame;
}

} // namespace

bool rememberGeometry(QWidget *window, const QString &key)
{
    window->installEventFilter(new GeometryKeeper(window, key));
    const QByteArray stored = settings::get(SettingKey<QByteArray>{key, {}});
    if (stored.isEmpty() || !window->restoreGeometry(stored))
        return false;
    // Qt brings back a window whose place is gone, yet may leave its frame
    // partly off the screen.
    if (const std::optional<QRect> frame = storedFrame(stored))
        keepOnScreen(window, *frame);
    return true;
}

QList<QWidget *> &openWindowControllers()
{
    static QList<QWidget *> windows;
    return windows;
}

void openWindow(QWidget *content, const QString &title, int width, int height,
                const QString &geometryKey)
{
    content->setParent(nullptr);
    content->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                            | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                            | Qt::WindowCloseButtonHint);
    content->setAttribute(Qt::WA_DeleteOnClose);
    content->setWindowTitle(title);
    // The content gets its size; a menu bar above it comes on top.
    const QWidget *menuBar = content->layout() ? content->layout()->menuBar() : nullptr;
    content->resize(openingSize(content, QSize(width, height + (menuBar ? menuBar->sizeHint().height() : 0))));
    if (!geometryKey.isEmpty())
        rememberGeometry(content, geometryKey);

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
