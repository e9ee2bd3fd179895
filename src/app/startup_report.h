#pragma once

class QWidget;

namespace vexlo {

// For the start-up benchmark only: with VEXLO_STARTUP_REPORT set in the
// environment, prints the monotonic clock at the window's first paint and the
// resident memory once the application has been idle a moment, then quits.
// Does nothing otherwise.
void installStartupReport(QWidget *window);

} // namespace vexlo
