/*
 * Paints a checkable button as a label followed by a sliding switch; the base class handles
 * clicks, keys and the checked state. The size hint and the painting measure the text with the
 * same font and constants, so a change to one needs the same change in the other.
 */
#include "ui/switch_toggle.h"

#include "ui/appearance.h"

#include <QPainter>
#include <QPainterPath>

namespace vexlo {

SwitchToggle::SwitchToggle(const QString &text, QWidget *parent) : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setAccessibleName(text);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchToggle::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text()) + labelSpacing;
    // A label 50 pixels wide asks for 50 + 8 + 32 + 2 = 92, no label for 34. The 2 leaves a pixel
    // on either side, matching the x of 1 where painting starts.
    return {textWidth + trackWidth + 2, qMax(metrics.height(), trackHeight) + 2};
}

void SwitchToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    const bool enabled = isEnabled();

    const QFontMetrics metrics(font());
    int x = 1;
    if (!text().isEmpty()) {
        // A disabled label is dimmed, not faded, so that it still reads.
        painter.setPen(enabled ? primaryTextColor(pal)
                               : readableDimmedText(pal, pal.color(QPalette::Active, QPalette::Window)));
        painter.drawText(QRect(x, 0, metrics.horizontalAdvance(text()) + 1, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
        x += metrics.horizontalAdvance(text()) + labelSpacing;
    }

    // Set only after the label is drawn, so the fade touches the track and the knob alone.
    if (!enabled)
        painter.setOpacity(0.5);
    const QRectF track(x, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    // Off, the track's own colour is the outline that shows the control.
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? accentColor(pal) : controlBorderColor(pal));
    painter.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);

    const qreal knob = trackHeight - 4;
    // The 14-pixel knob keeps 2 pixels from the track's end: from the track's left, it starts at 2
    // when off and at 32 - 2 - 14 = 16 when on.
    const qreal knobX = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.drawEllipse(QRectF(knobX, track.top() + 2, knob, knob));

    if (hasFocus()) {
        painter.setOpacity(1.0);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(focusRingColor(pal), 2.0));
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), trackHeight / 2.0 + 1,
                                trackHeight / 2.0 + 1);
    }
}

} // namespace vexlo
