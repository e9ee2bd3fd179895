#include "ui/readable_style.h"

#include "ui/appearance.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

namespace vexlo {

namespace {

constexpr qreal radius = 4;

void drawEdge(QPainter *painter, const QStyleOption *option)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool focused = option->state.testFlag(QStyle::State_HasFocus)
        && option->state.testFlag(QStyle::State_Enabled);
    painter->setPen(QPen(controlBorderColor(option->palette), 1.0));
    painter->drawRoundedRect(box, radius, radius);
    if (focused) {
        painter->setPen(QPen(focusRingColor(option->palette), 2.0));
        painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    painter->restore();
}

} // namespace

ReadableStyle::ReadableStyle(QStyle *base) : QProxyStyle(base) {}

void ReadableStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                  QPainter *painter, const QWidget *widget) const
{
    if (element == PE_FrameLineEdit) {
        drawEdge(painter, option);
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
        drawEdge(painter, option);
}

} // namespace vexlo
