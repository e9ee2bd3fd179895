#include "app/vexlo_app.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Without a display Qt would abort with a platform plugin error; say plainly
// what is missing instead.
bool hasDisplay()
{
#if defined(Q_OS_LINUX)
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")
        || std::getenv("QT_QPA_PLATFORM");
#else
    return true;
#endif
}
} // namespace

int main(int argc, char **argv)
{
    if (!hasDisplay()) {
        std::fprintf(stderr,
                     "Vexlo needs a graphical desktop, but no display was found "
                     "(DISPLAY and WAYLAND_DISPLAY are not set).\n"
                     "Start it from a desktop session, or on a virtual display: "
                     "xvfb-run vexlo (Debian's packages xvfb and xauth; from the "
                     "source folder scripts/run.sh --headless installs them too).\n");
        return 1;
    }
    vexlo::VexloApp app(argc, argv);
    return app.run();
}
