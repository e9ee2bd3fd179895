#pragma once

class QMenuBar;
class QWidget;

namespace vexlo {

// The application's menu, built in this one place for every window: Quit
// (Ctrl+Q), the windows (the main window among them, so there is always a
// way back to it), and About. Placed above the window's content.
QMenuBar *installAppMenu(QWidget *window);

// Closes every window, ending its work without a question, and ends the
// application once all have closed.
void quitApplication();

} // namespace vexlo
