#pragma once

#include "platform/handoff_message.h"

#include <QApplication>
#include <QCoroTask>
#include <QIcon>

namespace vexlo {

class MainWindowView;
class SingleInstance;

// The application: its identity, the main window and the event loop.
class VexloApp : public QApplication
{
    Q_OBJECT
public:
    VexloApp(int &argc, char **argv);

    // The name of the installed desktop entry (without ".desktop"); the
    // launcher's StartupWMClass is the application name.
    static constexpr const char *desktopFileId = "app.vexlo.Vexlo";
    static constexpr const char *iconName = "vexlo";

    // Names the application to the desktop and sets its window icon: the
    // installed theme icon, else our own.
    static void applyIdentity(QGuiApplication &app);
    static QIcon appIcon();

    // Shows one more main window, with a model of its own.
    static MainWindowView *openMainWindow();

    // Brings a main window of this process to the front, opening one when
    // none is left.
    static MainWindowView *showMainWindow();
    // The same, for a second launch that handed over to this process.
    static void raiseMainWindow();

    // Shows the first main window with the links of `launch` and runs
    // until the last window closes; a second launch hands `launch` over to
    // the running process and ends.
    int run(HandoffMessage launch = {});

private:
    QCoro::Task<void> start(SingleInstance *guard, HandoffMessage launch);
    // Ends every child and flushes the queue, once, at the end of run() or
    // at exit() when Qt ends the process itself (a lost display).
    static void cleanUpAtExit();
};

} // namespace vexlo
