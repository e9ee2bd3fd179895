#include "app/single_instance.h"

#include "platform/exclusive_file_lock.h"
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

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>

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
// A launch holds the claim only while it looks at the lock and changes it,
// one disk sync at most; on a disk this slow the guard is given up.
constexpr auto claimWaitLimit = 15000ms;
constexpr auto claimRetryPause = 20ms;
// A launch goes back to the new holder when the lock changed hands while it
// waited; this many changes in a row and it gives up on the guard.
constexpr int maxRounds = 5;

void logLine(const QString &message)
{
    DebugLogger::shared().log(message, QStringLiteral("App"));
}

// What a process taken over from keeps, unclosed, until it ends, so that
// closing them does not delete the new holder's files.
QLockFile *abandonedLock = nullptr;
QLocalServer *abandonedServer = nullptr;

// Qt reports a lock it could not write in full (no room) as an unknown error.
QString lockFailure(const QString &what, const QLockFile &lock, const QString &path)
{
    return what + path
        + (lock.error() == QLockFile::UnknownError ? QStringLiteral(" (is the disk of the runtime folder full?)")
                                                   : QString());
}

struct Claim
{
    std::unique_ptr<ExclusiveFileLock> lock; // empty: `problem` says why
    QString problem;
};

QCoro::Task<Claim> enterClaim(QString path)
{
    auto lock = std::make_unique<ExclusiveFileLock>(path);
    const auto deadline = std::chrono::steady_clock::now() + claimWaitLimit;
    for (;;) {
        switch (lock->tryTake()) {
        case ExclusiveFileLock::Result::taken:
            co_return Claim{std::move(lock), {}};
        case ExclusiveFileLock::Result::failed:
            co_return Claim{nullptr, QStringLiteral("cannot write the runtime folder: ") + path
                                         + QStringLiteral(": ") + lock->errorString()};
        case ExclusiveFileLock::Result::busy:
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            co_return Claim{nullptr, QStringLiteral("another launch has held ") + path
                                         + QStringLiteral(" for 15 s (is the disk of the runtime folder this slow?)")};
        co_await QCoro::sleepFor(claimRetryPause);
    }
}
} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance()
{
    // Taken over while hung: the lock and socket files are the new holder's
    // now, and closing ours would delete them. The system lets go of ours
    // when the process ends.
    if (m_lock && m_lock->isLocked() && lockHolder() != QCoreApplication::applicationPid()) {
        abandonedLock = m_lock.release();
        if (m_server) {
            m_server->setParent(nullptr);
            abandonedServer = std::exchange(m_server, nullptr);
        }
    }
}

QCoro::Task<SingleInstance::Role> SingleInstance::claim(HandoffMessage message)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        co_return runUnguarded(QStringLiteral("there is no runtime folder"));

    // A lock left by a process that no longer runs is stale and taken over;
    // its age alone never makes it so.
    m_lockPath = folder + u'/' + QLatin1String(lockFileName);
    m_socketPath = folder + u'/' + QLatin1String(socketFileName);
    m_claimPath = folder + u'/' + QLatin1String(claimFileName);
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    m_lock->setStaleLockTime(0);
    QPointer<SingleInstance> self(this);
    const Step first = co_await lockIfFree();
    if (!self)
        co_return Role::unguarded;
    if (first.outcome == Step::locked)
        co_return becomeHolder();
    if (first.outcome == Step::failed)
        co_return runUnguarded(first.problem);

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
    for (int round = 1;; ++round) {
        Step step = co_await handOver(encoded);
        if (!self)
            co_return Role::unguarded;
        if (step.outcome == Step::noAnswer) {
            step = co_await takeOver(step.holder);
            if (!self)
                co_return Role::unguarded;
        }
        switch (step.outcome) {
        case Step::answered:
            co_return Role::second;
        case Step::locked:
            co_return becomeHolder();
        case Step::failed:
            co_return runUnguarded(step.problem);
        case Step::busy:
        case Step::noAnswer:
            break;
        }
        // The lock changed hands meanwhile: the new holder gets the message.
        if (round == maxRounds)
            co_return runUnguarded(QStringLiteral("the running instance changed %1 times while this launch "
                                                  "tried to reach it").arg(maxRounds));
    }
}

SingleInstance::Role SingleInstance::becomeHolder()
{
    // We hold the lock, so a socket file there is a crashed or hung
    // process's; gone, it cannot be mistaken for a live holder before we
    // listen.
    QLocalServer::removeServer(m_socketPath);
    return Role::first;
}

qint64 SingleInstance::lockHolder() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!QLockFile(m_lockPath).getLockInfo(&pid, &host, &application))
        return 0;
    return pid;
}

QCoro::Task<SingleInstance::Step> SingleInstance::lockIfFree()
{
    QPointer<SingleInstance> self(this);
    const Claim claim = co_await enterClaim(m_claimPath);
    if (!self)
        co_return Step{Step::busy};
    if (!claim.lock)
        co_return Step{Step::failed, 0, claim.problem};
    if (m_lock->tryLock(0))
        co_return Step{Step::locked};
    if (m_lock->error() == QLockFile::LockFailedError)
        co_return Step{Step::busy};
    co_return Step{Step::failed, 0, lockFailure(QStringLiteral("cannot write the lock at "), *m_lock, m_lockPath)};
}

QCoro::Task<SingleInstance::Step> SingleInstance::takeOver(qint64 hungHolder)
{
    // The holder is alive but hung: its lock and socket are taken from it,
    // so that one hung process never keeps the application from starting.
    // Only from the process this launch found hung: another launch may have
    // taken over from it meanwhile, and that one is waited for instead.
    QPointer<SingleInstance> self(this);
    const Claim claim = co_await enterClaim(m_claimPath);
    if (!self)
        co_return Step{Step::busy};
    if (!claim.lock)
        co_return Step{Step::failed, 0, claim.problem};
    // (0: a lock that names nobody, left by a crash while it was written.)
    if (lockHolder() != hungHolder)
        co_return Step{Step::busy};
    logLine(QStringLiteral("Taking over from a running instance that does not answer at ")
            + m_socketPath + u'.');
    // Unreachable first: until this process listens, a later launch finds
    // no listener and waits, however long naming it in the lock takes.
    QLocalServer::removeServer(m_socketPath);
    QFile::remove(m_lockPath);
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        co_return Step{Step::locked};
    co_return Step{Step::failed, 0, lockFailure(QStringLiteral("cannot take the lock at "), *m_lock, m_lockPath)};
}

void SingleInstance::listenForHandOvers()
{
    if (!m_lock || m_server)
        return;
    // Opening the window took so long that a later launch took over.
    if (lockHolder() != QCoreApplication::applicationPid()) {
        abandonedLock = m_lock.release(); // the file is the new holder's
        runUnguarded(QStringLiteral("another launch took over while this one opened its window"));
        return;
    }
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
        // Its launch gave up waiting (this process was hung) and took the
        // links itself: taking them here too would add them twice.
        if (client->state() != QLocalSocket::ConnectedState || hasPeerClosed(client->socketDescriptor())) {
            logLine(QStringLiteral("Ignored a hand-over whose launch gave up waiting for this one."));
            client->abort();
            return;
        }
        emit handedOver(*message);
        client->write(raisedAnswer);
        client->disconnectFromServer();
    });
}

QCoro::Task<SingleInstance::Step> SingleInstance::handOver(QByteArray message)
{
    QPointer<SingleInstance> self(this);
    qint64 waitedFor = lockHolder();
    auto deadline = std::chrono::steady_clock::now() + startupAllowance;
    for (;;) {
        auto *socket = new QLocalSocket(this);
        QPointer<QLocalSocket> guard(socket);
        const bool connected = co_await qCoro(socket).connectToServer(
            m_socketPath, QIODevice::ReadWrite, connectTimeout);
        if (!self || !guard)
            co_return Step{Step::busy};
        // Only the lock's holder gets the links; a socket that another
        // process listens on is left from a holder taken over from.
        const qint64 listener = connected ? peerProcessId(socket->socketDescriptor()) : 0;
        const qint64 holder = lockHolder();
        if (connected && (listener == 0 || listener == holder)) {
            socket->write(message);
            const bool answered = co_await readAnswer(socket);
            if (guard)
                guard->deleteLater();
            co_return answered ? Step{Step::answered} : Step{Step::noAnswer, listener ? listener : holder};
        }
        socket->abort();
        socket->deleteLater();
        // No listener yet: the holder is still opening its window, or it
        // has just ended, and then its lock is ours.
        const Step locking = co_await lockIfFree();
        if (!self || locking.outcome != Step::busy)
            co_return locking;
        // A new holder gets the whole allowance to open its window.
        if (const qint64 now = lockHolder(); now != waitedFor) {
            waitedFor = now;
            deadline = std::chrono::steady_clock::now() + startupAllowance;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            co_return Step{Step::noAnswer, waitedFor};
        co_await QCoro::sleepFor(retryPause);
        if (!self)
            co_return Step{Step::busy};
    }
}

} // namespace vexlo
