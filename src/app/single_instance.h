#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace vexlo {

// One running application per user. The first launch holds a lock file and a
// local socket in the runtime folder; a later launch asks it over the socket
// to bring its window to the front, and ends. Main thread only.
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

    // Decides this process's role from the runtime folder. Never throws.
    QCoro::Task<Role> claim();

    static constexpr const char *lockFileName = "vexlo.lock";
    static constexpr const char *socketFileName = "vexlo.socket";

signals:
    // A later launch asked this process to bring its window to the front.
    void raiseRequested();

private:
    Role runUnguarded(const QString &reason);
    bool listen(const QString &socketPath, QString *error);
    QCoro::Task<bool> askToRaise(const QString &socketPath);
    // True when the running process answered that its window came forward.
    QCoro::Task<bool> readAnswer(QLocalSocket *socket);
    Role takeOver(const QString &folder, const QString &socketPath);
    void serve(QLocalSocket *client);

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace vexlo
