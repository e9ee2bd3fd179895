#include "app/single_instance.h"

#include "platform/peer_credentials.h"
#include "storage/debug_logger.h"

#include <QCoroLocalSocket>
#include <QCoroTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace vexlo {

namespace {
using namespace std::chrono_literals;

// A client that has not sent its whole message by then is dropped, so a
// stuck or hostile peer cannot hold the socket.
constexpr auto requestTimeLimit = 3000ms;
// Sent back once a window has come forward: only then has the hand-over
// worked. A process that accepts and never answers is hung.
const QByteArray raisedAnswer = QByteArrayLiteral("raised\n");
constexpr qint64 maxAnswerSize = 64;
// The holder listens only once its window is open, so that it answers at
// once; until then a new launch finds no listener and keeps trying for this
// long, while the holder still runs.
constexpr auto startupAllowance = 20000ms;
constexpr auto connectTimeout = 1000ms;
// Long enough for a live instance on a loaded machine to raise its window;
// a hung one still costs the new launch only these few seconds.
constexpr auto answerTimeout = 5000ms;
constexpr auto retryPause = 200ms;

void logLine(const QString &message)
{
    DebugLogger::shared().log(message, QStringLiteral("App"));
}
} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

QCoro::Task<SingleInstance::Role> SingleInstance::claim(HandoffMessage message)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        co_return runUnguarded(QStringLiteral("there is no runtime folder"));

    // A lock left by a process that no longer runs is stale and taken over;
    // its age alone never makes it so.
    m_lockPath = folder + u'/' + QLatin1String(lockFileName);
    m_socketPath = folder + u'/' + QLatin1String(socketFileName);
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        co_return becomeHolder();
    if (m_lock->error() != QLockFile::LockFailedError)
        co_return runUnguarded(QStringLiteral("cannot write the runtime folder ") + folder);

    QPointer<SingleInstance> self(this);
    qsizetype leftOut = 0;
    const QByteArray encoded = message.encoded(&leftOut);
    if (leftOut > 0) {
        // Said where the user typed the command, and in the log.
        const QString line = QStringLiteral("Left out %1 links: one hand-over carries at most %2 KB.")
                                 .arg(leftOut)
                                 .arg(HandoffMessage::maximumSize / 1024);
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        logLine(line);
    }
    const HandOver result = co_await handOver(encoded);
    if (!self)
        co_return Role::unguarded;
    switch (result) {
    case HandOver::answered:
        co_return Role::second;
    case HandOver::holderGone:
        co_return becomeHolder();
    case HandOver::noAnswer:
        break;
    }
    co_return takeOver();
}

SingleInstance::Role SingleInstance::becomeHolder()
{
    // We hold the lock, so a socket file there is a crashed process's; gone,
    // it cannot be mistaken for a live holder before we listen.
    QLocalServer::removeServer(m_socketPath);
    return Role::first;
}

SingleInstance::Role SingleInstance::takeOver()
{
    // The holder is alive but hung: its lock and socket are taken from it,
    // so that one hung process never keeps the application from starting.
    logLine(QStringLiteral("Taking over from a running instance that does not answer at ")
            + m_socketPath + u'.');
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    m_lock->setStaleLockTime(0);
    QFile::remove(m_lockPath);
    if (!m_lock->tryLock(0))
        return runUnguarded(QStringLiteral("cannot take the lock at ") + m_lockPath);
    return becomeHolder();
}

void SingleInstance::listenForHandOvers()
{
    if (!m_lock || m_server)
        return;
    QString error;
    if (!listen(&error))
        runUnguarded(error);
}

SingleInstance::Role SingleInstance::runUnguarded(const QString &reason)
{
    m_lock.reset();
    logLine(QStringLiteral("Starting without the single-instance guard: ") + reason + u'.');
    return Role::unguarded;
}

bool SingleInstance::listen(QString *error)
{
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        *error = QStringLiteral("cannot listen at ") + m_socketPath + QStringLiteral(": ")
            + m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *client = m_server->nextPendingConnection())
            serve(client);
    });
    return true;
}

QCoro::Task<bool> SingleInstance::readAnswer(QLocalSocket *socket)
{
    QPointer<QLocalSocket> guard(socket);
    const auto deadline = std::chrono::steady_clock::now() + answerTimeout;
    while (guard && !guard->canReadLine()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms || guard->state() != QLocalSocket::ConnectedState)
            break;
        const bool arrived = co_await qCoro(guard.data()).waitForReadyRead(left);
        if (!arrived && guard && !guard->canReadLine())
            break;
    }
    co_return guard && guard->canReadLine() && guard->readLine(maxAnswerSize) == raisedAnswer;
}

void SingleInstance::serve(QLocalSocket *client)
{
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    if (!isPeerSameUser(client->socketDescriptor())) {
        logLine(QStringLiteral("Refused a hand-over connection from another user's process."));
        client->abort();
        client->deleteLater();
        return;
    }
    auto *deadline = new QTimer(client);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, client, [client] {
        logLine(QStringLiteral("Dropped a hand-over connection that sent no whole message in time."));
        client->abort();
    });
    deadline->start(requestTimeLimit);
    connect(client, &QLocalSocket::readyRead, this, [this, client, deadline] {
        if (!client->canReadLine()) {
            if (client->bytesAvailable() > HandoffMessage::maximumSize) {
                logLine(QStringLiteral("Ignored a hand-over message larger than %1 bytes.")
                            .arg(HandoffMessage::maximumSize));
                client->abort();
            }
            return;
        }
        deadline->stop();
        const QByteArray line = client->readLine(HandoffMessage::maximumSize + 1);
        const bool trailing = client->bytesAvailable() > 0;
        const std::optional<HandoffMessage> message = HandoffMessage::decode(line);
        if (!message || trailing) {
            logLine(QStringLiteral("Ignored a malformed hand-over message."));
            client->disconnectFromServer();
            return;
        }
        emit handedOver(*message);
        client->write(raisedAnswer);
        client->disconnectFromServer();
    });
}

QCoro::Task<SingleInstance::HandOver> SingleInstance::handOver(QByteArray message)
{
    QPointer<SingleInstance> self(this);
    const auto deadline = std::chrono::steady_clock::now() + startupAllowance;
    for (;;) {
        auto *socket = new QLocalSocket(this);
        QPointer<QLocalSocket> guard(socket);
        const bool connected = co_await qCoro(socket).connectToServer(
            m_socketPath, QIODevice::ReadWrite, connectTimeout);
        if (!self || !guard)
            co_return HandOver::noAnswer;
        if (connected) {
            socket->write(message);
            const bool answered = co_await readAnswer(socket);
            if (guard)
                guard->deleteLater();
            co_return answered ? HandOver::answered : HandOver::noAnswer;
        }
        socket->deleteLater();
        // No listener yet: the holder is still opening its window, or it
        // has just ended, and then its lock is ours.
        if (m_lock->tryLock(0))
            co_return HandOver::holderGone;
        if (std::chrono::steady_clock::now() >= deadline)
            co_return HandOver::noAnswer;
        co_await QCoro::sleepFor(retryPause);
        if (!self)
            co_return HandOver::noAnswer;
    }
}

} // namespace vexlo
