#include "platform/process_launcher.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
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

// Starts the guard of the group `group` (it ends the group when this process
// ends in any way), or nothing when the guard program is missing. Answers
// the running guard, which deletes itself once it has ended.
QProcess *startGuard(pid_t group)
{
#if defined(Q_OS_LINUX)
    const QString &program = guardProgram();
    if (program.isEmpty())
        return nullptr;
    auto *guard = new QProcess;
    guard->setProcessChannelMode(QProcess::ForwardedChannels);
    guard->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(guard, &QProcess::finished, guard, &QObject::deleteLater);
    QObject::connect(guard, &QProcess::errorOccurred, guard, [guard](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            guard->deleteLater();
    });
    guard->start(program, {QString::number(::getpid()), QString::number(group)});
    return guard;
#else
    Q_UNUSED(group);
    return nullptr;
#endif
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
    auto guard = std::make_shared<QPointer<QProcess>>();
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
    // The run is over: its guard has nothing left to do.
    const auto dismissGuard = [guard] {
        if (*guard && (*guard)->state() != QProcess::NotRunning)
            (*guard)->terminate();
        *guard = nullptr;
    };
    QObject::connect(&process, &QProcess::finished, &process, [recordedPid, dismissGuard] {
        forget(*recordedPid);
        *recordedPid = 0;
        dismissGuard();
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
