/*
 * Draws a row of checkable buttons and lets an exclusive button group keep at most one of them
 * checked. The group holds the choice and the row stores no copy, so reading and setting it both
 * go through the group. Segments are told apart by their text alone.
 */
#include "ui/segment_control.h"

#include "ui/appearance.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace vexlo {

namespace {

class SegmentButton : public QToolButton
{
public:
    explicit SegmentButton(const QString &text, QWidget *parent) : QToolButton(parent)
    {
        setText(text);
        setAccessibleName(text);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(56, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Disabled, the segment fades; its text stays readable on the faded fill.
        const qreal fade = isEnabled() ? 1.0 : 0.5;
        painter.setOpacity(fade);
        const QPalette pal = palette();
        const QColor fill = isChecked() ? accentColor(pal) : controlBackgroundColor(pal);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, 5, 5);
        painter.fillPath(shape, fill);
        painter.setPen(QPen(controlBorderColor(pal), 1.0));
        painter.drawPath(shape);
        // Back to full opacity before the ring and the text: the dimmed text colour is already
        // worked out for the half-faded fill over the window, and fading it again would cost
        // contrast.
        painter.setOpacity(1.0);
        // Where the focus is shows however it got there, also on the accent.
        if (hasFocus()) {
            const QColor ring = focusRingOn(pal, fill);
            // A ring in another colour than the usual one moves inward, so that a strip of fill
            // parts it from the border. With the box at 0.5, an inset of 2.5 centres the two-pixel
            // ring at 3, covering 2 to 4, while the border ends at 1.
            const qreal inset = ring == focusRingColor(pal) ? 1.0 : 2.5;
            painter.setPen(QPen(ring, 2.0));
            painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), 4, 4);
        }
        if (isEnabled())
            painter.setPen(isChecked() ? QColor(Qt::white) : primaryTextColor(pal));
        else
            painter.setPen(readableDimmedText(
                pal, composited(fill, fade, pal.color(QPalette::Active, QPalette::Window))));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

SegmentControl::SegmentControl(const QStringList &options, const QString &accessibleName,
                               QWidget *parent)
    : QWidget(parent), m_group(new QButtonGroup(this))
{
    setAccessibleName(accessibleName);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_group->setExclusive(true);
    for (const QString &option : options) {
        auto *segment = new SegmentButton(option, this);
        m_group->addButton(segment);
        layout->addWidget(segment);
    }
    // The group reports clicks, not setChecked, so setCurrentText does not emit activated; a click
    // on the segment already chosen emits it again.
    connect(m_group, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton *segment) { emit activated(segment->text()); });
}

QString SegmentControl::currentText() const
{
    // Null until a segment is first chosen, as the constructor checks none.
    QAbstractButton *chosen = m_group->checkedButton();
    return chosen ? chosen->text() : QString();
}

void SegmentControl::setCurrentText(const QString &text)
{
    for (QAbstractButton *segment : m_group->buttons())
        segment->setChecked(segment->text() == text);
}

QList<QAbstractButton *> SegmentControl::segments() const
{
    return m_group->buttons();
}

} // namespace vexlo
