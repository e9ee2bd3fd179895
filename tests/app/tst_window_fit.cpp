// Every window at the size it opens with, on the screens people have: a
// laptop's 1366x768 and the smallest desktop's 800x600, in English, in the
// pseudo-locale (every text 40 % longer) and mirrored right to left (one
// run each). No text is clipped, nothing overlaps, every control can be
// reached, and the main window shows what a download needs without
// scrolling.
#include "app/app_history.h"
#include "app/app_translations.h"
#include "app/auxiliary_windows.h"
#include "app/components_view.h"
#include "app/vexlo_app.h"
#include "app/window_opener.h"
#include "bulk/bulk_download_view.h"
#include "bulk/bulk_download_view_model.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"
#include "platform/settings.h"
#include "support/layout_check.h"
#include "support/test_sandbox.h"
#include "options/more_options_view.h"
#include "ui/system_appearance.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyleFactory>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest/QtTest>

#include <functional>

namespace vexlo {
// Puts a main window's model into the downloading state without starting a download, so that the
// tests can lay out the window as it looks in the middle of one.
class MainWindowModelAccess
{
public:
    static void setDownloading(MainWindowViewModel &model, bool downloading)
    {
        model.setIsDownloading(downloading);
        // Any value between empty and full would do for the layout; leaving the state puts the bar
        // back to 0.
        model.setDownloadProgress(downloading ? 42 : 0);
    }
};
} // namespace vexlo

using namespace vexlo;
using namespace vexlo::test;

namespace {

// The screen of this run: VEXLO_TEST_SCREEN, as "1366x768".
QSize screenSize()
{
    // "800x600" splits into two parts and gives 800 by 600. An unset variable, or one without
    // exactly one "x", falls back to the laptop size.
    const QList<QByteArray> parts = qgetenv("VEXLO_TEST_SCREEN").split('x');
    return parts.size() == 2 ? QSize(parts.at(0).toInt(), parts.at(1).toInt()) : QSize(1366, 768);
}

// The offscreen platform with that one screen, framing its windows.
QByteArray platformWithScreen(const QString &folder, QSize size)
{
    const QString path = folder + QStringLiteral("/screen.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the screen layout");
    // Frame margins are switched on so that frameGeometry is larger than the window's content, as
    // on a real desktop. The fixed 96 dpi and ratio of 1 make a logical pixel equal to a screen
    // pixel.
    file.write(QStringLiteral(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true,
        "screens": [{"name": "Screen", "x": 0, "y": 0, "width": %1, "height": %2,
                     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(size.width())
                   .arg(size.height())
                   .toUtf8());
    // The platform plugin reads the layout from a file named in its argument. The file is closed
    // when this function returns, before main creates the application that reads it.
    return "offscreen:configfile=" + QFile::encodeName(path);
}

// The whole box in window coordinates, including parts that are scrolled away or cut off. `window`
// must be an ancestor of `widget`, as mapTo requires.
QRect boxIn(const QWidget *widget, const QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The part of the window where `widget` shows now, without scrolling.
QRect shownPart(const QWidget *widget, const QWidget *window)
{
    QRect shown = boxIn(widget, window);
    // Each scroll area on the way up cuts the box to its viewport, so nested areas are handled as
    // well. A box from y 480 to 519 in a viewport that ends at y 499 keeps 20 of its 40 pixels.
    for (const QWidget *up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
        if (const auto *area = qobject_cast<const QScrollArea *>(up))
            shown = shown.intersected(boxIn(area->viewport(), window));
    }
    return shown.intersected(window->rect());
}

// Controls the keyboard or the pointer cannot get to: outside the window,
// or inside a scrolling form that shows nothing.
QStringList unreachable(const QWidget *window)
{
    QStringList faults;
    for (const QWidget *control : window->findChildren<QWidget *>()) {
        // Skipped are hidden controls, those in a separate child window, those the Tab key does
        // not stop at, and Qt's own inner widgets, whose names begin with "qt_".
        if (!control->isVisible() || control->window() != window
            || !(control->focusPolicy() & Qt::TabFocus) || control->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QScrollArea *form = nullptr;
        // Keeps the innermost scroll area: once `form` is set, the areas further out no longer
        // replace it.
        for (const QWidget *up = control->parentWidget(); up && up != window; up = up->parentWidget())
            form = form ? form : qobject_cast<const QScrollArea *>(up);
        const QRect box = boxIn(control, window);
        // A control in a scrolling form may be out of sight, since it can be scrolled to. There
        // the viewport must lie wholly inside the window and be at least three text heights tall,
        // so 51 pixels for a font 17 high. Any other control must itself lie wholly inside.
        const bool reachable = form ? window->rect().contains(boxIn(form->viewport(), window))
                                          && form->viewport()->height() >= 3 * control->fontMetrics().height()
                                    : window->rect().contains(box);
        if (!reachable)
            faults << QStringLiteral("unreachable: ") + describeControl(control, box);
    }
    return faults;
}

using Opener = std::function<QWidget *()>;

// Opens the main window in the state a test row asks for. The model is set in both cases, so a
// window that is not downloading has its progress at 0.
QWidget *openMain(bool moreOptions, bool downloading)
{
    MainWindowView *view = VexloApp::openMainWindow();
    if (moreOptions) {
        view->findChild<MoreOptionsSection *>(QStringLiteral("moreOptions"))->setExpanded(true);
        view->findChild<QToolButton *>(QStringLiteral("connectionOptionsHeader"))->setChecked(true);
    }
    MainWindowModelAccess::setDownloading(*view->viewModel(), downloading);
    return view;
}

QWidget *openBulk()
{
    BulkDownloadView *view = openBulkDownloadWindow();
    QStringList links;
    // The number is padded to two digits, entry00 to entry11, which makes twelve distinct links of
    // equal length to fill the table.
    for (int i = 0; i < 12; ++i)
        links << QStringLiteral("https://www.youtube.com/watch?v=entry%1abcde").arg(i, 2, 10, QLatin1Char('0'));
    view->viewModel()->addURLsFromText(links.join(u'\n'));
    return view;
}

// For windows whose open function is called without using a result: the newest entry in the list
// is taken. It is null when nothing opened, which the test then reports.
QWidget *lastOpened()
{
    return openWindowControllers().isEmpty() ? nullptr : openWindowControllers().last();
}

// The application owns the style it is given and deletes the one before, so a new object is made
// for each call and none is kept here.
void useAppearance(bool dark)
{
    if (dark)
        QApplication::setStyle(new StandInDarkDesktopStyle);
    else
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Handles what the change of style has queued before a window is opened with it.
    QCoreApplication::processEvents();
}

} // namespace

// Lets the data table store an Opener and QFETCH read it back; the macro has to stand at global
// scope.
Q_DECLARE_METATYPE(Opener)

class WindowFitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Points the component hosts at a closed-off loopback address, so that opening windows
        // does not reach the real servers.
        for (const char *key : {"componentsPrimaryHostURL", "componentsBackupHostURL",
                                "componentsReleaseServiceURL"})
            settings::setValue(QLatin1String(key), QStringLiteral("https://127.0.0.1:9"));
        followSystemAppearance();
        // Fails the run at once if the platform did not take the screen layout, as sizes checked
        // against another screen would prove nothing.
        QCOMPARE(QGuiApplication::primaryScreen()->size(), screenSize());
        // A pseudo-locale run shows its lengthened texts.
        if (qgetenv("LANGUAGE").startsWith("en_XA"))
            QVERIFY(QCoreApplication::translate("AppMenu", "&File") != QLatin1String("&File"));
    }

    void cleanup()
    {
        for (QWidget *window : QApplication::topLevelWidgets())
            window->close();
        // A deleteLater made outside an event loop waits for one, so the deletions are sent by
        // hand. Windows left over would otherwise mix with those of the next row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        useAppearance(false);
    }

    void everyWindowFits_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<Opener>("open");
        // The rows hold functions, not windows, so that each window is opened inside its test,
        // after the style is set.
        const QList<QPair<const char *, Opener>> windows{
            {"main", [] { return openMain(false, false); }},
            {"main, downloading", [] { return openMain(false, true); }},
            {"main, every section open", [] { return openMain(true, false); }},
            {"bulk", [] { return openBulk(); }},
            {"cutter", [] { openMediaCutterWindow(); return lastOpened(); }},
            {"about", [] { openAboutWindow(); return lastOpened(); }},
            {"components", [] { openComponentsWindow(); return lastOpened(); }},
            {"history", [] { openHistoryWindow(); return lastOpened(); }},
        };
        // Eight windows in two appearances give 16 rows, with names such as "bulk, dark".
        for (const bool dark : {false, true}) {
            for (const auto &[name, open] : windows)
                QTest::addRow("%s, %s", name, dark ? "dark" : "light") << dark << open;
        }
    }

    void everyWindowFits()
    {
        QFETCH(bool, dark);
        QFETCH(Opener, open);
        // Set before the window is opened, so it is built and measured in the style under test.
        useAppearance(dark);
        QPointer<QWidget> window = open();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Showing a window can queue further layout work. Events are handled, the layout is forced
        // to settle, and what that causes is handled too, so the sizes below are final.
        QCoreApplication::processEvents();
        window->layout()->activate();
        QCoreApplication::processEvents();

        // Where it goes is the window manager's; that it fits is ours.
        const QSize screen = window->screen()->availableGeometry().size();
        // The frame counts title bar and borders, so a window whose content just fits the screen
        // still fails.
        const QSize frame = window->frameGeometry().size();
        QVERIFY2(frame.width() <= screen.width() && frame.height() <= screen.height(),
                 qPrintable(QStringLiteral("frame %1x%2").arg(frame.width()).arg(frame.height())));
        // All faults are gathered before the check, so one failure lists every one of them.
        QStringList faults = layoutFaults(*window);
        faults << clippedTexts(*window) << unreachable(window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The laptop's screen shows the link, the choices, Download, the
    // progress and five lines of the log at once, light and dark.
    void mainWindowShowsADownloadAtOnce_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void mainWindowShowsADownloadAtOnce()
    {
        // The promise holds from 768 pixels of height; an 800x600 run is skipped, not failed.
        if (screenSize().height() < 768)
            QSKIP("the small screen scrolls the form");
        QFETCH(bool, dark);
        useAppearance(dark);
        QPointer<QWidget> window = openMain(false, true);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->layout()->activate();
        QCoreApplication::processEvents();
        QStringList hidden;
        for (const char *name : {"urlField", "formatPicker", "audioQualityPicker", "outputPathField",
                                 "downloadButton", "progressBar"}) {
            const QWidget *control = window->findChild<QWidget *>(QLatin1String(name));
            QVERIFY(control);
            // Equal boxes mean that no scroll area and no window edge cuts off any part of the
            // control.
            if (shownPart(control, window) != boxIn(control, window))
                hidden << QLatin1String(name);
        }
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(u' ')));
        const auto *log = window->findChild<QTextEdit *>(QStringLiteral("logBox"));
        // Measured on the viewport, which leaves out the frame and scroll bars of the log box.
        QVERIFY(log->viewport()->height() >= 5 * log->fontMetrics().lineSpacing());
    }

    // The queue keeps its height and its place on any screen.
    void bulkQueueKeepsItsHeight()
    {
        QPointer<QWidget> window = openBulk();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->layout()->activate();
        QCoreApplication::processEvents();
        const auto *table = window->findChild<QTableView *>();
        QVERIFY(table->height() >= BulkDownloadView::queueMinimumHeight);
        // A minimum height alone could be met by a table that runs out of the window, so it must
        // also be shown whole.
        QCOMPARE(shownPart(table, window), boxIn(table, window));
    }
};

int main(int argc, char **argv)
{
    // Created first and destroyed last, so the application lives entirely inside the sandbox,
    // which also holds the screen file.
    vexlo::test::Sandbox sandbox;
    // The platform is chosen in the QApplication constructor, so setting this any later would have
    // no effect.
    qputenv("QT_QPA_PLATFORM",
            platformWithScreen(sandbox.makeFolder(QStringLiteral("platform")), screenSize()));
    QApplication app(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    // The language the run's LANGUAGE names, as the application loads it.
    installTranslations(app);
    // Set before the first window is opened, so each window is laid out mirrored from the start.
    if (qgetenv("VEXLO_TEST_DIRECTION") == "rtl")
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    WindowFitTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_fit.moc"
