/*
 * Scrolls a form while reporting a size hint that ignores its opened folding parts. The event
 * filter hears layout requests from the form and show or hide events from the parts, and queues a
 * measurement. That measurement is taken only while all parts are hidden; otherwise the last
 * height at rest stands and feeds sizeHint.
 */
#include "ui/form_scroll_area.h"

#include <QEvent>
#include <QLayout>
#include <QScrollBar>
#include <QTimer>

namespace vexlo {

FormScrollArea::FormScrollArea(QWidget *form, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("formScrollArea"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The window's own background shows through: the form reads as part of it.
    viewport()->setAutoFillBackground(false);
    form->setAutoFillBackground(false);
    setWidget(form);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The form's controls take the focus, and scroll into view when they do.
    setFocusPolicy(Qt::NoFocus);
    form->installEventFilter(this);
    measure();
}

void FormScrollArea::addFoldingPart(QWidget *part)
{
    m_parts << part;
    part->installEventFilter(this);
    measure();
}

void FormScrollArea::setReserve(int height)
{
    m_reserve = height;
    updateGeometry();
}

void FormScrollArea::reveal(QWidget *part)
{
    // Once the form has laid out the part's new height.
    QPointer<QWidget> shown(part);
    // The timer dies with this area, and the QPointer turns null if the part is deleted before it
    // fires.
    QTimer::singleShot(0, this, [this, shown] {
        if (!shown || !shown->isVisible())
            return;
        const int top = shown->mapTo(widget(), QPoint(0, 0)).y();
        const int bottom = top + shown->height();
        QScrollBar *bar = verticalScrollBar();
        // In a viewport 300 high at value 0, a part from 250 to 350 scrolls to min(250, 50) = 50,
        // just enough to show its end. A part from 250 to 650 gives min(250, 350) = 250, so its
        // top stays in view.
        if (bottom > bar->value() + viewport()->height())
            bar->setValue(qMin(top, bottom - viewport()->height()));
        if (top < bar->value())
            bar->setValue(top);
    });
}

bool FormScrollArea::atRest() const
{
    for (const QPointer<QWidget> &part : m_parts) {
        // Deleted parts count as hidden. Visibility is asked relative to the form, so a window not
        // yet shown does not make an open part look closed.
        if (part && part->isVisibleTo(widget()))
            return false;
    }
    return true;
}

void FormScrollArea::measure()
{
    if (!atRest() || !widget()->layout())
        return;
    const int height = widget()->layout()->totalSizeHint().height();
    if (height != m_restHeight) {
        m_restHeight = height;
        updateGeometry();
    }
}

QSize FormScrollArea::sizeHint() const
{
    const QSize form = widget()->sizeHint();
    // The bar's width is counted even while it is hidden, so its appearing does not squeeze the
    // form.
    const int bar = verticalScrollBar()->sizeHint().width();
    return {form.width() + bar + 2 * frameWidth(),
            m_restHeight + m_reserve + 2 * frameWidth()};
}

QSize FormScrollArea::minimumSizeHint() const
{
    // Enough to show that there is a form to scroll.
    const QSize form = widget()->minimumSizeHint();
    const int bar = verticalScrollBar()->sizeHint().width();
    return {form.width() + bar + 2 * frameWidth(), 3 * fontMetrics().height()};
}

bool FormScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == widget() && type == QEvent::LayoutRequest) {
        // A wider row widens the window's minimum too.
        updateGeometry();
        // Queued, so that the form's layout has dealt with the change before its height is read.
        QMetaObject::invokeMethod(this, &FormScrollArea::measure, Qt::QueuedConnection);
    }
    if (watched != widget() && (type == QEvent::Show || type == QEvent::Hide))
        QMetaObject::invokeMethod(this, &FormScrollArea::measure, Qt::QueuedConnection);
    return QScrollArea::eventFilter(watched, event);
}

} // namespace vexlo
