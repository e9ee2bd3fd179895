/*
 * Appends log lines to a read-only text view and paints the rounded frame behind it. The view is
 * transparent and masked to the frame's inner shape, so the painted background shows through. A
 * follow flag links setLines with the scroll bar: new lines set it, a scroll by the user clears
 * it, and a growing range moves to the end only while it is set.
 */
#include "ui/log_box.h"

#include "ui/appearance.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vexlo {

LogBox::LogBox(QWidget *parent) : QWidget(parent), m_text(new QTextEdit(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    m_text->setObjectName(QStringLiteral("logBox"));
    m_text->setAccessibleName(tr("Log"));
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setFont(monospacedCaptionFont());
    m_text->viewport()->setAutoFillBackground(false);
    m_text->setAutoFillBackground(false);
    m_text->document()->setDocumentMargin(7); // with the frame's 1, 8 in all
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setFocusPolicy(Qt::NoFocus);
    applyPalette();
    layout->addWidget(m_text);

    QScrollBar *bar = m_text->verticalScrollBar();
    // A line added while the document is still being laid out scrolls once
    // the new height is known.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_follow)
            bar->setValue(maximum);
    });
    // Setting the value from code does not emit actionTriggered, so only the user's scrolling ends
    // the following.
    connect(bar, &QScrollBar::actionTriggered, this, [this](int) { m_follow = false; });
}

void LogBox::setLines(const QStringList &lines)
{
    // Lists are compared by length alone. With 3 lines shown, a list of 5 appends the entries at 3
    // and 4; a list of 2 clears the text and writes both again. Changed text in a line already
    // shown is not noticed.
    const qsizetype previous = m_shownLines;
    if (lines.size() < previous) {
        m_text->clear();
        m_shownLines = 0;
    }
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    for (qsizetype i = m_shownLines; i < lines.size(); ++i) {
        QTextBlockFormat format;
        format.setTopMargin(i == 0 ? 0 : 2);
        // An empty document already holds one block. The first line fills it, since inserting a
        // block would leave a blank line on top.
        if (i == 0)
            cursor.setBlockFormat(format);
        else
            cursor.insertBlock(format);
        cursor.insertText(lines.at(i));
    }
    m_shownLines = lines.size();
    // A changed count jumps to the end and follows again, even after the user has scrolled away.
    // An empty list leaves the flag as it was.
    if (m_shownLines != previous && m_shownLines > 0) {
        m_follow = true;
        QScrollBar *bar = m_text->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
}

QSize LogBox::sizeHint() const
{
    const QSize natural = QWidget::sizeHint();
    return minimumHeight() > 0 ? QSize(natural.width(), minimumHeight()) : natural;
}

void LogBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inward, the border's 1 pixel pen covers whole pixels and is not cut off at the
    // edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, textBackgroundColor(palette()));
    painter.setPen(QPen(controlBorderColor(palette()), 1.0));
    painter.drawPath(shape);
}

void LogBox::resizeEvent(QResizeEvent *)
{
    // The text area is clipped to the same rounded shape.
    QPainterPath shape;
    // The text lies 1 pixel inside the frame, so its corners take a radius of 8 - 1 = 7. A mask
    // does not grow with its widget and is built anew at each resize.
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(m_text->size())), radius - 1, radius - 1);
    m_text->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void LogBox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyPalette();
}

void LogBox::applyPalette()
{
    // The frame draws the text background; the lines are secondary text.
    QPalette colors = m_text->palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, secondaryColor(palette()));
    m_text->setPalette(colors);
}

} // namespace vexlo
