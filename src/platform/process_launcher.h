#pragma once

#include <QList>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <initializer_list>
#include <sys/types.h>

namespace vexlo {

// The outside programs the application starts; the launcher records each
// running child under the tool it runs.
enum class ChildTool { YtDlp, Ffmpeg, Ffprobe, Deno, Other };

// Every child process goes through here. A child leads a process group of its
// own, so signalling the group also reaches what the child started (such as
// the ffmpeg that yt-dlp runs for merging), and the group is recorded until the
// child has ended, so we only ever signal processes we started. Beside each
// child runs a small guard process (vexlo-child-guard) that ends the group
// when the application ends without its own clean-up, even by SIGKILL.
class ProcessLauncher
{
public:
    // Makes `process` start in a new process group and records it while it
    // runs, under `owner` when one is given (the object whose work it is:
    // a window's engine, a cut). Call before starting the process.
    static void prepare(QProcess &process, ChildTool tool, const QObject *owner = nullptr);

    // prepare() and then start the program with the arguments.
    static void start(QProcess &process, ChildTool tool, const QString &program,
                      const QStringList &arguments);

    // Sends `signal` to every recorded group of the given tools. Failures to
    // signal a group are ignored.
    static void signalGroups(std::initializer_list<ChildTool> tools, int signal);

    // Sends `signal` to the recorded groups of the given tools that belong
    // to `owner`: a Stop in one window ends that window's work only.
    static void signalGroupsOf(const QObject *owner, std::initializer_list<ChildTool> tools,
                               int signal);

    // Sends `signal` to the processes in those groups other than their
    // leaders: what the children started (yt-dlp's ffmpeg), not the
    // children themselves.
    static void signalGroupFollowersOf(const QObject *owner, std::initializer_list<ChildTool> tools,
                                       int signal);

    // Signals the group of one running child started through the launcher.
    static void signalProcessGroup(const QProcess &process, int signal);

    // The recorded process groups of a tool (for tests and diagnostics).
    static QList<pid_t> recordedGroups(ChildTool tool);

    // How many children have started through the launcher in this process
    // (for tests and benchmarks that must prove no process was started).
    static int startedCount();

    // At quit, once the event loop has ended: sends the termination signal to
    // every recorded group, waits up to `grace` for their leaders to end, then
    // sends the kill signal to every one of them. Blocks the calling thread
    // for at most `grace` (plus a poll step).
    static void endAllChildren(std::chrono::milliseconds grace);

    // The application's environment with `folder` first on PATH, so that a
    // child finds the programs kept there (yt-dlp finds its JavaScript
    // runtime this way, whatever its version).
    static QProcessEnvironment environmentWithFolderFirst(const QString &folder);

};

} // namespace vexlo
