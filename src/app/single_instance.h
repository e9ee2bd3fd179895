#pragma once

#include "platform/handoff_message.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace vexlo {

// One running application per user. The first launch holds a lock file and a
// local socket in the runtime folder; a later launch hands its links over the
// socket (or only asks the running one to come to the front), and ends. The
// socket takes only its own user's connections and one bounded message,
// sent within a time limit. Main thread only.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Role {
        first,     // this process holds the guard
        unguarded, // the guard could not be set up; this process runs anyway
        second,    // another process runs and has been asked to come forward
    };

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // Decides this process's role from the runtime folder; as a second
    // launch, hands `message` to the running process. Never throws.
    QCoro::Task<Role> claim(HandoffMessage message = {});
    // As the holder, starts taking hand-overs. Called once the window is
    // open, so that a later launch gets its answer at once.
    void listenForHandOvers();

    static constexpr const char *lockFileName = "vexlo.lock";
    static constexpr const char *socketFileName = "vexlo.socket";
    // Every look at the lock and what a launch does about it happen while
    // it holds this, so that two launches never act on the same look.
    static constexpr const char *claimFileName = "vexlo.claim";

signals:
    // A later launch asked this process to bring its window to the front,
    // with the links it was given (not yet checked).
    void handedOver(const vexlo::HandoffMessage &message);

private:
    // What one step of claiming the guard found.
    struct Step
    {
        enum Outcome {
            answered, // the holder took the message
            locked,   // this process holds the lock now
            busy,     // another live process holds it
            noAnswer, // its holder, `holder`, is hung
            failed,   // the guard cannot be used: `problem`
        };
        Step(Outcome outcome = busy, qint64 holder = 0, QString problem = {})
            : outcome(outcome), holder(holder), problem(std::move(problem))
        {
        }
        Outcome outcome;
        qint64 holder;
        QString problem;
    };

    Role runUnguarded(const QString &reason);
    Role becomeHolder();
    QCoro::Task<Step> lockIfFree();
    QCoro::Task<Step> takeOver(qint64 hungHolder);
    QCoro::Task<Step> handOver(QByteArray message);
    // The process the lock file names, or 0.
    qint64 lockHolder() const;
    bool listen(QString *error);
    // True when the running process answered that its window came forward.
    QCoro::Task<bool> readAnswer(QLocalSocket *socket);
    void serve(QLocalSocket *client);

    QString m_lockPath;
    QString m_socketPath;
    QString m_claimPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace vexlo
