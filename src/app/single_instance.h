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

signals:
    // A later launch asked this process to bring its window to the front,
    // with the links it was given (not yet checked).
    void handedOver(const vexlo::HandoffMessage &message);

private:
    enum class HandOver { answered, noAnswer, holderGone };

    Role runUnguarded(const QString &reason);
    Role becomeHolder();
    Role takeOver();
    bool listen(QString *error);
    QCoro::Task<HandOver> handOver(QByteArray message);
    // True when the running process answered that its window came forward.
    QCoro::Task<bool> readAnswer(QLocalSocket *socket);
    void serve(QLocalSocket *client);

    QString m_lockPath;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace vexlo
