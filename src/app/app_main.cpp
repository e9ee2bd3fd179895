#include "app/app_main.h"

#include "app/about_view.h"
#include "app/command_line.h"
#include "app/vexlo_app.h"

#include <QCoreApplication>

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

// Answers --help and --version, or says why the arguments are wrong; false
// when the application should go on. A refused link is said here for the
// terminal and again in the window.
bool answered(const vexlo::CommandLine &commandLine, int *status)
{
    if (commandLine.exitStatus) {
        std::FILE *stream = *commandLine.exitStatus == 0 ? stdout : stderr;
        std::fputs(commandLine.output.toLocal8Bit().constData(), stream);
        *status = *commandLine.exitStatus;
        return true;
    }
    for (const QString &line : commandLine.refusals)
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    return false;
}

vexlo::CommandLine parsed(const QStringList &arguments)
{
    return vexlo::CommandLine::parse(arguments, vexlo::BundleInfo::fromBuild().versionText());
}
} // namespace

namespace vexlo {

int runApplication(int &argc, char **argv)
{
    int status = 0;
    if (!hasDisplay()) {
        // Help and version need no display.
        int count = argc;
        const QCoreApplication reader(count, argv);
        if (answered(parsed(QCoreApplication::arguments()), &status))
            return status;
        std::fprintf(stderr,
                     "Vexlo needs a graphical desktop, but no display was found "
                     "(DISPLAY and WAYLAND_DISPLAY are not set).\n"
                     "Start it from a desktop session, or on a virtual display: "
                     "xvfb-run vexlo (Debian's packages xvfb and xauth; from the "
                     "source folder scripts/run.sh --headless installs them too).\n");
        return 1;
    }
    // The application takes Qt's own options (-platform, -style ...) out of
    // the arguments first.
    vexlo::VexloApp app(argc, argv);
    const vexlo::CommandLine commandLine = parsed(QCoreApplication::arguments());
    if (answered(commandLine, &status))
        return status;
    return app.run(commandLine.message);
}

} // namespace vexlo
