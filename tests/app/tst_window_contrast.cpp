// Every kind of text in every window, drawn with the palette the running
// application applies (the same code at start-up and when the desktop's
// appearance changes), reads at 4.5:1, enabled and disabled; the edges of
// controls and the focus ring show at 3:1.
#include "app/about_view.h"
#include "bulk/bulk_download_view.h"
#include "bulk/bulk_download_view_model.h"
#include "cutter/media_cutter_view.h"
#include "cutter/media_cutter_view_model.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"
#include "support/test_sandbox.h"
#include "ui/appearance.h"
#include "ui/button_styles.h"
#include "ui/form_widgets.h"
#include "ui/log_box.h"
#include "options/more_options_view.h"
#include "ui/switch_toggle.h"
#include "ui/readable_style.h"
#include "ui/system_appearance.h"
#include "../ui/contrast.h"

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QGridLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyleFactory>
#include <QAbstractButton>
#include <QtTest/QtTest>

#include <functional>
#include <vector>
#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

using WindowMaker = std::function<std::unique_ptr<QWidget>()>;

// The widgets whose text a user reads, with the area of that text.
QList<QPair<QWidget *, QRect>> textAreas(QWidget *window)
{
    QList<QPair<QWidget *, QRect>> areas;
    // Maps each area into the window's coordinates, because the picture it is measured in is taken
    // of the whole window. The inset keeps a control's border from being counted as text, and
    // widgets under 8 pixels either way are left out.
    const auto add = [&](QWidget *widget, const QMargins &inset) {
        if (!widget->isVisibleTo(window) || widget->width() < 8 || widget->height() < 8)
            return;
        const QRect local = widget->rect().marginsRemoved(inset);
        areas.append({widget, QRect(widget->mapTo(window, local.topLeft()), local.size())});
    };
    for (QLabel *label : window->findChildren<QLabel *>()) {
        // A label that shows a picture has no text to measure.
        if (!label->text().isEmpty() && label->pixmap().isNull())
            add(label, {});
    }
    for (QLineEdit *field : window->findChildren<QLineEdit *>()) {
        // A placeholder is text to be read as well, so an unfilled field counts if it has one.
        if (!field->text().isEmpty() || !field->placeholderText().isEmpty())
            add(field, {4, 4, 4, 4});
    }
    for (ActionButton *button : window->findChildren<ActionButton *>())
        add(button, {3, 3, 3, 3});
    for (SwitchToggle *toggle : window->findChildren<SwitchToggle *>()) {
        // The right margin takes off the track and the gap before it, leaving the label alone; the
        // track's colours would otherwise be measured as text.
        if (!toggle->text().isEmpty())
            add(toggle, {0, 0, SwitchToggle::trackWidth + SwitchToggle::labelSpacing, 0});
    }
    for (QComboBox *picker : window->findChildren<QComboBox *>())
        add(picker, {3, 3, picker->width() / 2, 3});
    for (LogBox *log : window->findChildren<LogBox *>())
        add(log, {8, 8, 8, 8});
    return areas;
}

void switchAppearance(bool dark)
{
    // As a desktop does: a new style with its own palette; the running
    // application follows by itself.
    if (dark)
        QApplication::setStyle(new StandInDarkDesktopStyle);
    else
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QCoreApplication::processEvents();
    // A second pass delivers events that were posted while the first one ran.
    QCoreApplication::processEvents();
}

} // namespace

// Lets a WindowMaker travel through a test column and QFETCH. The macro specialises a template of
// Qt's, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(WindowMaker)

class WindowContrastTest : public QObject
{
    Q_OBJECT

private slots:
    // The whole class rests on this: without it switchAppearance would leave the bare desktop
    // style in place, and the checks for ReadableStyle would fail.
    void initTestCase()
    {
        // What VexloApp does at start-up.
        followSystemAppearance();
    }

    void textReads_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<WindowMaker>("make");
        // Rows carry makers and not windows, so each window is built when its row runs and goes
        // away with it. The contents set here give fields and log real text to measure, beside the
        // placeholders.
        const QList<QPair<const char *, WindowMaker>> windows{
            {"main",
             [] {
                 auto window = std::make_unique<MainWindowView>();
                 window->viewModel()->setUrlText(QStringLiteral("https://www.youtube.com/watch?v=x"));
                 window->viewModel()->addLog(QStringLiteral("Download completed successfully."));
                 return std::unique_ptr<QWidget>(std::move(window));
             }},
            {"bulk",
             [] {
                 auto window = std::make_unique<BulkDownloadView>();
                 window->viewModel()->setUrlsText(QStringLiteral("https://youtu.be/a"));
                 return std::unique_ptr<QWidget>(std::move(window));
             }},
            {"cutter",
             [] {
                 auto window = std::make_unique<MediaCutterView>();
                 window->viewModel()->setSelectedFilePath(QStringLiteral("/home/robin/Talk.mov"));
                 window->viewModel()->setOutputFileName(QStringLiteral("Talk_cut"));
                 return std::unique_ptr<QWidget>(std::move(window));
             }},
            {"about", [] { return std::unique_ptr<QWidget>(std::make_unique<AboutView>()); }},
        };
        // Two appearances, two states and four windows make 16 rows.
        for (const bool dark : {false, true}) {
            for (const bool enabled : {true, false}) {
                for (const auto &[name, make] : windows)
                    QTest::addRow("%s, %s, %s", name, dark ? "dark" : "light",
                                  enabled ? "enabled" : "disabled")
                        << dark << enabled << make;
            }
        }
    }

    void textReads()
    {
        QFETCH(bool, dark);
        QFETCH(bool, enabled);
        QFETCH(WindowMaker, make);
        std::unique_ptr<QWidget> window = make();
        // expandedTo takes the larger value in each direction: a hint of 600 by 900 becomes 840 by
        // 900.
        window->resize(window->sizeHint().expandedTo(window->minimumSizeHint()).expandedTo({840, 760}));
        // Disabling the window disables its children with it, so one call covers all the controls.
        window->setEnabled(enabled);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The desktop changes its appearance while the window is open.
        switchAppearance(dark);
        // Waits until the application's palette has followed the new style; a picture taken
        // earlier could show the old colours.
        QTRY_COMPARE(QApplication::palette().color(QPalette::Window),
                     (dark ? darkPalette() : lightPalette()).color(QPalette::Window));
        // A desktop's change replaces the style, so this checks that the readable one was put back
        // around it.
        QVERIFY(qobject_cast<ReadableStyle *>(QApplication::style()));
        // Lets the widgets take in the new palette and style before the picture is taken.
        QCoreApplication::processEvents();
        const QImage image = window->grab().toImage();
        const auto areas = textAreas(window.get());
        // Without this, a search that found no widgets would pass, as the loop would have nothing
        // to check.
        QVERIFY(areas.size() > 3);
        for (const auto &[widget, area] : areas) {
            const TextContrast measured = measureText(image, area, 0.75);
            if (measured.textPixels < 20)
                continue; // an empty field or box
            // Labels are named by their text and other widgets by their accessible name, so that a
            // failure says which one is hard to read.
            const auto *label = qobject_cast<QLabel *>(widget);
            const QString what = widget->metaObject()->className() + QStringLiteral(" \"")
                + (label ? label->text() : widget->accessibleName()) + QStringLiteral("\"");
            QVERIFY2(measured.ratio >= 4.5,
                     qPrintable(QStringLiteral("%1: %2 on %3, %4:1")
                                    .arg(what, measured.ink.name(), measured.background.name())
                                    .arg(measured.ratio, 0, 'f', 2)));
        }
    }

    // A disabled control reads as disabled at a glance, in both
    // appearances: as the running application draws it, its text is
    // plainly weaker than when enabled, or its face sinks from the one it
    // has enabled. Each kind of control of the windows, side by side.
    void disabledLooksDisabled_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void disabledLooksDisabled()
    {
        QFETCH(bool, dark);
        QWidget holder;
        holder.setAutoFillBackground(true);
        auto *grid = new QGridLayout(&holder);
        using Make = std::function<QWidget *(QWidget *)>;
        // Each function is called twice per row, so the two controls compared differ in nothing
        // but their enabled state.
        const QList<QPair<QString, Make>> kinds{
            {QStringLiteral("secondary button"),
             [](QWidget *p) { return new ActionButton(SecondaryActionButtonStyle::shared(), QStringLiteral("Stop"), p); }},
            {QStringLiteral("primary button"),
             [](QWidget *p) { return new ActionButton(PrimaryActionButtonStyle::shared(), QStringLiteral("Download"), p); }},
            {QStringLiteral("field"),
             [](QWidget *p) {
                 // A filled field and an empty one are separate kinds because text and placeholder
                 // are drawn in different colours, and each has to weaken when disabled.
                 QLineEdit *field = textField(QStringLiteral("cookies.txt path"), 300, p);
                 field->setText(QStringLiteral("/home/robin/cookies.txt"));
                 return field;
             }},
            {QStringLiteral("empty field"), [](QWidget *p) { return textField(QStringLiteral("cookies.txt path"), 300, p); }},
            {QStringLiteral("switch"), [](QWidget *p) { return new SwitchToggle(QStringLiteral("Use Proxies"), p); }},
            {QStringLiteral("picker"),
             [](QWidget *p) {
                 auto *box = new QComboBox(p);
                 box->addItem(QStringLiteral("Firefox"));
                 return box;
             }},
            {QStringLiteral("check box"), [](QWidget *p) { return new QCheckBox(QStringLiteral("Sponsor"), p); }},
            {QStringLiteral("number box"),
             [](QWidget *p) {
                 auto *box = new QSpinBox(p);
                 box->setRange(1, 100000);
                 box->setValue(1000);
                 return box;
             }},
        };
        QList<QPair<QWidget *, QWidget *>> pairs;
        for (int row = 0; row < kinds.size(); ++row) {
            QWidget *on = kinds.at(row).second(&holder);
            QWidget *off = kinds.at(row).second(&holder);
            off->setEnabled(false);
            // Left alignment keeps a control at its own width and does not stretch it to the
            // column, so both of a pair have the same size. The pixel comparison below depends on
            // that.
            grid->addWidget(on, row, 0, Qt::AlignLeft);
            grid->addWidget(off, row, 1, Qt::AlignLeft);
            pairs.append(qMakePair(on, off));
        }
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        switchAppearance(dark);
        QTRY_COMPARE(isDarkAppearance(QApplication::palette()), dark);
        QCoreApplication::processEvents();
        const QImage image = holder.grab().toImage();
        QStringList alike;
        for (int row = 0; row < pairs.size(); ++row) {
            // The controls are direct children of the holder, so their geometry is already in the
            // picture's coordinates. Two pixels come off each side: 100 by 30 leaves 96 by 26.
            const auto areaOf = [](QWidget *control) {
                return control->geometry().adjusted(2, 2, -2, -2);
            };
            const TextContrast on = measureText(image, areaOf(pairs.at(row).first), 0.75);
            const TextContrast off = measureText(image, areaOf(pairs.at(row).second), 0.75);
            // If the enabled text stands at 10:1, the disabled one counts as weaker from 8:1
            // downwards.
            const bool weaker = off.ratio <= 0.8 * on.ratio;
            // Compares the two faces with each other and not with the window; equal faces give
            // exactly 1.
            const bool sunk = wcagContrast(on.background, off.background) >= 1.08;
            // Or a part of it (a check box's box) sinks: the two drawings
            // differ in a good share of their pixels.
            const QRect a = areaOf(pairs.at(row).first), b = areaOf(pairs.at(row).second);
            int differing = 0;
            // Pixels are paired by their distance from each area's own corner. The loop runs over
            // the enabled control's size, which is why both must be equally large.
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    if (wcagContrast(image.pixelColor(a.x() + x, a.y() + y), image.pixelColor(b.x() + x, b.y() + y)) >= 1.15)
                        ++differing;
            // In an area of 96 by 26, which is 2496 pixels, at least 125 must differ.
            const bool partSunk = differing >= 0.05 * a.width() * a.height();
            // One of the three signs is enough. Kinds that show none are gathered and reported
            // together, so one run names them all.
            if (!weaker && !sunk && !partSunk)
                alike << QStringLiteral("%1: %2:1 on %3 enabled, %4:1 on %5 disabled")
                             .arg(kinds.at(row).first)
                             .arg(on.ratio, 0, 'f', 2).arg(on.background.name())
                             .arg(off.ratio, 0, 'f', 2).arg(off.background.name());
        }
        QVERIFY2(alike.isEmpty(), qPrintable(alike.join(u'\n')));
    }

    // Every control that takes the focus shows that it has it, however it
    // got it: the focused drawing differs from the unfocused one by a line
    // that stands out at 3:1.
    void focusShows_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void focusShows()
    {
        QFETCH(bool, dark);
        std::vector<std::unique_ptr<QWidget>> windows;
        windows.push_back(std::make_unique<MainWindowView>());
        windows.push_back(std::make_unique<BulkDownloadView>());
        windows.push_back(std::make_unique<MediaCutterView>());
        // These casts are unchecked and rely on the order in which the windows were added above.
        static_cast<MainWindowView *>(windows.at(0).get())->viewModel()->setUrlText(QStringLiteral("https://youtu.be/a"));
        static_cast<BulkDownloadView *>(windows.at(1).get())->viewModel()->setUrlsText(QStringLiteral("https://youtu.be/a"));
        switchAppearance(dark);
        QStringList unseen;
        for (const std::unique_ptr<QWidget> &window : windows) {
            window->resize(1000, 1400);
            window->show();
            // Keyboard focus belongs to the active window; in an inactive one setFocus would not
            // give the control focus, and the two pictures would be alike.
            QApplication::setActiveWindow(window.get());
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            for (QWidget *control : window->findChildren<QWidget *>()) {
                // Leaves out what a user cannot tab to: hidden or disabled controls, those that
                // pass their focus on to another widget, and the inner parts that Qt names with
                // "qt_", such as the line edit inside a spin box.
                if (!control->isVisible() || !control->isEnabled() || !(control->focusPolicy() & Qt::TabFocus)
                    || control->focusProxy() || control->objectName().startsWith(QLatin1String("qt_")))
                    continue;
                // Takes the focus away first. A control that already had it would look the same in
                // both pictures and be reported wrongly.
                window->setFocus();
                QCoreApplication::processEvents();
                // Three pixels wider on each side, because a ring may be drawn outside the
                // control, then cut to the window so that a control at its edge does not reach
                // beyond the picture.
                const QRect box = QRect(control->mapTo(window.get(), QPoint(0, 0)), control->size())
                                      .adjusted(-3, -3, 3, 3)
                                      .intersected(window->rect());
                const QImage before = window->grab(box).toImage();
                // The reason given is not a keyboard one, so a ring drawn just for the Tab key
                // would fail here.
                control->setFocus(Qt::OtherFocusReason);
                QCoreApplication::processEvents();
                const QImage after = window->grab(box).toImage();
                // A changed pixel stands out against what it covered, or
                // against the window around the control.
                const QColor around = window->palette().color(QPalette::Window);
                int standing = 0;
                // Starts at 1, the contrast of a colour with itself. It is used in the failure
                // message and does not decide the result.
                double strongest = 1;
                for (int y = 0; y < after.height(); ++y)
                    for (int x = 0; x < after.width(); ++x) {
                        const QColor now = after.pixelColor(x, y);
                        const double change = wcagContrast(before.pixelColor(x, y), now);
                        strongest = std::max(strongest, change);
                        // The second case covers a grey outline that turns into a coloured ring:
                        // the change may be just 1.4:1, yet the new colour stands at 4:1 against
                        // the window. The floor of 1.3 keeps unchanged dark pixels, such as text,
                        // from counting.
                        if (change >= 3.0 || (change >= 1.3 && wcagContrast(now, around) >= 3.0))
                            ++standing;
                    }
                // At least a line along one side.
                if (standing < qMin(box.width(), box.height()))
                    unseen << QStringLiteral("%1 %2 (%3, %4 %5)").arg(QLatin1String(control->metaObject()->className()),
                                                              control->accessibleName().isEmpty() ? control->objectName() : control->accessibleName())
                                  .arg(standing).arg(strongest).arg(control->hasFocus());
            }
            // Out of the way before the next window asks to become active.
            window->hide();
        }
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(u'\n')));
    }

    // Outlines and the focus ring against the window and the text
    // background, as drawn: a field's left edge, with and without focus.
    void everyTabStopHasAName_data()
    {
        QTest::addColumn<WindowMaker>("make");
        QTest::newRow("main") << WindowMaker([] { return std::unique_ptr<QWidget>(std::make_unique<MainWindowView>()); });
        QTest::newRow("bulk") << WindowMaker([] { return std::unique_ptr<QWidget>(std::make_unique<BulkDownloadView>()); });
        QTest::newRow("cutter") << WindowMaker([] { return std::unique_ptr<QWidget>(std::make_unique<MediaCutterView>()); });
        QTest::newRow("about") << WindowMaker([] { return std::unique_ptr<QWidget>(std::make_unique<AboutView>()); });
    }

    // A screen reader names every control the keyboard reaches.
    void everyTabStopHasAName()
    {
        QFETCH(WindowMaker, make);
        std::unique_ptr<QWidget> window = make();
        QStringList unnamed;
        // The window is never shown here, so isVisible would be false throughout. isHidden is true
        // just for children that were hidden on purpose, which are the ones to leave out.
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            // A combo box's list lives in a pop-up of its own, reached through the box.
            if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy()
                || widget->isHidden() || widget->window() != window.get()
                || widget->objectName().startsWith(QLatin1String("qt_")))
                continue;
            // A button's own text serves as its name, so one with text needs no accessible name;
            // an icon button does.
            const auto *button = qobject_cast<QAbstractButton *>(widget);
            if (widget->accessibleName().isEmpty() && !(button && !button->text().isEmpty()))
                unnamed << QLatin1String(widget->metaObject()->className()) + QLatin1Char(' ')
                               + widget->objectName();
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    void edgesShow_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void edgesShow()
    {
        QFETCH(bool, dark);
        QWidget holder;
        holder.setAutoFillBackground(true);
        auto *field = new QLineEdit(&holder);
        // Placed by hand and not by a layout, so the test knows which pixels to read: the field's
        // left edge is at column 10.
        field->setGeometry(10, 10, 200, field->sizeHint().height());
        auto *other = new QLineEdit(&holder);
        other->setGeometry(10, 50, 200, other->sizeHint().height());
        holder.resize(240, 100);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        switchAppearance(dark);
        // Style and palette are both awaited, because the colours below are computed from the
        // palette and the pictures are drawn by the style.
        QTRY_VERIFY(qobject_cast<ReadableStyle *>(QApplication::style()));
        QTRY_COMPARE(isDarkAppearance(QApplication::palette()), dark);
        const QPalette palette = QApplication::palette();
        const QColor window = palette.color(QPalette::Window);
        // An edge lies between the window and the text background, so its colour has to stand out
        // against both. This checks the computed colours; the rest of the test checks what is
        // drawn.
        for (const QColor &under : {window, textBackgroundColor(palette)}) {
            QVERIFY(wcagContrast(controlBorderColor(palette), under) >= 3.0);
            QVERIFY(wcagContrast(focusRingColor(palette), under) >= 3.0);
        }

        // Gives the focus to the second field, so that the first picture shows the other one with
        // its plain outline.
        other->setFocus();
        // Reads columns 10 to 12 in the field's middle row and keeps the best contrast, so the
        // line may lie on any of the three. The search starts at 1, the lowest ratio there is.
        const auto strongestEdge = [&](const QImage &image) {
            double best = 1;
            const int y = field->geometry().center().y();
            for (int x = field->x(); x < field->x() + 3; ++x)
                best = std::max(best, wcagContrast(QColor(image.pixel(x, y)), window));
            return best;
        };
        QVERIFY(strongestEdge(holder.grab().toImage()) >= 3.0);
        // The field can hold the focus only in an active window, and activation may take a moment,
        // hence the wait before the second picture.
        holder.activateWindow();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        const QImage focused = holder.grab().toImage();
        QVERIFY(strongestEdge(focused) >= 3.0);
        // The plain outline already passed the scan above, so that alone does not prove a ring.
        // This reads one fixed pixel, column 11, while the field has the focus.
        const QColor ring = focused.pixel(field->x() + 1, field->geometry().center().y());
        QVERIFY2(wcagContrast(ring, window) >= 3.0, qPrintable(ring.name()));
    }
};

VEXLO_TEST_MAIN(WindowContrastTest)
#include "tst_window_contrast.moc"
