#include "ui/window_layout.h"

#include <QEvent>
#include <QLayout>
#include <QStyle>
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
        const QSize minimum = content.expandedTo(m_floor);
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

} // namespace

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

void reserveRoom(QWidget *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace vexlo
