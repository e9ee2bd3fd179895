/*
 * Builds the menu bar that a window carries and carries out the quit. Each call makes a separate
 * bar, but the actions lead to application-wide functions, so a choice does the same from
 * whichever window it is made. The two checkable entries mirror stored settings: they are read
 * again whenever the File menu is about to show and written when toggled. Quitting closes the
 * windows first, under a shared flag, and ends the event loop only if none stays visible.
 */
#include "app/app_menu.h"

#include "app/app_history.h"
#include "app/auxiliary_windows.h"
#include "app/vexlo_app.h"
#include "ui/close_guard.h"
#include "main_window/clipboard_offer.h"
#include "platform/settings_keys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>

namespace vexlo {

namespace {
// Never instantiated: it gives the free functions below a tr with the translation context
// "AppMenu".
struct AppMenu
{
    Q_DECLARE_TR_FUNCTIONS(AppMenu)
};
} // namespace


void quitApplication()
{
    // Quit ends every window's work without a question; the windows' own
    // close asks only when a window alone is closed.
    setQuitting(true);
    // The flag must be set before this call, because the windows' close handling runs inside it.
    QApplication::closeAllWindows();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // A window still visible here did not close, so the quit is given up. Menus are passed
        // over, since the one Quit was chosen from may still count as a visible top-level widget.
        if (window->isVisible() && window->isWindow() && !window->inherits("QMenu")) {
            // Without this reset, closing a single window later would be treated as part of a
            // quit.
            setQuitting(false);
            return;
        }
    }
    QCoreApplication::quit();
}

// The window owns the bar, and the returned pointer is only for the caller's use. The window is
// also the context of the actions' connections, so they end with it.
QMenuBar *installAppMenu(QWidget *window)
{
    auto *bar = new QMenuBar(window);
    bar->setAccessibleName(AppMenu::tr("Menu bar"));

    QMenu *file = bar->addMenu(AppMenu::tr("&File"));
    QAction *newWindow = file->addAction(AppMenu::tr("&New Window"));
    newWindow->setShortcut(QKeySequence::New);
    QObject::connect(newWindow, &QAction::triggered, window, [] { VexloApp::openMainWindow(); });
    file->addSeparator();
    // Opt-in, and read each time the menu opens: another window may have
    // changed it.
    QAction *clipboard = file->addAction(AppMenu::tr("Offer links from the clipboard"));
    clipboard->setObjectName(QStringLiteral("offerClipboardLinksAction"));
    clipboard->setCheckable(true);
    // Set before toggled is connected, so showing the stored value does not write it back.
    clipboard->setChecked(ClipboardOffer::isEnabled());
    // When another window changed the setting, this setChecked does emit toggled; it then stores
    // the value just read, which changes nothing.
    QObject::connect(file, &QMenu::aboutToShow, clipboard,
                     [clipboard] { clipboard->setChecked(ClipboardOffer::isEnabled()); });
    QObject::connect(clipboard, &QAction::toggled, window, [](bool on) { ClipboardOffer::setEnabled(on); });
    // The queue's slower fallback: a yt-dlp for each entry, as it used to run.
    QAction *perEntry = file->addAction(AppMenu::tr("Run each queue entry in its own yt-dlp"));
    perEntry->setObjectName(QStringLiteral("oneProcessPerEntryAction"));
    perEntry->setCheckable(true);
    perEntry->setChecked(settings::get(setting_keys::bulkOneProcessPerEntry));
    // Follows the same pattern as the clipboard entry: refresh on opening, write on toggling.
    QObject::connect(file, &QMenu::aboutToShow, perEntry, [perEntry] {
        perEntry->setChecked(settings::get(setting_keys::bulkOneProcessPerEntry));
    });
    QObject::connect(perEntry, &QAction::toggled, window,
                     [](bool on) { settings::set(setting_keys::bulkOneProcessPerEntry, on); });
    file->addSeparator();
    QAction *quit = file->addAction(AppMenu::tr("&Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // On macOS the role moves the entry into the application menu; the About entry's role does
    // likewise.
    quit->setMenuRole(QAction::QuitRole);
    QObject::connect(quit, &QAction::triggered, window, [] { quitApplication(); });

    QMenu *windows = bar->addMenu(AppMenu::tr("&Window"));
    QAction *main = windows->addAction(AppMenu::tr("&Main Window"));
    QObject::connect(main, &QAction::triggered, window, [] { VexloApp::showMainWindow(); });
    QAction *bulk = windows->addAction(AppMenu::tr("&Bulk Download"));
    QObject::connect(bulk, &QAction::triggered, window, [] { openBulkDownloadWindow(); });
    QAction *history = windows->addAction(AppMenu::tr("&History"));
    history->setObjectName(QStringLiteral("historyAction"));
    QObject::connect(history, &QAction::triggered, window, [] { openHistoryWindow(); });
    QAction *cutter = windows->addAction(AppMenu::tr("Media &Cutter"));
    QObject::connect(cutter, &QAction::triggered, window, [] { openMediaCutterWindow(); });
    QObject::connect(windows->addAction(AppMenu::tr("C&omponents...")), &QAction::triggered, window, [] { openComponentsWindow(); });

    QMenu *help = bar->addMenu(AppMenu::tr("&Help"));
    QAction *about = help->addAction(AppMenu::tr("&About Vexlo"));
    about->setMenuRole(QAction::AboutRole);
    QObject::connect(about, &QAction::triggered, window, [] { openAboutWindow(); });

    // A layout reserves room for the bar above its contents. For a window without a layout the bar
    // is only a child widget, and placing it is left to the caller.
    if (QLayout *layout = window->layout())
        layout->setMenuBar(bar);
    return bar;
}

} // namespace vexlo
