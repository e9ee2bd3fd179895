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

    static constexpr const char *lockFileName = "vexlo.lock";
    static constexpr const char *socketFileName = "vexlo.socket";

signals:
    // A later launch asked this process to bring its window to the front,
    // with the links it was given (not yet checked).
    void handedOver(const vexlo::HandoffMessage &message);

private:
    Role runUnguarded(const QString &reason);
    bool listen(const QString &socketPath, QString *error);
    QCoro::Task<bool> handOver(const QString &socketPath, QByteArray message);
    // True when the running process answered that its window came forward.
    QCoro::Task<bool> readAnswer(QLocalSocket *socket);
    Role takeOver(const QString &folder, const QString &socketPath);
    void serve(QLocalSocket *client);

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace vexlo
