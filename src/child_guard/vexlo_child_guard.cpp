// vexlo-child-guard <application pid> <process group>
//
// Started by the application beside each child it runs. It ends the child's
// whole process group when the application is gone, however it went: a kill
// of the application (SIGKILL runs none of its own code), a crash, a lost
// display. The child itself is asked to die with the application, but what
// it starts is not (yt-dlp's ffmpeg ignores SIGPIPE and keeps converting).
//
// The guard stands beside the child rather than above it, so the child stays
// the application's own: its exit status and start errors are unchanged.
// It ends by itself when the group is gone, or on SIGTERM from the
// application once the child has ended. No Qt, no allocation after start.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The signal the kernel sends when the application ends.
constexpr int applicationGone = SIGUSR1;
constexpr long pollNanoseconds = 250L * 1000 * 1000;
constexpr int graceSteps = 20; // of 50 ms: one second for a clean end

bool readPid(const char *text, pid_t *value)
{
    char *end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed <= 1)
        return false;
    *value = pid_t(parsed);
    return true;
}

bool groupExists(pid_t group)
{
    return ::kill(-group, 0) == 0 || errno == EPERM;
}

[[noreturn]] void endGroup(pid_t group)
{
    ::kill(-group, SIGTERM);
    const timespec step{0, 50L * 1000 * 1000};
    for (int i = 0; i < graceSteps && groupExists(group); ++i)
        ::nanosleep(&step, nullptr);
    ::kill(-group, SIGKILL);
    ::_exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    pid_t application = 0;
    pid_t group = 0;
    if (argc != 3 || !readPid(argv[1], &application) || !readPid(argv[2], &group))
        return 2;

    // Signals are taken one at a time below, never in a handler. SIGINT and
    // SIGHUP reach the guard with the application's terminal group; the
    // application decides what they mean.
    sigset_t watched;
    sigemptyset(&watched);
    for (int signal : {applicationGone, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&watched, signal);
    sigprocmask(SIG_BLOCK, &watched, nullptr);

    if (::prctl(PR_SET_PDEATHSIG, applicationGone) != 0)
        return 3;
    // The application may have gone before the line above.
    if (::getppid() != application)
        endGroup(group);

    const timespec poll{0, pollNanoseconds};
    while (true) {
        siginfo_t info{};
        const int signal = ::sigtimedwait(&watched, &info, &poll);
        if (signal == applicationGone || (signal < 0 && ::getppid() != application))
            endGroup(group);
        if (signal == SIGTERM && info.si_pid == application)
            return 0;
        if (signal < 0 && errno == EAGAIN && !groupExists(group))
            return 0;
    }
}
