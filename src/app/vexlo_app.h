#pragma once

#include <QApplication>

namespace vexlo {

class MainWindowView;

// The application: its identity, the main window and the event loop.
class VexloApp : public QApplication
{
    Q_OBJECT
public:
    VexloApp(int &argc, char **argv);

    // Shows one more main window, with a model of its own.
    static MainWindowView *openMainWindow();

    // Shows the first main window and runs until the last window closes.
    int run();
};

} // namespace vexlo
