#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QString>
#include <QWidget>

class QSvgRenderer;

namespace vexlo {

// Makes the logos and symbols of the static library reachable; idempotent.
void initAppResources();

// The dark appearance is a palette whose window colour is dark.
bool isDarkAppearance(const QPalette &palette);

// Complete light and dark palettes in the desktop's usual colours, for
// platforms without a theme of their own (the offscreen one, say).
QPalette lightPalette();
QPalette darkPalette();

// The platform colours the windows use, taken from the palette.
QColor accentColor(const QPalette &palette);
QColor secondaryColor(const QPalette &palette);
QColor primaryTextColor(const QPalette &palette);
QColor controlBackgroundColor(const QPalette &palette);
QColor textBackgroundColor(const QPalette &palette);
// The outline of a control (field, button, box, switch track): 3:1 against
// the window and the text background, so a control's edge can be seen.
QColor controlBorderColor(const QPalette &palette);
// The keyboard focus ring: the accent where it keeps 3:1 against the
// window and the text background, else the accent lightened until it does.
QColor focusRingColor(const QPalette &palette);
// The focus ring drawn inside a control filled with `fill`: the ring's own
// colour, or the selection's text colour where that would not show (on
// the accent).
QColor focusRingOn(const QPalette &palette, const QColor &fill);
// A disabled button's face: sunk towards the window.
QColor disabledControlBackground(const QPalette &palette);

// The WCAG contrast ratio of two opaque colours, from 1 to 21.
double contrastRatio(const QColor &first, const QColor &second);
// `top` drawn at `opacity` (times its own alpha) over the opaque `under`.
QColor composited(const QColor &top, qreal opacity, const QColor &under);
// Text that looks dimmed on `background` and still reads: the secondary
// colour where it keeps 4.5:1 there, otherwise the primary text colour.
QColor readableDimmedText(const QPalette &palette, const QColor &background);

// Text styles, in pixels of the application's font family.
QFont headlineFont();
QFont bodyFont();
QFont captionFont();
QFont monospacedCaptionFont();
QFont title3Font();

// A symbol by its system name ("arrow.down.circle.fill"): the freedesktop
// theme icon when the theme has one, otherwise our own drawing.
QIcon symbolIcon(const QString &symbolName);
// The symbol drawn in one colour, as text is.
QPixmap tintedSymbol(const QString &symbolName, const QColor &color, int size,
                     qreal devicePixelRatio = 1.0);

// "Logo" or "LogoDark", stretched to the widget's size, following the palette.
class LogoImage : public QWidget
{
    Q_OBJECT
public:
    explicit LogoImage(QWidget *parent = nullptr);
    ~LogoImage() override;

    // The image resource shown now.
    QString imageName() const;

    QSize sizeHint() const override { return {200, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QSvgRenderer *m_renderer = nullptr;
    QString m_loadedName;
};

} // namespace vexlo
