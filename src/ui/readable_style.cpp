#include "ui/readable_style.h"

#include "ui/appearance.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

namespace vexlo {

namespace {

constexpr qreal radius = 4;

// A control may ask for rounder corners (a list, a text box) through its
// "edgeRadius" property.
qreal radiusOf(const QWidget *widget)
{
    const QVariant asked = widget ? widget->property("edgeRadius") : QVariant();
    return asked.isValid() ? asked.toReal() : radius;
}

void drawEdge(QPainter *painter, const QStyleOption *option, const QWidget *widget)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal corner = radiusOf(widget);
    const bool focused = option->state.testFlag(QStyle::State_HasFocus)
        && option->state.testFlag(QStyle::State_Enabled);
    painter->setPen(QPen(controlBorderColor(option->palette), 1.0));
    painter->drawRoundedRect(box, corner, corner);
    if (focused) {
        // Over the edge and into the control, so it shows whatever the
        // style drew inside.
        painter->setPen(QPen(focusRingColor(option->palette), 2.5));
        painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), corner, corner);
    }
    painter->restore();
}

} // namespace

ReadableStyle::ReadableStyle(QStyle *base) : QProxyStyle(base) {}

int ReadableStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // A framed text box or list keeps two pixels for its edge: the focus
    // ring needs one inside the outline that its content does not cover.
    if (metric == PM_DefaultFrameWidth && qobject_cast<const QAbstractScrollArea *>(widget))
        return qMax(2, QProxyStyle::pixelMetric(metric, option, widget));
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int ReadableStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                             QStyleHintReturn *returnData) const
{
    // Etched disabled text blurs into its ground; dimmed text reads.
    if (hint == SH_EtchDisabledText || hint == SH_DitherDisabledText)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void ReadableStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // A text box or a list repaints only its inside when it takes the
    // focus; its edge, where the ring is, must be drawn again too.
    if (qobject_cast<QAbstractScrollArea *>(widget))
        widget->installEventFilter(this);
}

void ReadableStyle::unpolish(QWidget *widget)
{
    if (qobject_cast<QAbstractScrollArea *>(widget))
        widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool ReadableStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        static_cast<QWidget *>(watched)->update();
    return QProxyStyle::eventFilter(watched, event);
}

void ReadableStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                  QPainter *painter, const QWidget *widget) const
{
    // Fields, and framed panels (a link's details, lists), show their edge
    // in both appearances; some dark styles draw a panel's frame not at all.
    if (element == PE_FrameLineEdit || element == PE_Frame) {
        drawEdge(painter, option, widget);
        return;
    }
    // The focus shows however it got there, not only after a Tab.
    if (element == PE_FrameFocusRect) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(focusRingColor(option->palette), 2.0));
        painter->drawRoundedRect(QRectF(option->rect).adjusted(1, 1, -1, -1), radius, radius);
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ReadableStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                       QPainter *painter, const QWidget *widget) const
{
    const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    if (control != CC_ComboBox || !combo) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // A pop-up menu on the text background, as a field is: the style's
    // lightened button face takes its label below 4.5:1 in the dark.
    QStyleOptionComboBox plain(*combo);
    plain.palette.setColor(QPalette::Button, textBackgroundColor(combo->palette));
    QProxyStyle::drawComplexControl(control, &plain, painter, widget);
    if (combo->frame)
        drawEdge(painter, option, widget);
}

} // namespace vexlo
