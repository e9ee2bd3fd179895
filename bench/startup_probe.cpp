// The program itself, as main.cpp starts it (display check, command line,
// single-instance check, windows), with a first-paint watcher installed the
// moment the application object exists. Linked like the program, so it loads
// the same libraries.
#include "app/app_main.h"
#include "first_paint_watcher.h"

namespace {
void installWatcher()
{
    std::printf("applicationMonotonicNs=%lld\n", static_cast<long long>(vexlo::bench::monotonicNanoseconds()));
    vexlo::bench::FirstPaintWatcher::installOnApplication();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installWatcher)

int main(int argc, char **argv)
{
    std::printf("mainMonotonicNs=%lld\n", static_cast<long long>(vexlo::bench::monotonicNanoseconds()));
    return vexlo::runApplication(argc, argv);
}
