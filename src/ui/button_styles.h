#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPalette>
#include <QPushButton>

#include <optional>

class QTimer;

namespace vexlo {

// How an action button's label is drawn: font, padding, fill, text colour,
// outline, a rounded clip of radius 6 and the opacity while pressed. A style
// keeps no state; it reads enabled and pressed from the button it draws.
class ActionButtonStyle
{
public:
    virtual ~ActionButtonStyle() = default;

    virtual QFont font() const = 0;
    virtual QMargins padding() const = 0;
    virtual QColor background(const QPalette &palette, bool enabled) const = 0;
    virtual QColor foreground(const QPalette &palette, bool enabled) const = 0;
    virtual std::optional<QColor> outline(const QPalette &palette) const = 0;
    virtual qreal opacity(bool pressed) const = 0;

    static constexpr qreal cornerRadius = 6.0;
    static constexpr int symbolSpacing = 6;

    // The label's size: text and optional symbol plus the padding.
    QSize labelSize(const QString &text, bool hasSymbol) const;
    // Draws the whole styled label into `rect`. With `spinnerAngle` set, a
    // turning spinner stands where the symbol would.
    void draw(QPainter &painter, const QRectF &rect, const QPalette &palette,
              const QString &text, const QString &symbolName, bool enabled, bool pressed,
              std::optional<qreal> spinnerAngle = std::nullopt) const;
};

// A window's main action: accent fill, white text. Disabled: gray fill, and
// a label that still reads on it.
class PrimaryActionButtonStyle final : public ActionButtonStyle
{
public:
    static const PrimaryActionButtonStyle &shared();

    QFont font() const override;
    QMargins padding() const override { return {14, 7, 14, 7}; }
    QColor background(const QPalette &palette, bool enabled) const override;
    QColor foreground(const QPalette &palette, bool enabled) const override;
    std::optional<QColor> outline(const QPalette &) const override { return std::nullopt; }
    qreal opacity(bool pressed) const override { return pressed ? 0.82 : 1.0; }
};

// Secondary actions: control background, outlined, text dimmed when disabled.
class SecondaryActionButtonStyle final : public ActionButtonStyle
{
public:
    static const SecondaryActionButtonStyle &shared();

    QFont font() const override;
    QMargins padding() const override { return {12, 6, 12, 6}; }
    QColor background(const QPalette &palette, bool enabled) const override;
    QColor foreground(const QPalette &palette, bool enabled) const override;
    std::optional<QColor> outline(const QPalette &palette) const override;
    qreal opacity(bool pressed) const override { return pressed ? 0.72 : 1.0; }
};

// A push button drawn by one of the action styles, with an optional symbol
// before its text.
class ActionButton : public QPushButton
{
    Q_OBJECT
public:
    ActionButton(const ActionButtonStyle &style, const QString &text, QWidget *parent = nullptr);

    void setSymbol(const QString &symbolName);
    QString symbol() const { return m_symbol; }
    // A work-in-progress spinner, at 0.8 of a symbol's size, in place of the symbol.
    void setBusy(bool busy);
    bool isBusy() const { return m_spinTimer != nullptr; }
    const ActionButtonStyle &buttonStyle() const { return *m_style; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ActionButtonStyle *m_style;
    QString m_symbol;
    QTimer *m_spinTimer = nullptr;
    int m_spinStep = 0;
};

} // namespace vexlo
