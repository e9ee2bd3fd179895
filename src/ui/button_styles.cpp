/*
 * Measures and paints the action buttons. ActionButton holds the symbol and the spinner's state
 * and hands them to its style on each paint; the base class's draw then asks the concrete style
 * for font, colours and opacity. labelSize and draw add up the same text, symbol and spacing
 * widths, so a change to one has to be made in the other, or labels are cut or sit in too much
 * space. The spinner timer only advances a step and asks for a repaint.
 */
#include "ui/button_styles.h"

#include "ui/appearance.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace vexlo {

namespace {

QFont buttonFont(QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(13);
    font.setWeight(weight);
    return font;
}

// A symbol is as tall as a line of the label's font, so adding one widens a button but leaves its
// height alone.
int symbolSize(const QFont &font)
{
    return QFontMetrics(font).height();
}

// Serves both as the number of spokes and as the number of frames in a turn. Each frame thus turns
// the ring by 30 degrees, exactly one spoke, and only the fading appears to move.
constexpr int spinnerSteps = 12;

// A ring of fading spokes, as system spinners draw it, turned by `angle`.
void drawSpinner(QPainter &painter, const QRectF &box, const QColor &color, qreal angle)
{
    const qreal scale = 0.8;
    const qreal radius = box.width() / 2.0 * scale;
    painter.save();
    painter.translate(box.center());
    painter.rotate(angle);
    for (int i = 0; i < spinnerSteps; ++i) {
        QColor spoke = color;
        // The opacity climbs from 0.25 at the first spoke to 1.0 at the last; dividing by the
        // count less one makes the end come out at exactly 1.
        spoke.setAlphaF(float(0.25 + 0.75 * i / (spinnerSteps - 1)));
        painter.setPen(QPen(spoke, qMax(1.5, radius / 4.0), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -radius * 0.5), QPointF(0, -radius));
        painter.rotate(360.0 / spinnerSteps);
    }
    painter.restore();
}

} // namespace

// A text 50 wide in a font 16 high, with a symbol and the primary padding, needs 50 + 16 + 6 + 28
// = 100 by 16 + 14 = 30. A symbol without text adds no spacing.
QSize ActionButtonStyle::labelSize(const QString &text, bool hasSymbol) const
{
    const QFont labelFont = font();
    const QFontMetrics metrics(labelFont);
    int width = metrics.horizontalAdvance(text);
    if (hasSymbol)
        width += symbolSize(labelFont) + (text.isEmpty() ? 0 : symbolSpacing);
    const QMargins pad = padding();
    return {width + pad.left() + pad.right(), metrics.height() + pad.top() + pad.bottom()};
}

void ActionButtonStyle::draw(QPainter &painter, const QRectF &rect, const QPalette &palette,
                             const QString &text, const QString &symbolName, bool enabled,
                             bool pressed, std::optional<qreal> spinnerAngle) const
{
    // The layer branch calls draw again with pressed set to false, so each style must return 1.0
    // from opacity(false); a smaller value would recurse without end.
    const qreal wholeOpacity = opacity(pressed);
    if (wholeOpacity < 1.0) {
        // The opacity belongs to the finished label, outline and fill as one,
        // so the label is drawn into a layer first.
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // The layer is sized in device pixels and then given the ratio, so a label of 100 by 30 at
        // ratio 2 is drawn sharply into 200 by 60.
        QImage layer((rect.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        // A new QImage holds undefined pixels, and the corners outside the rounded shape are never
        // painted.
        layer.fill(Qt::transparent);
        {
            // The inner block ends this painter before the layer is drawn to the target.
            QPainter layerPainter(&layer);
            draw(layerPainter, QRectF(QPointF(0, 0), rect.size()), palette, text, symbolName,
                 enabled, false, spinnerAngle);
        }
        painter.save();
        painter.setOpacity(painter.opacity() * wholeOpacity);
        painter.drawImage(rect.topLeft(), layer);
        painter.restore();
        return;
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath shape;
    shape.addRoundedRect(rect, cornerRadius, cornerRadius);
    painter.fillPath(shape, background(palette, enabled));
    if (const auto line = outline(palette)) {
        // Half a pixel in, so the 1-pixel stroke stays inside the clip.
        QPainterPath border;
        border.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5,
                              cornerRadius - 0.5);
        painter.setPen(QPen(*line, 1.0));
        painter.drawPath(border);
    }

    // Fill and outline are already down; from here the clip keeps the symbol and text inside the
    // rounded shape until restore lifts it.
    painter.setClipPath(shape);
    const QColor color = foreground(palette, enabled);
    const QFont labelFont = font();
    const QFontMetrics metrics(labelFont);
    // A spinner takes a symbol's room even when no symbol is set, as labelSize assumes for a busy
    // button.
    const int iconSize = symbolName.isEmpty() && !spinnerAngle ? 0 : symbolSize(labelFont);
    const int textWidth = metrics.horizontalAdvance(text);
    const int contentWidth =
        textWidth + iconSize + (iconSize > 0 && !text.isEmpty() ? symbolSpacing : 0);
    // Symbol and text are centred as one group. If they are wider than the rectangle, x falls left
    // of it and the clip cuts both ends.
    qreal x = rect.left() + (rect.width() - contentWidth) / 2.0;
    if (spinnerAngle) {
        drawSpinner(painter, QRectF(x, rect.top() + (rect.height() - iconSize) / 2.0, iconSize,
                                    iconSize),
                    color, *spinnerAngle);
        x += iconSize + symbolSpacing;
    } else if (iconSize > 0) {
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QPixmap symbol = tintedSymbol(symbolName, color, iconSize, dpr);
        const qreal y = rect.top() + (rect.height() - iconSize) / 2.0;
        painter.drawPixmap(QPointF(x, y), symbol);
        x += iconSize + symbolSpacing;
    }
    painter.setFont(labelFont);
    painter.setPen(color);
    // x already places the text, hence the left alignment; the extra pixel leaves slack for
    // rounding.
    painter.drawText(QRectF(x, rect.top(), textWidth + 1, rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
}

const PrimaryActionButtonStyle &PrimaryActionButtonStyle::shared()
{
    static const PrimaryActionButtonStyle style;
    return style;
}

QFont PrimaryActionButtonStyle::font() const
{
    return buttonFont(QFont::DemiBold);
}

// The disabled gray is translucent, so the colour seen depends on what lies beneath. Code that
// judges contrast on it has to composite it over the window first.
QColor PrimaryActionButtonStyle::background(const QPalette &palette, bool enabled) const
{
    if (enabled)
        return accentColor(palette);
    QColor gray(Qt::gray);
    gray.setAlphaF(0.35f);
    return gray;
}

QColor PrimaryActionButtonStyle::foreground(const QPalette &palette, bool enabled) const
{
    if (enabled)
        return Qt::white;
    // White on the light appearance's pale gray reads at 1.5:1; the label
    // takes a dimmed text colour that still reads on the gray as it shows.
    const QColor shown = composited(background(palette, false), 1.0,
                                    palette.color(QPalette::Active, QPalette::Window));
    // Over the window of darkPalette the gray comes to about 83 and white keeps about 7.6:1, so it
    // stays. In lightPalette it comes to about 209, and the palette's disabled text is used at
    // about 6.3:1.
    return contrastRatio(Qt::white, shown) >= 4.5 ? QColor(Qt::white)
                                                   : readableDimmedText(palette, shown);
}

const SecondaryActionButtonStyle &SecondaryActionButtonStyle::shared()
{
    static const SecondaryActionButtonStyle style;
    return style;
}

QFont SecondaryActionButtonStyle::font() const
{
    return buttonFont(QFont::Medium);
}

QColor SecondaryActionButtonStyle::background(const QPalette &palette, bool enabled) const
{
    return enabled ? controlBackgroundColor(palette) : disabledControlBackground(palette);
}

// The dimmed text is tested against the same colour that background returns for a disabled button;
// the two must change together.
QColor SecondaryActionButtonStyle::foreground(const QPalette &palette, bool enabled) const
{
    return enabled ? primaryTextColor(palette)
                   : readableDimmedText(palette, disabledControlBackground(palette));
}

std::optional<QColor> SecondaryActionButtonStyle::outline(const QPalette &palette) const
{
    return controlBorderColor(palette);
}

// Only a pointer to the style is kept, so the style must outlive the button; the shared()
// instances last until the program ends. Hover tracking is off because the styles have no hover
// look, and the fixed policy holds the button at its sizeHint.
ActionButton::ActionButton(const ActionButtonStyle &style, const QString &text, QWidget *parent)
    : QPushButton(text, parent), m_style(&style)
{
    setAccessibleName(text);
    setFont(style.font());
    setAttribute(Qt::WA_Hover, false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// An empty name removes the symbol. The size hint changes with it, so the layout is told as well
// as the painter.
void ActionButton::setSymbol(const QString &symbolName)
{
    m_symbol = symbolName;
    updateGeometry();
    update();
}

// The timer's existence is the busy state that isBusy reads, so the pointer must be cleared once
// the timer is deleted. The early return keeps a repeated call from starting a second timer.
void ActionButton::setBusy(bool busy)
{
    if (busy == isBusy())
        return;
    if (busy) {
        m_spinTimer = new QTimer(this);
        connect(m_spinTimer, &QTimer::timeout, this, [this] {
            m_spinStep = (m_spinStep + 1) % spinnerSteps;
            update();
        });
        // A frame lasts 1000 / 12 = 83 ms in whole numbers, so a turn takes about a second.
        m_spinTimer->start(1000 / spinnerSteps);
    } else {
        delete m_spinTimer;
        m_spinTimer = nullptr;
    }
    updateGeometry();
    update();
}

QSize ActionButton::sizeHint() const
{
    // A button that already has a symbol keeps its width when it turns busy; one without grows by
    // a symbol and, if it has text, the spacing.
    return m_style->labelSize(text(), !m_symbol.isEmpty() || isBusy());
}

void ActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    std::optional<qreal> spinner;
    // Step 3 of 12 gives 90 degrees.
    if (isBusy())
        spinner = 360.0 * m_spinStep / spinnerSteps;
    m_style->draw(painter, QRectF(rect()), palette(), text(), m_symbol, isEnabled(), isDown(),
                  spinner);
    // Where the focus is shows however it got there, also on the accent.
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = m_style->background(palette(), isEnabled());
        // The fill can be translucent, so it is laid over the window before the ring is tested
        // against it.
        const QColor ring = focusRingOn(palette(), composited(fill, 1.0, palette().color(QPalette::Window)));
        // The pen is 2 wide, so an inset of 1 puts the ring flush with the button's edge. The
        // substitute colour moves in to 2.5 and covers 1.5 to 3.5, which leaves a band of fill
        // around it.
        const qreal inset = ring == focusRingColor(palette()) ? 1.0 : 2.5;
        painter.setPen(QPen(ring, 2.0));
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                ActionButtonStyle::cornerRadius - inset + 1,
                                ActionButtonStyle::cornerRadius - inset + 1);
    }
}

} // namespace vexlo
