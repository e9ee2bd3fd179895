#include "platform/process_launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#if defined(Q_OS_LINUX)
#include <sys/prctl.h>
#endif

namespace vexlo {

namespace {

struct Recorded
{
    ChildTool tool = ChildTool::Other;
    const void *owner = nullptr; // compared only, never followed
};

struct Registry
{
    QMutex mutex;
    QHash<pid_t, Recorded> groups;
};

std::atomic<int> g_started{0};

Registry &registry()
{
    static Registry instance;
    return instance;
}

void record(pid_t pid, ChildTool tool, const void *owner)
{
    if (pid <= 0)
        return;
    QMutexLocker lock(&registry().mutex);
    registry().groups.insert(pid, Recorded{tool, owner});
}

// The recorded groups that match; an empty owner matches every owner.
QList<pid_t> matching(std::initializer_list<ChildTool> tools, const void *owner, bool anyOwner)
{
    QList<pid_t> targets;
    QMutexLocker lock(&registry().mutex);
    for (auto it = registry().groups.cbegin(); it != registry().groups.cend(); ++it) {
        if (!anyOwner && it.value().owner != owner)
            continue;
        for (ChildTool tool : tools) {
            if (it.value().tool == tool)
                targets.append(it.key());
        }
    }
    return targets;
}

// The guard program (see src/child_guard): named by VEXLO_CHILD_GUARD, else
// beside the executable (the build folder), else in the installed libexec
// folder beside bin. Looked for once.
const QString &guardProgram()
{
    static const QString program = [] {
        QStringList candidates;
        const QString named = qEnvironmentVariable("VEXLO_CHILD_GUARD");
        if (!named.isEmpty())
            candidates << named;
        if (QCoreApplication::instance()) {
            const QString folder = QCoreApplication::applicationDirPath();
            candidates << folder + QStringLiteral("/vexlo-child-guard")
                       << folder + QStringLiteral("/../libexec/vexlo/vexlo-child-guard");
        }
        for (const QString &candidate : candidates) {
            const QFileInfo info(candidate);
            if (info.isFile() && info.isExecutable())
                return info.canonicalFilePath();
        }
        return QString();
    }();
    return program;
}

// Started guards, until reaped. A guard is a plain child rather than a
// QProcess: it must be free to outlive the process object of its child and
// the application itself, where a QProcess would kill it when destroyed.
struct Guards
{
    QMutex mutex;
    QList<pid_t> started;
};

Guards &guards()
{
    static Guards instance;
    return instance;
}

// Collects the exit of every guard that has ended, so none stays a zombie.
void reapGuards()
{
    QMutexLocker lock(&guards().mutex);
    guards().started.removeIf([](pid_t guard) {
        return ::waitpid(guard, nullptr, WNOHANG) != 0;
    });
}

// Starts the guard of the group `group` (it ends the group when this process
// ends in any way), or nothing when the guard program is missing. Answers
// the guard's pid, or 0.
pid_t startGuard(pid_t group)
{
#if defined(Q_OS_LINUX)
    reapGuards();
    const QString &program = guardProgram();
    if (program.isEmpty())
        return 0;
    const QByteArray path = QFile::encodeName(program);
    const QByteArray self = QByteArray::number(::getpid());
    const QByteArray groupText = QByteArray::number(group);
    char *const arguments[] = {const_cast<char *>(path.constData()), const_cast<char *>(self.constData()),
                               const_cast<char *>(groupText.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The guard takes these signals itself; one we ignore would never reach it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGUSR1, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t guard = 0;
    const int failed = ::posix_spawn(&guard, path.constData(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return 0;
    QMutexLocker lock(&guards().mutex);
    guards().started.append(guard);
    return guard;
#else
    Q_UNUSED(group);
    return 0;
#endif
}

// The run is over: its guard has nothing left to do.
void dismissGuard(pid_t guard)
{
    if (guard > 0)
        ::kill(guard, SIGTERM);
    reapGuards();
}

void forget(pid_t pid)
{
    if (pid <= 0)
        return;
    QMutexLocker lock(&registry().mutex);
    registry().groups.remove(pid);
}

} // namespace

void ProcessLauncher::prepare(QProcess &process, ChildTool tool, const QObject *owner)
{
    const void *ownerKey = owner;
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::setpgid(0, 0);
        // A program started in the background inherits SIGINT ignored;
        // yt-dlp finishes a live recording on it.
        ::signal(SIGINT, SIG_DFL);
#if defined(Q_OS_LINUX)
        // A crashed application leaves no child behind.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
#else
        Q_UNUSED(parent);
#endif
    });
    // The pid is kept beside the process because QProcess forgets it once the
    // child has been reaped.
    auto recordedPid = std::make_shared<pid_t>(0);
    auto guard = std::make_shared<pid_t>(0);
    QObject::connect(&process, &QProcess::started, &process, [&process, tool, ownerKey, recordedPid, guard] {
        const pid_t pid = static_cast<pid_t>(process.processId());
        // The child sets its own group before exec; setting it here as well
        // closes the gap before the child gets there.
        ::setpgid(pid, pid);
        *recordedPid = pid;
        record(pid, tool, ownerKey);
        g_started.fetch_add(1, std::memory_order_relaxed);
        *guard = startGuard(pid);
    }, Qt::DirectConnection);
    QObject::connect(&process, &QProcess::finished, &process, [recordedPid, guard] {
        forget(*recordedPid);
        *recordedPid = 0;
        dismissGuard(std::exchange(*guard, 0));
    }, Qt::DirectConnection);
    // A process object destroyed while its child runs kills only the child;
    // the guard stays until the rest of the group has gone too.
    QObject::connect(&process, &QObject::destroyed, [recordedPid] {
        forget(*recordedPid);
    });
}

void ProcessLauncher::start(QProcess &process, ChildTool tool, const QString &program,
                            const QStringList &arguments)
{
    prepare(process, tool);
    process.start(program, arguments);
}

void ProcessLauncher::signalGroups(std::initializer_list<ChildTool> tools, int signal)
{
    for (pid_t group : matching(tools, nullptr, true))
        ::kill(-group, signal);
}

void ProcessLauncher::signalGroupsOf(const QObject *owner, std::initializer_list<ChildTool> tools,
                                     int signal)
{
    if (!owner)
        return;
    for (pid_t group : matching(tools, owner, false))
        ::kill(-group, signal);
}

namespace {

// The processes of `group` other than its leader, from /proc (none elsewhere).
QList<pid_t> followersOf(pid_t group)
{
    QList<pid_t> found;
#if defined(Q_OS_LINUX)
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number || pid == group)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp ...": the name may hold anything.
        const QByteArray text = stat.read(4096);
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(2).toLongLong() == group)
            found << pid;
    }
#else
    Q_UNUSED(group);
#endif
    return found;
}

} // namespace

void ProcessLauncher::signalGroupFollowersOf(const QObject *owner,
                                             std::initializer_list<ChildTool> tools, int signal)
{
    if (!owner)
        return;
    for (pid_t group : matching(tools, owner, false)) {
        for (pid_t follower : followersOf(group))
            ::kill(follower, signal);
    }
}

void ProcessLauncher::signalProcessGroup(const QProcess &process, int signal)
{
    const pid_t pid = static_cast<pid_t>(process.processId());
    if (pid <= 0)
        return;
    bool known = false;
    {
        QMutexLocker lock(&registry().mutex);
        known = registry().groups.contains(pid);
    }
    if (known)
        ::kill(-pid, signal);
}

QList<pid_t> ProcessLauncher::recordedGroups(ChildTool tool)
{
    QMutexLocker lock(&registry().mutex);
    QList<pid_t> result;
    for (auto it = registry().groups.cbegin(); it != registry().groups.cend(); ++it) {
        if (it.value().tool == tool)
            result.append(it.key());
    }
    return result;
}

int ProcessLauncher::startedCount()
{
    return g_started.load(std::memory_order_relaxed);
}

void ProcessLauncher::endAllChildren(std::chrono::milliseconds grace)
{
    QList<pid_t> groups;
    {
        QMutexLocker lock(&registry().mutex);
        groups = registry().groups.keys();
    }
    if (groups.isEmpty())
        return;
    for (pid_t group : groups)
        ::kill(-group, SIGTERM);

    // The leaders are our children and are not reaped here (WNOWAIT), so
    // their ids, and the groups named by them, stay ours until we exit.
    const auto ended = [](pid_t leader) {
        siginfo_t info{};
        const int result = ::waitid(P_PID, id_t(leader), &info, WEXITED | WNOHANG | WNOWAIT);
        return result != 0 || info.si_pid == leader;
    };
    const auto deadline = std::chrono::steady_clock::now() + grace;
    QList<pid_t> running = groups;
    while (true) {
        running.removeIf(ended);
        if (running.isEmpty() || std::chrono::steady_clock::now() >= deadline)
            break;
        ::usleep(10 * 1000);
    }
    // What the leaders started (ffmpeg under yt-dlp) may still be there.
    for (pid_t group : groups)
        ::kill(-group, SIGKILL);
}

QProcessEnvironment ProcessLauncher::environmentWithFolderFirst(const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString path = environment.value(QStringLiteral("PATH"));
    environment.insert(QStringLiteral("PATH"),
                       path.isEmpty() ? folder : folder + QLatin1Char(':') + path);
    return environment;
}

} // namespace vexlo
