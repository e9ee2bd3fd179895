// Text of the shared widget kit, rendered on the offscreen platform and
// measured pixel by pixel in both appearances, enabled and disabled.
#include "contrast.h"
#include "support/test_sandbox.h"
#include "ui/appearance.h"
#include "ui/button_styles.h"
#include "ui/form_widgets.h"
#include "ui/log_box.h"
#include "ui/segment_control.h"
#include "ui/switch_toggle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTextEdit>
#include <QtTest/QtTest>

#include <functional>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Builds a control inside `holder` and answers the area of its text.
using TextSample = std::function<QRect(QWidget *holder)>;

// Gives the control its preferred size at a fixed spot and returns its rectangle less the inset,
// which keeps frame pixels from counting as text. With the default inset, a size hint of 100 by 30
// gives an area at (13, 13) of 94 by 24. The result is in the parent's coordinates, so the control
// must be a direct child of the holder for it to match the grabbed image.
QRect placed(QWidget *control, const QMargins &inset = QMargins(3, 3, 3, 3))
{
    control->move(10, 10);
    control->resize(control->sizeHint());
    return control->geometry().marginsRemoved(inset);
}

} // namespace

// Lets QTest carry the function through its data table and QFETCH. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(TextSample)

class ReadableTextTest : public QObject
{
    Q_OBJECT

private slots:
    // Crosses ten samples with two appearances and two enabled states, 40 rows in all, named like
    // "caption, dark, disabled". The table stores functions, not widgets, so each row builds its
    // control afresh under its own palette.
    void textReadsOnItsBackground_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<TextSample>("sample");

        const QList<QPair<const char *, TextSample>> samples{
            {"log lines",
             [](QWidget *holder) {
                 auto *box = new LogBox(holder);
                 box->setLines({QStringLiteral("[12:00:00] Download component is ready."),
                                QStringLiteral("[12:00:01] Downloading... 35%"),
                                QStringLiteral("[12:00:02] Download completed successfully.")});
                 box->move(10, 10);
                 box->resize(380, 80);
                 // The 380 by 80 box loses 8 pixels on each side, leaving 364 by 64 for the lines.
                 return box->geometry().adjusted(8, 8, -8, -8);
             }},
            {"primary button",
             [](QWidget *holder) {
                 auto *button = new ActionButton(PrimaryActionButtonStyle::shared(),
                                                 QStringLiteral("Download"), holder);
                 button->setSymbol(QStringLiteral("arrow.down.circle.fill"));
                 return placed(button);
             }},
            {"secondary button",
             [](QWidget *holder) {
                 return placed(new ActionButton(SecondaryActionButtonStyle::shared(),
                                                QStringLiteral("Browse"), holder));
             }},
            {"field text",
             [](QWidget *holder) {
                 QLineEdit *field = textField(QStringLiteral("Output folder path"), 300, holder);
                 field->setText(QStringLiteral("/home/robin/Downloads"));
                 return placed(field);
             }},
            {"field placeholder",
             [](QWidget *holder) {
                 // No text is set, so the placeholder is what gets drawn.
                 return placed(textField(QStringLiteral("Output folder path"), 300, holder));
             }},
            {"caption",
             [](QWidget *holder) {
                 auto *label = new QLabel(QStringLiteral("42% 0123456789%"), holder);
                 label->setFont(captionFont());
                 label->setForegroundRole(QPalette::PlaceholderText);
                 // The empty braces mean zero margins, not the default of 3: the whole label is
                 // measured.
                 return placed(label, {});
             }},
            {"switch label",
             [](QWidget *holder) {
                 auto *toggle = new SwitchToggle(QStringLiteral("Use cookies.txt"), holder);
                 // Takes the track's width and the spacing off the right edge, so that the switch
                 // itself is not measured as text.
                 return placed(toggle, {0, 0, SwitchToggle::trackWidth + SwitchToggle::labelSpacing, 0});
             }},
            {"chosen segment",
             [](QWidget *holder) {
                 auto *picker = new SegmentControl({QStringLiteral("MP3"), QStringLiteral("MP4")},
                                                   QStringLiteral("Format"), holder);
                 picker->setCurrentText(QStringLiteral("MP3"));
                 placed(picker);
                 // Nothing is shown yet, so the layout has to run now; otherwise the segments
                 // would not have their final positions and sizes when the area is worked out.
                 picker->layout()->activate();
                 QWidget *chosen = picker->segments().at(0);
                 // A segment's position is relative to its parent, while the image is of the
                 // holder, hence the mapping before the inset.
                 return QRect(chosen->mapTo(holder, QPoint(0, 0)), chosen->size()).adjusted(3, 3, -3, -3);
             }},
            {"other segment",
             [](QWidget *holder) {
                 auto *picker = new SegmentControl({QStringLiteral("MP3"), QStringLiteral("MP4")},
                                                   QStringLiteral("Format"), holder);
                 picker->setCurrentText(QStringLiteral("MP3"));
                 placed(picker);
                 picker->layout()->activate();
                 QWidget *other = picker->segments().at(1);
                 return QRect(other->mapTo(holder, QPoint(0, 0)), other->size()).adjusted(3, 3, -3, -3);
             }},
            {"pop-up menu",
             [](QWidget *holder) {
                 auto *picker = new QComboBox(holder);
                 picker->addItem(QStringLiteral("1080p"));
                 const QRect area = placed(picker);
                 // Keeps only the left half, where the text starts, so the arrow at the other end
                 // is not measured. An area 94 wide is cut to 47.
                 return area.adjusted(0, 0, -area.width() / 2, 0);
             }},
        };
        for (const bool dark : {false, true}) {
            for (const bool enabled : {true, false}) {
                for (const auto &[name, sample] : samples) {
                    QTest::addRow("%s, %s, %s", name, dark ? "dark" : "light",
                                  enabled ? "enabled" : "disabled")
                        << dark << enabled << sample;
                }
            }
        }
    }

    // At least a quarter of a text's pixels, its strokes, reach 4.5:1
    // against the background they are drawn on (WCAG AA for body text).
    void textReadsOnItsBackground()
    {
        QFETCH(bool, dark);
        QFETCH(bool, enabled);
        QFETCH(TextSample, sample);

        // Set before any widget exists, so controls that take colours while being built see the
        // right ones. The palette is application-wide, and each row sets its own rather than
        // relying on the row before.
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        QWidget holder;
        holder.setAutoFillBackground(true);
        holder.resize(400, 100);
        // The control is made before show(), because a child added to a visible parent stays
        // hidden until it is shown itself.
        const QRect area = sample(&holder);
        // Disabling the holder disables its children as well, so samples need not know about the
        // state.
        holder.setEnabled(enabled);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        const QImage image = holder.grab().toImage();

        // At 0.75 the ink is the pixel three quarters of the way up the sorted contrasts. With 200
        // text pixels that is index 150, so the 50 pixels from there on have at least the measured
        // ratio. The paler pixels of smoothed edges fall lower and do not decide the result.
        const TextContrast measured = measureText(image, area, 0.75);
        // An area of one flat colour has no text pixels and a ratio of 1, so this check reports
        // the missing text before the contrast check can blame the colours.
        QVERIFY2(measured.textPixels > 30, "no text drawn");
        QVERIFY2(measured.ratio >= 4.5,
                 qPrintable(QStringLiteral("%1 on %2: %3:1")
                                .arg(measured.ink.name(), measured.background.name())
                                .arg(measured.ratio, 0, 'f', 2)));
    }

    // The disabled look stays recognisable: dimmer text or a grayer fill.
    void disabledLooksDisabled()
    {
        // Each style is compared by the part expected to change: the fill for the primary button,
        // the text for the secondary one. The palette's own text colour covers widgets that draw
        // straight from it.
        for (const QPalette &palette : {lightPalette(), darkPalette()}) {
            const auto &primary = PrimaryActionButtonStyle::shared();
            QVERIFY(primary.background(palette, false) != primary.background(palette, true));
            const auto &secondary = SecondaryActionButtonStyle::shared();
            QVERIFY(secondary.foreground(palette, false) != secondary.foreground(palette, true));
            QVERIFY(palette.color(QPalette::Disabled, QPalette::Text)
                    != palette.color(QPalette::Active, QPalette::Text));
        }
    }

    // Secondary text sits between the text and its background and keeps
    // 4.5:1 against the text background and the window.
    void secondaryColourKeepsItsContrast()
    {
        for (const QPalette &palette : {lightPalette(), darkPalette()}) {
            const QColor secondary = secondaryColor(palette);
            // The ratio runs from 1 for equal colours to 21 for black on white, (1 + 0.05) / (0 +
            // 0.05), and does not depend on the order of the arguments.
            QVERIFY(wcagContrast(secondary, textBackgroundColor(palette)) >= 4.5);
            QVERIFY(wcagContrast(secondary, palette.color(QPalette::Window)) >= 4.5);
            // The comparison is strict, so a secondary colour equal to the primary one fails even
            // though it would be readable.
            QVERIFY(wcagContrast(secondary, textBackgroundColor(palette))
                    < wcagContrast(primaryTextColor(palette), textBackgroundColor(palette)));
            QCOMPARE(wcagContrast(Qt::white, accentColor(palette)) >= 4.5, true);
        }
    }
};

VEXLO_TEST_MAIN(ReadableTextTest)
#include "tst_readable_text.moc"
