#pragma once

#include "platform/process_launcher.h"

#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace vexlo {

// What to run, and where its output goes. Output handlers run on the main
// thread with pieces of whole lines (see LineStream), in the order the child
// wrote them on that pipe; every piece is delivered before runChild returns.
struct ChildRun
{
    QString program;
    QStringList arguments;
    ChildTool tool = ChildTool::Other;
    QString workingDirectory;                       // empty: ours
    std::optional<QProcessEnvironment> environment; // none: ours
    // Standard error joins standard output in one pipe, handed to
    // onStandardOutput.
    bool mergeStandardError = false;
    // Past this the child's process group is killed and the run ends as
    // signalled with `timedOut` set.
    std::optional<std::chrono::milliseconds> timeLimit;
    // Replaced by "<redacted>" in every piece handed on.
    QStringList redactions;
    std::function<void(const QString &)> onStandardOutput;
    std::function<void(const QString &)> onStandardError;
    // When the owner goes away the child goes with it: its group is sent the
    // termination signal, then the kill signal after a short grace. The
    // handlers are not called after that.
    QPointer<QObject> owner;
};

// How a child ended.
struct ChildEnding
{
    enum class Kind { Exited, Signalled, FailedToStart };

    Kind kind = Kind::Exited;
    int exitStatus = 0; // Exited
    int signal = 0;     // Signalled
    int startErrno = 0; // FailedToStart: the errno of the failed start
    bool timedOut = false;
    bool ownerGone = false;
    bool invalidText = false; // some output was no UTF-8 (and was replaced)

    bool succeeded() const { return kind == Kind::Exited && exitStatus == 0; }
};

// Starts the child through the launcher (a process group of its own, recorded
// while it runs, asked to die with us), feeds both pipes through line streams
// and answers how it ended. Standard input is the null device. Never throws.
QCoro::Task<ChildEnding> runChild(ChildRun run);

// The errno behind a failed start, from the text Qt gives for it
// ("execve: No such file or directory"); ENOENT for a missing program when
// the text says nothing that matches.
int startErrnoFromText(const QString &errorText, const QString &program);

} // namespace vexlo
