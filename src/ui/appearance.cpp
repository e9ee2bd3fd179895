/*
 * Turns a palette into the colours, fonts and symbols that widgets draw with, and paints the logo.
 * The plain colour getters read the Active group, so a disabled widget or a background window gets
 * the same accent and border as an active one. Derived colours start from those getters and are
 * tested with contrastRatio, which ignores alpha, so a translucent fill goes through composited
 * first. Symbols and logos can come from compiled-in resources, which initAppResources must
 * register before they are looked up.
 */
#include "ui/appearance.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this wrapper stands at global scope,
// before vexlo opens.
static void initVexloAppResource()
{
    Q_INIT_RESOURCE(ui_resources);
}

namespace vexlo {

namespace {

struct SymbolInfo
{
    const char *symbol;
    const char *themeName;
};

// System symbol names and their nearest freedesktop names.
constexpr SymbolInfo symbolTable[] = {
    {"arrow.down.circle.fill", "go-down"},
    {"stop.circle.fill", "process-stop"},
    {"pause.circle.fill", "media-playback-pause"},
    {"play.circle.fill", "media-playback-start"},
    {"arrow.down.circle", "go-down"},
    {"music.note", "audio-x-generic"},
    {"list.bullet", "view-list"},
    {"scissors", "edit-cut"},
    {"gear", "preferences-system"},
    {"folder", "folder"},
};

// Starts from the application's font at the time of the call, so a later change of family shows in
// the next font made here. The size is in pixels, not points, and so does not follow the screen's
// DPI setting.
QFont sizedFont(int pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Small text snaps its strokes to whole pixels; smoothed at 10 pixels, most
// of a line's pixels come out half as dark as its colour.
QFont crisp(QFont font)
{
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace

void initAppResources()
{
    // The initialiser of a local static runs once, on the first call, even if several threads
    // arrive together; later calls cost only a check.
    static const bool done = [] {
        initVexloAppResource();
        return true;
    }();
    Q_UNUSED(done);
}

// Lightness runs from 0 to 255. The window of darkPalette comes to 43 and that of lightPalette to
// 236, so both lie far from the limit of 128.
bool isDarkAppearance(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

QPalette lightPalette()
{
    QPalette palette;
    // Every text colour keeps 4.5:1 against the backgrounds it is drawn on:
    // white on the accent, secondary and disabled text on Base and Window.
    const QColor window(0xec, 0xec, 0xec), text(0x1d, 0x1d, 0x1f), accent(0x00, 0x58, 0xc0);
    const QColor secondary(0x4c, 0x4c, 0x51);
    // Without a group, setColor writes the Active, Inactive and Disabled entries together. The
    // Disabled entries below must therefore come after these calls, or they would be overwritten.
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xf5, 0xf5, 0xf5));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, Qt::white);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, secondary);
    palette.setColor(QPalette::ToolTipBase, Qt::white);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, QColor(0xe3, 0xe3, 0xe3));
    // Mid is the controls' outline.
    palette.setColor(QPalette::Mid, QColor(0x80, 0x80, 0x85));
    palette.setColor(QPalette::Dark, QColor(0x9f, 0x9f, 0x9f));
    palette.setColor(QPalette::Shadow, QColor(0x76, 0x76, 0x76));
    palette.setColor(QPalette::Link, accent);
    // Disabled text is plainly lighter than enabled text, so a disabled
    // control reads as one at a glance, yet keeps 4.5:1 on every ground;
    // disabled fields (and our buttons) sink from white to the window.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x45, 0x45, 0x49));
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    return palette;
}

QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x2a, 0x2a, 0x2c), text(0xf5, 0xf5, 0xf7), accent(0x0a, 0x5f, 0xcc);
    // Disabled text well below enabled text, still 4.5:1 on every ground.
    const QColor secondary(0xbe, 0xbe, 0xc3), disabled(0xb0, 0xb0, 0xb5);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::AlternateBase, QColor(0x32, 0x32, 0x34));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x30, 0x30, 0x32));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, secondary);
    palette.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3c));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Light, QColor(0x50, 0x50, 0x52));
    palette.setColor(QPalette::Midlight, QColor(0x44, 0x44, 0x46));
    palette.setColor(QPalette::Mid, QColor(0x86, 0x86, 0x8c));
    palette.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1a));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Link, accent);
    for (const auto role : {QPalette::WindowText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, disabled);
    // The style fades a disabled pop-up menu's label into its face itself.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xd0, 0xd0, 0xd4));
    // Disabled controls of the style sink towards the window, so their
    // dimmed text keeps its contrast; the style's etching would blur it.
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(0x26, 0x26, 0x28));
    // Light equals the disabled Button colour here, so a highlight edge drawn with it vanishes
    // into the face.
    palette.setColor(QPalette::Disabled, QPalette::Light, QColor(0x26, 0x26, 0x28));
    // Disabled fields rise from the text background to the window's.
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    return palette;
}

QColor accentColor(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Highlight);
}

// Linearises each sRGB channel, weighs the three into a luminance from 0 to 1 and compares the
// lighter with the darker, so the order of the arguments does not matter. White against black
// gives (1 + 0.05) / (0 + 0.05) = 21; equal colours give 1.
double contrastRatio(const QColor &first, const QColor &second)
{
    const auto luminance = [](const QColor &color) {
        const auto channel = [](float value) {
            return value <= 0.04045f ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
            + 0.0722 * channel(color.blueF());
    };
    const double a = luminance(first), b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Blends each channel by the combined alpha and returns an opaque colour. Qt::gray (red 160) at
// 0.35 over a window of 236 gives 160 * 0.35 + 236 * 0.65, about 209.
QColor composited(const QColor &top, qreal opacity, const QColor &under)
{
    const qreal alpha = top.alphaF() * opacity;
    return QColor::fromRgbF(top.redF() * alpha + under.redF() * (1 - alpha),
                            top.greenF() * alpha + under.greenF() * (1 - alpha),
                            top.blueF() * alpha + under.blueF() * (1 - alpha));
}

QColor readableDimmedText(const QPalette &palette, const QColor &background)
{
    // The palette's disabled text where it reads there, else the nearest
    // colour that does.
    for (const QColor &dimmed : {palette.color(QPalette::Disabled, QPalette::WindowText),
                                 secondaryColor(palette)}) {
        // With room for the thin strokes of small text.
        if (contrastRatio(dimmed, background) >= 5.5)
            return dimmed;
    }
    // The last resort is returned without a test of its own, so a background close to the primary
    // text colour gets no guarantee from here.
    return primaryTextColor(palette);
}

// In lightPalette the disabled Button is the same white as the active one, so the window colour is
// returned. In darkPalette it has a colour of its own, which is returned as it is.
QColor disabledControlBackground(const QPalette &palette)
{
    // The palette's own disabled face where it has one, else the window.
    const QColor own = palette.color(QPalette::Disabled, QPalette::Button);
    return own != controlBackgroundColor(palette) ? own : palette.color(QPalette::Active, QPalette::Window);
}

QColor focusRingOn(const QPalette &palette, const QColor &fill)
{
    const QColor ring = focusRingColor(palette);
    // On a fill of the accent itself, an unchanged accent ring has a ratio of 1, so the
    // selection's text colour takes over. That colour is not tested against the fill.
    return contrastRatio(ring, fill) >= 3.0 ? ring : palette.color(QPalette::Active, QPalette::HighlightedText);
}

QColor secondaryColor(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::PlaceholderText);
}

QColor primaryTextColor(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::WindowText);
}

QColor controlBackgroundColor(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Button);
}

QColor textBackgroundColor(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Base);
}

QColor controlBorderColor(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Mid);
}

// Moves the accent away from the background in steps of 12 percent until it reaches 3:1 on both
// grounds. The accent of darkPalette starts near 2.4:1 on its window and passes after two steps;
// that of lightPalette passes at once.
QColor focusRingColor(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor base = textBackgroundColor(palette);
    const bool dark = isDarkAppearance(palette);
    QColor ring = accentColor(palette);
    // The limit ends the loop for colours that never get there: pure black, for one, stays black
    // however often it is lightened. The last colour tried is then returned.
    for (int step = 0; step < 20; ++step) {
        if (contrastRatio(ring, window) >= 3.0 && contrastRatio(ring, base) >= 3.0)
            break;
        ring = dark ? ring.lighter(112) : ring.darker(112);
    }
    return ring;
}

QFont headlineFont() { return sizedFont(13, QFont::Bold); }
QFont bodyFont() { return sizedFont(13, QFont::Normal); }
QFont captionFont() { return crisp(sizedFont(10, QFont::Normal)); }
QFont title3Font() { return sizedFont(15, QFont::Normal); }

// Takes the system's fixed-width family rather than the application's, so it cannot go through
// sizedFont; size and hinting match captionFont.
QFont monospacedCaptionFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(10);
    return crisp(font);
}

// A name in the table asks the desktop theme first and falls back to the bundled drawing. A name
// outside it goes straight to the drawing, so a new symbol needs a table row only if the theme
// should supply it.
QIcon symbolIcon(const QString &symbolName)
{
    initAppResources();
    const QIcon fallback(QStringLiteral(":/vexlo/icons/%1.svg").arg(symbolName));
    for (const SymbolInfo &info : symbolTable) {
        if (symbolName == QLatin1String(info.symbol))
            return QIcon::fromTheme(QLatin1String(info.themeName), fallback);
    }
    return fallback;
}

QPixmap tintedSymbol(const QString &symbolName, const QColor &color, int size,
                     qreal devicePixelRatio)
{
    // The symbol is requested in device pixels: size 16 at a ratio of 1.5 asks for 24. Setting the
    // ratio on the pixmap at the end makes those pixels cover the intended logical size.
    const int pixels = qRound(size * devicePixelRatio);
    QPixmap pixmap = symbolIcon(symbolName).pixmap(QSize(pixels, pixels));
    if (pixmap.isNull())
        return pixmap;
    {
        // SourceIn keeps the symbol's alpha and replaces its colours, so soft edges survive the
        // tint. The block ends the painter before the pixmap is changed again and returned.
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), color);
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

// The renderer is a child of the widget, which deletes it. The resources are registered here
// because paintEvent loads the image from them.
LogoImage::LogoImage(QWidget *parent) : QWidget(parent), m_renderer(new QSvgRenderer(this))
{
    initAppResources();
    setFixedSize(200, 40);
    setAccessibleName(QStringLiteral("Vexlo"));
}

LogoImage::~LogoImage() = default;

QString LogoImage::imageName() const
{
    return isDarkAppearance(palette()) ? QStringLiteral("LogoDark") : QStringLiteral("Logo");
}

void LogoImage::paintEvent(QPaintEvent *)
{
    const QString name = imageName();
    // The file is parsed only when the wanted name differs from the loaded one. The loaded name
    // starts empty, so the first paint loads the image.
    if (name != m_loadedName) {
        m_renderer->load(QStringLiteral(":/vexlo/images/%1.svg").arg(name));
        m_renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
        m_loadedName = name;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_renderer->render(&painter, QRectF(rect()));
}

void LogoImage::changeEvent(QEvent *event)
{
    // A repaint is enough, since paintEvent picks the image from the new palette itself.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace vexlo
