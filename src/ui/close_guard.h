#pragma once

#include <functional>

class QWidget;

namespace vexlo {

// Holds a window's close while its work runs. `askToClose` is called on each
// close: it returns false when nothing runs (the window closes), or asks the
// user, returns true (the window stays for now) and calls the `close` it was
// given once the user agreed and the work was stopped.
using CloseQuestion = std::function<bool(std::function<void()> close)>;
void guardClose(QWidget *window, CloseQuestion askToClose);

// Set by the application's Quit: it ends all work, so no close is held.
void setQuitting(bool quitting);
bool isQuitting();

} // namespace vexlo
