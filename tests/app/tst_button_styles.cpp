/*
 * Paints the action button styles into transparent images and compares single pixels with palette
 * colours, so fills, labels, outlines and opacity are checked without a visible window. Most cases
 * go through one drawing helper that calls a style directly; the last one renders a live
 * ActionButton, which shows that its down and disabled states reach the style. Pixel positions are
 * tied to the image sizes and to a corner radius of 6, so a change to the geometry means choosing
 * new sample points.
 */
#include "ui/appearance.h"
#include "ui/button_styles.h"
#include "support/test_sandbox.h"

#include <QImage>
#include <QPainter>
#include <QtTest/QtTest>

using namespace vexlo;

// Draws the styles into transparent images and reads their pixels.
class ButtonStylesTest : public QObject
{
    Q_OBJECT

private:
    // The style gets the whole image as its rectangle and the fixed light palette, so the expected
    // colours do not depend on the desktop theme.
    static QImage draw(const ActionButtonStyle &style, QSize size, bool enabled, bool pressed,
                       const QString &text = QStringLiteral("Go"))
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // Starting from full transparency means that the alpha read back later is exactly what the
        // style painted.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        style.draw(painter, QRectF(QPointF(0, 0), QSizeF(size)), lightPalette(), text, {},
                   enabled, pressed);
        return image;
    }

    // A pixel in the fill, away from the label and the outline.
    static QColor fillPixel(const QImage &image) { return image.pixelColor(8, image.height() / 2); }

    // Alpha is compared as well as colour. The tolerance covers rounding in the premultiplied
    // format: red 160 at alpha 89 is stored as 56 and reads back as 160, but other values can come
    // back one step off.
    static bool sameColor(const QColor &a, const QColor &b, int tolerance = 3)
    {
        return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
            && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
    }

    // True when some pixel of the label is (nearly) this colour.
    static bool labelContains(const QImage &image, const QColor &color)
    {
        // The margins keep the outline and corners out of the search. In a 120 by 30 image it
        // covers x 14 to 105 and y 4 to 25. The wider tolerance of 10 allows for antialiased glyph
        // edges.
        for (int y = 4; y < image.height() - 4; ++y)
            for (int x = 14; x < image.width() - 14; ++x)
                if (sameColor(image.pixelColor(x, y), color, 10))
                    return true;
        return false;
    }

private slots:
    // Widgets inherit the application palette, so the live button starts from the same palette as
    // the direct draws.
    void initTestCase() { QApplication::setPalette(lightPalette()); }

    void metrics()
    {
        const auto &primary = PrimaryActionButtonStyle::shared();
        const auto &secondary = SecondaryActionButtonStyle::shared();
        QCOMPARE(primary.padding(), QMargins(14, 7, 14, 7));
        QCOMPARE(secondary.padding(), QMargins(12, 6, 12, 6));
        QCOMPARE(primary.font().pixelSize(), 13);
        QCOMPARE(secondary.font().pixelSize(), 13);
        QCOMPARE(primary.font().weight(), QFont::DemiBold);
        QCOMPARE(secondary.font().weight(), QFont::Medium);
        QCOMPARE(primary.opacity(true), 0.82);
        QCOMPARE(secondary.opacity(true), 0.72);
        QCOMPARE(primary.opacity(false), 1.0);
        QCOMPARE(secondary.opacity(false), 1.0);

        ActionButton button(primary, QStringLiteral("Download"));
        const QFontMetrics metrics(primary.font());
        // The hint is the text size plus the padding on both sides: 14 + 14 = 28 across and 7 + 7
        // = 14 down. No symbol is set here, so nothing else adds to the width.
        QCOMPARE(button.sizeHint(), QSize(metrics.horizontalAdvance(QStringLiteral("Download")) + 28,
                                          metrics.height() + 14));
    }

    void primaryColours_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("label");
        QColor gray(Qt::gray);
        gray.setAlphaF(0.35f);
        QTest::newRow("enabled") << true << lightPalette().color(QPalette::Highlight)
                                 << QColor(Qt::white);
        // White would read at 1.5:1 on the pale gray; the label is dimmed text.
        QTest::newRow("disabled") << false << gray << secondaryColor(lightPalette());
    }

    void primaryColours()
    {
        QFETCH(bool, enabled);
        QFETCH(QColor, fill);
        QFETCH(QColor, label);
        const QImage image =
            draw(PrimaryActionButtonStyle::shared(), QSize(120, 30), enabled, false);
        // On failure the pixel is printed with its alpha first, because the disabled fill differs
        // in alpha too.
        QVERIFY2(sameColor(fillPixel(image), fill), qPrintable(fillPixel(image).name(QColor::HexArgb)));
        QVERIFY(labelContains(image, label));
    }

    void fullWidthPrimaryIsFilledWithRoundedCorners()
    {
        const QImage image = draw(PrimaryActionButtonStyle::shared(), QSize(400, 30), true, false);
        const QColor accent = lightPalette().color(QPalette::Highlight);
        // The samples lie 3 pixels from the left and right ends and 2 from the top, so a fill that
        // stopped short of the full width would miss them.
        QVERIFY(sameColor(image.pixelColor(3, 15), accent));
        QVERIFY(sameColor(image.pixelColor(396, 15), accent));
        QVERIFY(sameColor(image.pixelColor(200, 2), accent));
        // Radius 6: the very corner is outside the shape, a little further in is inside.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        // The centre of a corner pixel is 5.5 pixels from the arc's centre on each axis, about 7.8
        // in a straight line. That is well beyond the radius of 6, so even antialiasing leaves its
        // alpha at exactly 0.
        QCOMPARE(image.pixelColor(399, 29).alpha(), 0);
        QVERIFY(sameColor(image.pixelColor(6, 6), accent));
    }

    // Disabled, the face sinks to the window and the label dims: it reads
    // as disabled at a glance.
    void secondarySinksAndDimsItsTextWhenDisabled()
    {
        const auto &style = SecondaryActionButtonStyle::shared();
        const QPalette palette = lightPalette();
        const QImage enabled = draw(style, QSize(120, 30), true, false);
        const QImage disabled = draw(style, QSize(120, 30), false, false);
        QVERIFY(sameColor(fillPixel(enabled), palette.color(QPalette::Button)));
        QVERIFY(sameColor(fillPixel(disabled), disabledControlBackground(palette)));
        // Without this check, a sunken colour too close to the normal face would let the line
        // above pass with no visible change.
        QVERIFY(!sameColor(fillPixel(disabled), palette.color(QPalette::Button)));
        QVERIFY(labelContains(enabled, palette.color(QPalette::WindowText)));
        QVERIFY(!labelContains(disabled, palette.color(QPalette::WindowText)));
        QVERIFY(labelContains(disabled, palette.color(QPalette::Disabled, QPalette::WindowText)));
        // The outline is there either way.
        QCOMPARE(enabled.pixelColor(60, 0), disabled.pixelColor(60, 0));
        // Row 0 must differ from the face colour, otherwise the comparison above could pass with
        // no outline drawn.
        QVERIFY(!sameColor(enabled.pixelColor(60, 0), palette.color(QPalette::Button)));
    }

    void pressedSecondaryIsDrawnAtItsOpacity()
    {
        const auto &style = SecondaryActionButtonStyle::shared();
        const QImage normal = draw(style, QSize(120, 30), true, false);
        const QImage pressed = draw(style, QSize(120, 30), true, true);
        QCOMPARE(fillPixel(normal).alpha(), 255);
        // 255 * 0.72 is 183.6, so about 184 is expected, give or take one for rounding.
        QVERIFY(qAbs(fillPixel(pressed).alpha() - qRound(255 * 0.72)) <= 1);
        // Outline included.
        const int outlineAlpha = normal.pixelColor(60, 0).alpha();
        // The outline's own alpha is measured first and then scaled, so it need not be opaque. Two
        // roundings are involved, hence the tolerance of 2.
        QVERIFY(qAbs(pressed.pixelColor(60, 0).alpha() - qRound(outlineAlpha * 0.72)) <= 2);
    }

    void buttonDrawsItsPressedAndDisabledStates()
    {
        ActionButton button(PrimaryActionButtonStyle::shared(), QStringLiteral("Download"));
        button.setSymbol(QStringLiteral("arrow.down.circle.fill"));
        // Sized after the symbol is set, so that the hint is taken from the button's final
        // content.
        button.resize(button.sizeHint());
        const auto render = [&button] {
            QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            // Empty render flags leave out the window background that render() draws by default,
            // which would otherwise hide the button's own alpha.
            button.render(&image, {}, {}, QWidget::RenderFlags());
            return image;
        };
        QCOMPARE(fillPixel(render()).alpha(), 255);
        button.setDown(true);
        // 255 * 0.82 gives 209.
        QVERIFY(qAbs(fillPixel(render()).alpha() - qRound(255 * 0.82)) <= 1);
        button.setDown(false);
        button.setEnabled(false);
        // The button was released first, so only the disabled fill counts here: 255 * 0.35 gives
        // 89.
        QVERIFY(qAbs(fillPixel(render()).alpha() - qRound(255 * 0.35)) <= 1);
    }
};

VEXLO_TEST_MAIN(ButtonStylesTest)
#include "tst_button_styles.moc"
