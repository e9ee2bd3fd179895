#include "ui/window_layout.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>

namespace vexlo {

namespace {

class ContentMinimum : public QObject
{
public:
    ContentMinimum(QWidget *window, QSize floor) : QObject(window), m_window(window), m_floor(floor) {}

    void follow()
    {
        const QSize content = m_window->layout() ? m_window->layout()->totalMinimumSize() : QSize();
        const QSize minimum = content.expandedTo(m_floor.boundedTo(screenRoom(m_window)));
        if (minimum != m_window->minimumSize())
            m_window->setMinimumSize(minimum);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A row appeared or changed: once the layout has measured itself
        // afresh, which it does after this filter.
        if (watched == m_window && event->type() == QEvent::LayoutRequest)
            QMetaObject::invokeMethod(this, &ContentMinimum::follow, Qt::QueuedConnection);
        // Rows changed while the window was hidden ask for no new layout;
        // showing has just measured them.
        if (watched == m_window && event->type() == QEvent::Show)
            follow();
        return false;
    }

private:
    QWidget *m_window;
    QSize m_floor;
};

QScreen *screenHolding(const QRect &frame)
{
    QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(frame);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

int titleBarHeight(const QWidget *window)
{
    return window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

constexpr int frameBorder = 2;

// The window's frame, with a title bar above it while the window system
// has not told its frame yet.
QRect frameOf(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    return frame != window->geometry() ? frame : frame.adjusted(0, -titleBarHeight(window), 0, 0);
}

// Whether the user can take a window framed so by its title bar on some screen.
bool titleBarReachable(const QRect &frame, int titleHeight)
{
    const QRect titleBar(frame.left(), frame.top(), frame.width(), titleHeight);
    const int grip = qMin(64, frame.width());
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(titleBar);
        if (common.width() >= grip && common.height() > 0)
            return true;
    }
    return false;
}

void fitOnScreen(QWidget *window)
{
    const QRect frame = frameOf(window);
    const QScreen *screen = screenHolding(frame);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize frameExtra = frame.size() - window->size();
    const QSize fitting = frame.size().boundedTo(area.size());
    if (fitting != frame.size())
        window->resize((fitting - frameExtra).expandedTo(window->minimumSize()));
    const QSize size = window->size() + frameExtra;
    const QPoint place(qBound(area.left(), frame.left(), qMax(area.left(), area.right() + 1 - size.width())),
                       qBound(area.top(), frame.top(), qMax(area.top(), area.bottom() + 1 - size.height())));
    if (place != frame.topLeft())
        window->move(place);
}

// Fits its window again while the window system frames and places it
// after it first shows; then it leaves the window to the user.
class ScreenKeeper : public QObject
{
public:
    explicit ScreenKeeper(QWidget *window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            QTimer::singleShot(settleTime, this, [this] { deleteLater(); });
            refit();
        } else if (m_shown && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            refit();
        }
        return false;
    }

private:
    static constexpr int settleTime = 1500; // ms

    void refit()
    {
        if (m_queued)
            return;
        m_queued = true;
        QMetaObject::invokeMethod(this, [this] {
            m_queued = false;
            fitOnScreen(m_window);
        }, Qt::QueuedConnection);
    }

    QWidget *m_window;
    bool m_shown = false;
    bool m_queued = false;
};

} // namespace

QSize screenRoom(const QWidget *widget)
{
    const QScreen *screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    const QWidget *window = widget->window();
    QSize frameExtra = window->frameGeometry().size() - window->geometry().size();
    // Not framed yet: a title bar and thin borders, as window managers draw them.
    if (frameExtra.isEmpty())
        frameExtra = QSize(2 * frameBorder, titleBarHeight(window) + 2 * frameBorder);
    return screen->availableGeometry().size() - frameExtra;
}

QSize openingSize(const QWidget *window, QSize wanted)
{
    return wanted.boundedTo(screenRoom(window)).expandedTo(window->minimumSize());
}

WindowGrid WindowGrid::of(const QStyle *style)
{
    WindowGrid grid;
    grid.pad = style->pixelMetric(QStyle::PM_LayoutLeftMargin);
    const int spacing = style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    grid.spacing = spacing > 0 ? spacing : 6;
    return grid;
}

void keepContentMinimum(QWidget *window, QSize floor)
{
    auto *keeper = new ContentMinimum(window, floor);
    window->installEventFilter(keeper);
    keeper->follow();
}

void keepOnScreen(QWidget *window, const QRect &frame)
{
    // A window the user can reach stays where it is: the user put it there.
    if (titleBarReachable(frame, titleBarHeight(window)))
        return;
    fitOnScreen(window);
    window->installEventFilter(new ScreenKeeper(window));
}

void reserveRoom(QWidget *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace vexlo
