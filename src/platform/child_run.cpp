/*
 * Runs a child process as a coroutine and reports how it ended. runChild() repeats runOnce() while
 * the start fails with ETXTBSY, up to a limit. runOnce() sets up the process, pipes, timers and
 * connections, starts the child and waits on a future that the finish or a failed start completes.
 * Output passes from each pipe through its LineStream to the handler, and what is left is drained
 * after the wait. A time limit or a lost owner only sends signals to the process group; the run
 * still ends through the same future.
 */
#include "platform/child_run.h"

#include "platform/line_stream.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QFileInfo>
#include <QFuture>
#include <QProcess>
#include <QPromise>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

namespace vexlo {

namespace {

constexpr std::chrono::milliseconds ownerGoneGrace{2000};
constexpr int textBusyAttempts = 20;
constexpr std::chrono::milliseconds textBusyPause{50};

// deleteLater() leaves the deletion to the event loop, so the process is not destroyed in the
// middle of one of its own signals.
struct ProcessDeleter
{
    void operator()(QProcess *process) const
    {
        if (process)
            process->deleteLater();
    }
};

// Pipe state of one run; lives in the coroutine frame.
struct Pipes
{
    LineStream standardOutput;
    LineStream standardError;
};

// A handler may end the owner; the pieces after that go nowhere.
void deliver(const QStringList &pieces, const std::function<void(const QString &)> &handler,
             const bool &handlersLive)
{
    if (!handler)
        return;
    for (const QString &piece : pieces) {
        // handlersLive is a reference, read again before each piece, since the handler just called
        // may have cleared it by ending the owner.
        if (!handlersLive)
            return;
        handler(piece);
    }
}

} // namespace

int startErrnoFromText(const QString &errorText, const QString &program)
{
    const qsizetype colon = errorText.lastIndexOf(QLatin1String(": "));
    // "execve: No such file or directory" leaves the part after the last ": ", which matches the
    // text of strerror(ENOENT).
    const QString reason = colon >= 0 ? errorText.mid(colon + 2) : errorText;
    for (int code = 1; code < 256; ++code) {
        if (reason == QString::fromLocal8Bit(std::strerror(code)))
            return code;
    }
    // No text matched: a program that exists is taken as one the system cannot execute, a missing
    // one as ENOENT.
    return QFileInfo::exists(program) ? ENOEXEC : ENOENT;
}

namespace {

// Takes the run by reference across the wait, so the caller must keep it alive; runChild() holds
// it in its own frame.
QCoro::Task<ChildEnding> runOnce(const ChildRun &run)
{
    std::unique_ptr<QProcess, ProcessDeleter> process(new QProcess);
    QProcess *const child = process.get();
    child->setProgram(run.program);
    child->setArguments(run.arguments);
    if (!run.workingDirectory.isEmpty())
        child->setWorkingDirectory(run.workingDirectory);
    if (run.environment)
        child->setProcessEnvironment(*run.environment);
    child->setProcessChannelMode(run.mergeStandardError ? QProcess::MergedChannels
                                                        : QProcess::SeparateChannels);
    child->setStandardInputFile(QProcess::nullDevice());
    ProcessLauncher::prepare(*child, run.tool, run.owner.data());

    Pipes pipes{LineStream(run.redactions), LineStream(run.redactions)};
    ChildEnding ending;
    bool handlersLive = true;
    const auto readOut = [&] {
        deliver(pipes.standardOutput.feed(child->readAllStandardOutput()), run.onStandardOutput,
                handlersLive);
    };
    const auto readErr = [&] {
        if (!run.mergeStandardError)
            deliver(pipes.standardError.feed(child->readAllStandardError()), run.onStandardError,
                    handlersLive);
    };
    // Every connection below refers to this frame; none may outlive it.
    QList<QMetaObject::Connection> connections;
    connections << QObject::connect(child, &QProcess::readyReadStandardOutput, child, readOut);
    connections << QObject::connect(child, &QProcess::readyReadStandardError, child, readErr);

    QTimer limit;
    limit.setSingleShot(true);
    connections << QObject::connect(&limit, &QTimer::timeout, child, [&] {
        // Only marks and kills: the wait ends when QProcess reports the finish, so output already
        // in the pipes is still read and the ending becomes Signalled.
        ending.timedOut = true;
        ProcessLauncher::signalProcessGroup(*child, SIGKILL);
    });

    QTimer grace;
    grace.setSingleShot(true);
    connections << QObject::connect(&grace, &QTimer::timeout, child, [child] {
        ProcessLauncher::signalProcessGroup(*child, SIGKILL);
    });
    const bool hadOwner = !run.owner.isNull();
    if (hadOwner) {
        connections << QObject::connect(run.owner.data(), &QObject::destroyed, child, [&] {
            ending.ownerGone = true;
            handlersLive = false;
            ProcessLauncher::signalProcessGroup(*child, SIGTERM);
            grace.start(ownerGoneGrace);
        });
    }

    // Both the start failure and the finish end the wait.
    bool failedToStart = false;
    bool ended = false;
    QPromise<void> endedPromise;
    endedPromise.start();
    QFuture<void> endedFuture = endedPromise.future();
    const auto end = [&] {
        if (!ended) {
            ended = true;
            endedPromise.finish();
        }
    };
    connections << QObject::connect(child, &QProcess::finished, child, end);
    connections << QObject::connect(child, &QProcess::errorOccurred, child,
                                    [&](QProcess::ProcessError error) {
        // A crash is followed by finished, which ends the wait; a failed start is not, so it has
        // to end the wait here.
        if (error != QProcess::FailedToStart)
            return;
        failedToStart = true;
        end();
    });

    if (run.timeLimit)
        limit.start(*run.timeLimit);
    // Everything is connected before the start, as a failure can be reported from within start();
    // the future is then already finished and the wait passes at once.
    child->start();
    co_await endedFuture;
    limit.stop();
    grace.stop();
    if (hadOwner && run.owner.isNull())
        handlersLive = false;
    // Declared after everything the connections refer to, so it is destroyed first; the process
    // itself lives on until its deferred deletion and could otherwise emit signals into a frame
    // that is gone.
    struct Disconnect
    {
        const QList<QMetaObject::Connection> &connections;
        ~Disconnect()
        {
            for (const QMetaObject::Connection &connection : connections)
                QObject::disconnect(connection);
        }
    } disconnectAtEnd{connections};

    if (failedToStart) {
        ending.kind = ChildEnding::Kind::FailedToStart;
        ending.startErrno = startErrnoFromText(child->errorString(), run.program);
        co_return ending;
    }

    // Whatever is still buffered, then the unfinished last lines.
    readOut();
    readErr();
    deliver(pipes.standardOutput.finish(), run.onStandardOutput, handlersLive);
    deliver(pipes.standardError.finish(), run.onStandardError, handlersLive);
    ending.invalidText = pipes.standardOutput.sawInvalidText() || pipes.standardError.sawInvalidText();
    if (child->exitStatus() == QProcess::CrashExit) {
        ending.kind = ChildEnding::Kind::Signalled;
        ending.signal = child->exitCode();
    } else {
        ending.kind = ChildEnding::Kind::Exited;
        ending.exitStatus = child->exitCode();
    }
    co_return ending;
}

} // namespace

QCoro::Task<ChildEnding> runChild(ChildRun run)
{
    // A program written a moment ago can be held open for writing by a child
    // that another thread forked meanwhile, until that child's exec; the
    // kernel refuses to run it for that moment (ETXTBSY), so try again.
    const bool hadOwner = !run.owner.isNull();
    for (int attempt = 1;; ++attempt) {
        QCoro::Task<ChildEnding> once = runOnce(run);
        ChildEnding ending = co_await std::move(once);
        const bool busy = ending.kind == ChildEnding::Kind::FailedToStart
            && ending.startErrno == ETXTBSY;
        // Twenty attempts have nineteen pauses of 50 ms between them, so a program that stays busy
        // is given up after about a second, with ETXTBSY in the ending.
        if (!busy || attempt == textBusyAttempts || (hadOwner && run.owner.isNull()))
            co_return ending;
        auto pause = QCoro::sleepFor(textBusyPause);
        co_await std::move(pause);
    }
}

} // namespace vexlo
