#pragma once

namespace vexlo {

// The whole of the program's main(): the display check, the command line,
// the single-instance check and the windows. Also started by the start-up
// bench, so it measures this very path.
int runApplication(int &argc, char **argv);

} // namespace vexlo
