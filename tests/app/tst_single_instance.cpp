/*
 * Starts the built application as real processes and checks that one of them holds a lock file and
 * a local socket, while later launches hand their links over to it and exit. The tests look from
 * outside: they read the holder's process id from the lock file, ask the system who listens on the
 * socket, and follow the effects in the debug log and the stored bulk queue. In some tests this
 * process plays the holder itself, hung or still starting. All launches share one home and runtime
 * folder, so cleanup() has to end the processes and delete the log, lock, socket and queue before
 * the next test counts anything.
 */
#include "app/single_instance.h"
#include "bulk/bulk_queue_store.h"
#include "platform/peer_credentials.h"
#include "support/https_server.h"
#include "support/test_sandbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QtTest/QtTest>

#include <cstring>
#include <memory>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace vexlo;

namespace {
const QString raisedLine = QStringLiteral("A second launch brought the running window to the front.");
const QString unguardedLine = QStringLiteral("Starting without the single-instance guard");
const QString fieldLine = QStringLiteral("A handed-over link went into the link field: ");
const QString malformedLine = QStringLiteral("Ignored a malformed hand-over message.");
const QString watchLink = QStringLiteral("https://www.youtube.com/watch?v=aqz-KE-bpKQ");
const QString takenOverLine = QStringLiteral("Taking over from a running instance that does not answer");

// When a second launch joins a take-over: not at all, one second after the first, or as soon as
// the lock file no longer names the hung holder.
enum class NextLaunch { none, aSecondLater, whileTheLockSyncs };
} // namespace

// Real processes of the built application, sharing one sandboxed home and
// runtime folder the way two launches by one user do.
class SingleInstanceTest : public QObject
{
    Q_OBJECT

private:
    // Owns what launch() starts. The raw pointers that the helpers return stay valid until
    // cleanup() clears this list.
    std::vector<std::unique_ptr<QProcess>> m_processes;

    static QString runtimeFolder() { return qEnvironmentVariable("XDG_RUNTIME_DIR"); }
    static QString socketPath()
    {
        return runtimeFolder() + u'/' + QLatin1String(SingleInstance::socketFileName);
    }
    static QString lockPath()
    {
        return runtimeFolder() + u'/' + QLatin1String(SingleInstance::lockFileName);
    }
    static QString logPath() { return test::Sandbox::current().productFolder() + QStringLiteral("/Logs/debug.log"); }

    // Counts occurrences of the text in the whole log, not lines, and a log that does not exist
    // yet counts as 0. A short text also matches inside a longer one: a link is found again in the
    // same link with "&t=1" added.
    static int logCount(const QString &text)
    {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return QString::fromUtf8(file.readAll()).count(text);
    }

    // Returns without waiting for the start; callers wait for the effect they need. With a
    // wrapper, the returned process is the wrapper and the application is its child.
    QProcess *launch(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                     const QStringList &arguments = {}, const QStringList &wrapper = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        // Only standard error passes through to the test's output. Tests that have to read it
        // start their own QProcess instead.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A group of its own, so that a wrapper's child ends with it.
        process->setChildProcessModifier([] { ::setpgid(0, 0); });
        // The first entry of the joined list is the program to run, either the wrapper or the
        // application, and the rest are its arguments.
        const QStringList command = wrapper + QStringList{QStringLiteral(VEXLO_APP_EXECUTABLE)} + arguments;
        process->start(command.first(), command.mid(1));
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    // Every disk sync of the process and its children takes 1.5 s.
    QProcess *launchWithSlowSyncs()
    {
        // strace follows child processes with -f and holds each fsync and fdatasync back before it
        // runs. The delay is in microseconds, so 1500000 is 1.5 s.
        return launch(QProcessEnvironment::systemEnvironment(), {},
                      {QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                       QStringLiteral("/dev/null"), QStringLiteral("-e"), QStringLiteral("trace=fdatasync,fsync"),
                       QStringLiteral("-e"), QStringLiteral("inject=fdatasync,fsync:delay_enter=1500000")});
    }

    // The lock file's first line is the holder's process id. A missing file or a line that is no
    // number gives 0, which callers treat as no holder.
    static qint64 lockHolder()
    {
        QFile lock(lockPath());
        if (!lock.open(QIODevice::ReadOnly))
            return 0;
        return lock.readLine().trimmed().toLongLong();
    }

    // The process that listens on the socket, asked of the system: a
    // connection alone may reach another process's socket.
    static qint64 socketHolder()
    {
        QLocalSocket probe;
        probe.connectToServer(socketPath());
        if (!probe.waitForConnected(1000))
            return 0;
        // The id has to be read while the connection is open. The probe then drops the connection
        // without having sent a message.
        const qint64 pid = peerProcessId(probe.socketDescriptor());
        probe.abort();
        return pid;
    }

    // `pid` is the process or its wrapper's child.
    static bool isOrRuns(const QProcess *process, qint64 pid)
    {
        // A QProcess that is not running reports process id 0, so without this check "no holder"
        // would match a process that has ended.
        if (pid <= 0)
            return false;
        if (pid == process->processId())
            return true;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        // The process name stands in parentheses and may itself contain spaces or ")", so the
        // split starts after the last one. "812 (a b) S 640 ..." leaves "S 640 ...", and field 1
        // is the parent's id, 640. Only a direct child counts as run by the wrapper.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 1 && fields.at(1).toLongLong() == process->processId();
    }

    // The process holds the lock and listens on the socket.
    static bool holdsTheGuard(const QProcess *process)
    {
        // Read once, so that both checks are about the same id. If nobody holds the lock the first
        // check already fails, and two zeros are not taken for a match.
        const qint64 holder = lockHolder();
        return isOrRuns(process, holder) && socketHolder() == holder;
    }

    QProcess *launchWith(const QStringList &arguments)
    {
        return launch(QProcessEnvironment::systemEnvironment(), arguments);
    }

    // Returns null if the launch does not hold lock and socket within 30 s, so callers verify the
    // pointer before they go on.
    QProcess *launchFirst()
    {
        QProcess *first = launch();
        if (!QTest::qWaitFor([&] { return holdsTheGuard(first); }, 30000))
            return nullptr;
        return first;
    }

    // The links of the stored bulk queue, in order.
    static QStringList storedQueue()
    {
        // A queue that was not saved yet reads as an empty list, which lets callers poll until the
        // instance has written it.
        QFile file(BulkQueueStore::defaultFilePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList links;
        for (const QJsonValue &item : QJsonDocument::fromJson(file.readAll()).array())
            links.append(item[QLatin1String("url")].toString());
        return links;
    }

    // Sends `bytes` as a client of the running instance would, then waits
    // until the instance has closed the connection.
    static void sendRaw(const QByteArray &bytes)
    {
        QLocalSocket client;
        client.connectToServer(socketPath());
        QVERIFY(client.waitForConnected(5000));
        client.write(bytes);
        QVERIFY(client.waitForBytesWritten(5000));
        // The instance may have closed the connection already, and waiting for a disconnect on a
        // closed socket reports failure, so the wait happens only while still connected.
        if (client.state() == QLocalSocket::ConnectedState)
            QVERIFY(client.waitForDisconnected(10000));
    }

    // The exit status is checked before the code, because an exit code means something only after
    // a normal exit.
    static void expectEndsAtOnce(QProcess *process)
    {
        QVERIFY(process->waitForFinished(30000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }

private slots:
    void initTestCase()
    {
        // Points the component hosts at a local port where nothing listens, so that the launched
        // processes do not depend on outside servers.
        QSettings settings(QStringLiteral("Kitra"), QStringLiteral("Vexlo"));
        QUrl closed(QStringLiteral("https://127.0.0.1"));
        closed.setPort(test::HttpsServer::closedPort());
        for (const char *key : {"componentsPrimaryHostURL", "componentsBackupHostURL",
                                "componentsReleaseServiceURL"})
            settings.setValue(QLatin1String(key), closed.toString());
        // Other processes see only what has reached the settings file, so it is written out before
        // the first launch.
        settings.sync();
    }

    void cleanup()
    {
        // What the instances wrote is the best clue to a failure seen only
        // on a loaded machine.
        if (QTest::currentTestFailed()) {
            // Has to come before the removal below, which deletes this log.
            QFile log(logPath());
            if (log.open(QIODevice::ReadOnly))
                qWarning("debug.log:\n%s", log.readAll().constData());
        }
        for (auto &process : m_processes) {
            // The negative id signals the whole process group, which launch() set up with the
            // process's own id, so a wrapper's child ends too. SIGKILL also ends a process that a
            // test left stopped.
            if (process->state() != QProcess::NotRunning) {
                ::kill(-pid_t(process->processId()), SIGKILL);
                process->waitForFinished(10000);
            }
        }
        m_processes.clear();
        // A killed process cannot tidy up after itself. With these files left behind, the next
        // test would start with old log counts, a stale guard or a filled queue.
        QFile::remove(logPath());
        QFile::remove(lockPath());
        QFile::remove(socketPath());
        QFile::remove(BulkQueueStore::defaultFilePath());
    }

    void secondLaunchRaisesTheRunningWindow()
    {
        QProcess *first = launch();
        QTRY_VERIFY_WITH_TIMEOUT(holdsTheGuard(first), 30000);

        QProcess *second = launch();
        expectEndsAtOnce(second);
        // The log is written by another process, so its lines are polled for rather than expected
        // at once.
        QTRY_COMPARE_WITH_TIMEOUT(logCount(raisedLine), 1, 10000);
        QCOMPARE(first->state(), QProcess::Running);
        // The second launch must not have taken the guard over on its way out.
        QVERIFY(holdsTheGuard(first));

        // Every later launch does the same.
        expectEndsAtOnce(launch());
        QTRY_COMPARE_WITH_TIMEOUT(logCount(raisedLine), 2, 10000);
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(logCount(unguardedLine), 0);
    }

    void linkGoesToTheRunningWindow()
    {
        QProcess *first = launchFirst();
        QVERIFY(first);
        expectEndsAtOnce(launchWith({watchLink}));
        QTRY_COMPARE_WITH_TIMEOUT(logCount(fieldLine + watchLink), 1, 10000);
        // The browser's form arrives the same way.
        expectEndsAtOnce(launchWith({QStringLiteral("vexlo:") + watchLink + QStringLiteral("&t=1")}));
        // The logged link no longer has the "vexlo:" prefix. The longer text is counted because
        // the plain link now matches both log lines.
        QTRY_COMPARE_WITH_TIMEOUT(logCount(fieldLine + watchLink + QStringLiteral("&t=1")), 1, 10000);
        QCOMPARE(first->state(), QProcess::Running);
    }

    void queueLinksGoThroughTheIntake()
    {
        QProcess *first = launchFirst();
        QVERIFY(first);
        const QString second = QStringLiteral("https://youtu.be/second");
        // Four links go in: the first one twice and one of another site. Two should reach the
        // stored queue, in the order given.
        expectEndsAtOnce(launchWith({QStringLiteral("--queue"), watchLink, second, watchLink,
                                     QStringLiteral("https://example.com/not-the-service")}));
        // Once each, and only the service's links, as a paste would add them.
        QTRY_COMPARE_WITH_TIMEOUT(storedQueue(), (QStringList{watchLink, second}), 10000);
        QCOMPARE(first->state(), QProcess::Running);
    }

    // Hundreds of links, control characters, other schemes, repeats and an
    // argument of 120 KB: the intake takes what it takes and counts the
    // rest, the refusals are a few lines and a count, and what one message
    // cannot carry is said.
    void badAndManyLinksGoThroughTheIntakeLimits()
    {
        QProcess *first = launchFirst();
        QVERIFY(first);
        QStringList arguments{QStringLiteral("--queue")};
        QStringList expected;
        for (int i = 0; i < 250; ++i) {
            // The number is padded to five digits, so 7 gives "many00007" and each link is 41
            // characters long.
            expected << QStringLiteral("https://www.youtube.com/watch?v=many%1").arg(i, 5, 10, QLatin1Char('0'));
            arguments << expected.last();
        }
        for (int i = 0; i < 10; ++i)
            arguments << expected.at(i);
        // A bell and an escape sequence that would clear a terminal if it were printed raw.
        for (int i = 0; i < 30; ++i)
            arguments << QStringLiteral("https://youtu.be/a\x07\x1b[2J%1").arg(i);
        for (int i = 0; i < 20; ++i)
            arguments << QStringLiteral("vexlo:javascript:alert(%1)").arg(i);
        // 122,897 characters fit into 128 KB (131,072) alone, but not together with the 260
        // accepted links of 41 characters: that makes 133,557. It also stays below the 128 KB that
        // Linux allows for a single argument.
        arguments << QStringLiteral("https://youtu.be/") + QString(120 * 1024, u'x');
        // Not started through launch(), because its standard error is read below to see what the
        // user is told.
        QProcess second;
        second.start(QStringLiteral(VEXLO_APP_EXECUTABLE), arguments);
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        const QString said = QString::fromLocal8Bit(second.readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral("Left out 1 links: one hand-over carries at most 128 KB.")),
                 qPrintable(said.right(300)));
        // Exactly the 250 different links, in order: neither a repeat nor the oversized link may
        // get in.
        QTRY_COMPARE_WITH_TIMEOUT(storedQueue(), expected, 10000);
        // 250 links plus 10 repeats make the 260 that were handed over; the repeats are the 10
        // skipped.
        QTRY_COMPARE_WITH_TIMEOUT(
            logCount(QStringLiteral("260 handed-over links went to the Bulk Download intake: Added 250 links. "
                                    "Skipped 10: 10 links are in the queue already.")),
            1, 10000);
        // 30 links with control characters and 20 with another scheme make 50 refusals: 10 get a
        // line each, and the other 40 share this one.
        QTRY_COMPARE_WITH_TIMEOUT(logCount(QStringLiteral("Refused 40 more handed-over links.")), 1, 10000);
        QCOMPARE(logCount(QStringLiteral("Refused the link \"")), 10);
        QCOMPARE(first->state(), QProcess::Running);
    }

    void firstLaunchTakesItsOwnLinks()
    {
        // There is nobody to hand over to, so this launch has to put the link into its own field.
        // The longer wait covers its start.
        QProcess *first = launchWith({watchLink});
        QTRY_COMPARE_WITH_TIMEOUT(logCount(fieldLine + watchLink), 1, 30000);
        QVERIFY(holdsTheGuard(first));
    }

    void otherSchemesAreRefusedWithALine_data()
    {
        // Two rows hide another scheme behind the application's own prefix, and the third is a
        // bare path. The refusal is expected to quote each argument as it was given, prefix
        // included.
        QTest::addColumn<QString>("argument");
        QTest::newRow("javascript") << QStringLiteral("vexlo:javascript:alert(document.cookie)");
        QTest::newRow("file") << QStringLiteral("vexlo:file:///etc/passwd");
        QTest::newRow("plain file") << QStringLiteral("/etc/passwd");
    }

    void otherSchemesAreRefusedWithALine()
    {
        QFETCH(QString, argument);
        QProcess *first = launchFirst();
        QVERIFY(first);
        QProcess second;
        second.start(QStringLiteral(VEXLO_APP_EXECUTABLE), {argument});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        // The launch that was given the link has to say so to its own caller, besides the line in
        // the shared log.
        const QString said = QString::fromLocal8Bit(second.readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral("Refused the link \"") + argument + u'"'), qPrintable(said));
        QTRY_COMPARE_WITH_TIMEOUT(logCount(QStringLiteral("Refused the link \"") + argument), 1, 10000);
        QCOMPARE(logCount(fieldLine), 0);
    }

    void malformedMessagesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage line") << QByteArray("open https://www.youtube.com/watch?v=x\n");
        // The number after "vexlo" is what sets this row apart: 9 here, 1 in the row below.
        QTest::newRow("wrong version")
            << QByteArray("{\"vexlo\":9,\"target\":\"main\",\"links\":[\"https://youtu.be/x\"]}\n");
        // One connection carries one message. A second line makes the whole input malformed, so
        // the link in the first line must not be used either.
        QTest::newRow("two messages")
            << QByteArray("{\"vexlo\":1,\"target\":\"main\",\"links\":[\"https://youtu.be/x\"]}\n"
                          "{\"vexlo\":1,\"target\":\"main\",\"links\":[]}\n");
    }

    void malformedMessagesChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        QProcess *first = launchFirst();
        QVERIFY(first);
        sendRaw(bytes);
        QTRY_COMPARE_WITH_TIMEOUT(logCount(malformedLine), 1, 10000);
        // Malformed input may neither raise the window nor reach the link field.
        QCOMPARE(logCount(raisedLine), 0);
        QCOMPARE(logCount(fieldLine), 0);
        // It still answers the next launch.
        expectEndsAtOnce(launchWith({watchLink}));
        QTRY_COMPARE_WITH_TIMEOUT(logCount(fieldLine + watchLink), 1, 10000);
    }

    void oversizedAndSilentClientsAreDropped()
    {
        QProcess *first = launchFirst();
        QVERIFY(first);
        // There is no line end in these bytes, so the instance has to stop on size alone instead
        // of waiting for a complete message.
        sendRaw(QByteArray(HandoffMessage::maximumSize + 4096, 'x'));
        QTRY_COMPARE_WITH_TIMEOUT(logCount(QStringLiteral("Ignored a hand-over message larger than")), 1, 10000);
        // A client that connects and sends nothing is dropped after the time limit.
        QLocalSocket silent;
        silent.connectToServer(socketPath());
        QVERIFY(silent.waitForConnected(5000));
        // The instance has to end this connection by itself; 15 s is how long the test gives its
        // time limit to run out.
        QVERIFY(silent.waitForDisconnected(15000));
        QTRY_COMPARE_WITH_TIMEOUT(logCount(QStringLiteral("sent no whole message in time")), 1, 10000);
        QCOMPARE(logCount(raisedLine), 0);
        QCOMPARE(first->state(), QProcess::Running);
    }

    void anotherUsersConnectionIsRefused()
    {
        // Changing to another user needs root, so an ordinary run skips this test.
        if (::geteuid() != 0)
            QSKIP("Connecting as another user needs root to change users.");
        struct passwd *nobody = ::getpwnam("nobody");
        if (!nobody)
            QSKIP("There is no user nobody.");
        QProcess *first = launchFirst();
        QVERIFY(first);
        // Opened up on purpose: the peer check must hold on its own.
        for (QString folder = runtimeFolder(); folder.size() > 1; folder = QFileInfo(folder).path())
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        ::chmod(QFile::encodeName(runtimeFolder()).constData(), 0777);
        // If the file modes blocked the connection, the child would fail at connect() and the
        // instance's own check of the peer would not be reached.
        QVERIFY(::chmod(QFile::encodeName(socketPath()).constData(), 0777) == 0);
        // Message and path are encoded before the fork, so that the child only has to make plain
        // system calls on finished bytes. Allocating or using Qt objects after a fork is risky if
        // the parent has other threads.
        const QByteArray message = HandoffMessage{HandoffMessage::Target::mainWindow, {watchLink}}.encoded();
        const QByteArray path = QFile::encodeName(socketPath());
        const pid_t child = ::fork();
        if (child == 0) {
            // The group changes first, because after setuid() the process no longer has the right
            // to change it. The exit codes tell the steps apart: 3 for changing the user, 4 for
            // connecting.
            if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
                ::_exit(3);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            // The address starts out zeroed and the copy leaves the last byte alone, so the path
            // stays terminated.
            std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
                ::_exit(4);
            [[maybe_unused]] const ssize_t written = ::write(fd, message.constData(), size_t(message.size()));
            char byte;
            // Blocks until the instance answers or closes, which keeps the connection open while
            // the instance checks who is calling.
            [[maybe_unused]] const ssize_t read = ::read(fd, &byte, 1);
            ::_exit(0);
        }
        int status = 0;
        // Polls without blocking, so this process's event loop keeps running and a stuck child
        // fails the test after 15 s.
        QVERIFY(QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 15000));
        // 0 shows that the child did connect as the other user, so the refusal below comes from
        // the instance and not from the file system.
        QCOMPARE(WEXITSTATUS(status), 0);
        ::chmod(QFile::encodeName(runtimeFolder()).constData(), 0700);
        QTRY_COMPARE_WITH_TIMEOUT(logCount(QStringLiteral("Refused a hand-over connection from another user")), 1, 10000);
        QCOMPARE(logCount(fieldLine), 0);
    }

    void staleSocketFromACrashIsTakenOver()
    {
        QProcess *crashed = launch();
        QTRY_VERIFY_WITH_TIMEOUT(holdsTheGuard(crashed), 30000);
        // SIGKILL leaves no chance to tidy up, which is how a crash leaves the lock and socket
        // files behind.
        crashed->kill();
        QVERIFY(crashed->waitForFinished(10000));
        // Checks the premise: without both leftovers the next launch would be an ordinary first
        // one.
        QVERIFY(QFile::exists(socketPath()));
        QVERIFY(QFile::exists(lockPath()));

        QProcess *next = launch();
        QTRY_VERIFY_WITH_TIMEOUT(holdsTheGuard(next), 30000);
        // The next launch must have taken the guard itself; starting without one would also give a
        // running window.
        QCOMPARE(logCount(unguardedLine), 0);

        expectEndsAtOnce(launch());
        QTRY_COMPARE_WITH_TIMEOUT(logCount(raisedLine), 1, 10000);
        QCOMPARE(next->state(), QProcess::Running);
    }

    // A running instance that holds the lock and accepts on the socket but
    // never answers (hung) cannot keep the application from starting: the
    // new launch gives up after a short time and takes the guard over. A
    // launch that meanwhile also found the hung one hands over to the new
    // holder, also while its disk syncs are slow.
    void hungInstanceIsTakenOver_data()
    {
        QTest::addColumn<int>("nextLaunch");
        QTest::newRow("alone") << int(NextLaunch::none);
        QTest::newRow("and a second later") << int(NextLaunch::aSecondLater);
        QTest::newRow("and while the take-over syncs its lock") << int(NextLaunch::whileTheLockSyncs);
    }

    void hungInstanceIsTakenOver()
    {
        QFETCH(int, nextLaunch);
        // This test process plays the hung holder. Its id in the lock file belongs to a living
        // process, so the lock cannot be written off as left by a crash.
        QLockFile hungLock(lockPath());
        QVERIFY(hungLock.tryLock(0));
        QLocalServer hung;
        QVERIFY(hung.listen(socketPath()));
        QList<QLocalSocket *> held; // accepted, read from never
        // Takes each connection and then neither reads nor answers, so a client sees a holder that
        // accepts and stays silent.
        connect(&hung, &QLocalServer::newConnection, &hung, [&] {
            while (QLocalSocket *client = hung.nextPendingConnection())
                held << client;
        });
        const qint64 hungPid = QCoreApplication::applicationPid();

        QElapsedTimer timer;
        timer.start();
        QProcess *taking = nullptr;
        QProcess *other = nullptr;
        switch (NextLaunch(nextLaunch)) {
        case NextLaunch::none:
            taking = launch();
            break;
        case NextLaunch::aSecondLater:
            taking = launch();
            QTest::qWait(1000);
            other = launch();
            break;
        case NextLaunch::whileTheLockSyncs:
            taking = launchWithSlowSyncs();
            // True once the lock file names another process or is gone for a moment, as
            // lockHolder() then gives 0. Either way the take-over has begun, and the slowed syncs
            // keep it open for the next launch to run into.
            QTRY_VERIFY_WITH_TIMEOUT(lockHolder() != hungPid, 30000);
            other = launch();
            break;
        }
        // One of them holds the guard; the other hands over to it and ends.
        QProcess *holder = taking;
        // Which of the two wins is left open on purpose. The test waits for the first one to end
        // and treats the other as the holder.
        if (other) {
            QTRY_VERIFY_WITH_TIMEOUT(taking->state() == QProcess::NotRunning
                                         || other->state() == QProcess::NotRunning, 45000);
            QProcess *ended = taking->state() == QProcess::NotRunning ? taking : other;
            holder = ended == taking ? other : taking;
            QCOMPARE(ended->exitStatus(), QProcess::NormalExit);
            QCOMPARE(ended->exitCode(), 0);
            // The launch that ended has to have reached the winner, not merely given up.
            QTRY_COMPARE_WITH_TIMEOUT(logCount(raisedLine), 1, 10000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(holdsTheGuard(holder), 30000);
        // Every disk sync of a slowed launch costs 1.5 s more.
        const qint64 limit = NextLaunch(nextLaunch) == NextLaunch::whileTheLockSyncs ? 25000 : 15000;
        // Measured from before the first launch, so it covers start, waiting for the hung holder
        // and take-over together.
        QVERIFY2(timer.elapsed() < limit, qPrintable(QString::number(timer.elapsed())));
        // Shows that a launch did connect to the hung holder before the guard changed hands.
        QVERIFY(!held.isEmpty());
        QCOMPARE(holder->state(), QProcess::Running);
        // One take-over in all: a second launch must not take the guard from the new holder in
        // turn.
        QTRY_COMPARE_WITH_TIMEOUT(logCount(takenOverLine), 1, 10000);

        // Later launches hand over to the new holder as usual.
        const int raised = logCount(raisedLine);
        // Compared with the count so far, because the rows with two launches have already logged
        // one raise and the single launch none.
        expectEndsAtOnce(launch());
        QTRY_COMPARE_WITH_TIMEOUT(logCount(raisedLine), raised + 1, 10000);
        QCOMPARE(holder->state(), QProcess::Running);
        QCOMPARE(logCount(takenOverLine), 1);
        QCOMPARE(logCount(unguardedLine), 0);
        hungLock.unlock();
    }

    // A real instance stopped (SIGSTOP) is hung: a launch takes over. When
    // it runs again, it leaves the links of the launch that gave up on it
    // alone, and when it quits, the new holder's lock and socket stay.
    void stoppedInstanceThatQuitsLaterLeavesTheNewHolder()
    {
        QProcess *stopped = launchFirst();
        QVERIFY(stopped);
        // While the process is stopped, the system still completes connections to its listening
        // socket, so a launch can connect and send but gets no answer.
        QVERIFY(::kill(pid_t(stopped->processId()), SIGSTOP) == 0);
        QProcess *next = launchWith({watchLink});
        QTRY_VERIFY_WITH_TIMEOUT(holdsTheGuard(next), 30000);
        // The launch that took over uses its link itself.
        QTRY_COMPARE_WITH_TIMEOUT(logCount(fieldLine + watchLink), 1, 10000);
        // Once it runs again, the stopped instance finds the old hand-over still waiting on its
        // socket.
        QVERIFY(::kill(pid_t(stopped->processId()), SIGCONT) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(logCount(QStringLiteral("Ignored a hand-over whose launch gave up waiting")), 1,
                                  10000);
        // Still one: the link must not be used a second time by the instance that woke up.
        QCOMPARE(logCount(fieldLine + watchLink), 1);
        QVERIFY(::kill(pid_t(stopped->processId()), SIGTERM) == 0);
        QVERIFY(stopped->waitForFinished(15000));
        // The old instance's exit must not remove a lock and socket that now belong to another
        // process.
        QVERIFY(holdsTheGuard(next));
        expectEndsAtOnce(launch());
        QTRY_COMPARE_WITH_TIMEOUT(logCount(raisedLine), 1, 10000);
        QCOMPARE(next->state(), QProcess::Running);
        QCOMPARE(logCount(unguardedLine), 0);
    }

    // A holder that has its lock but is still opening its window has no
    // listener yet: a new launch waits for it instead of taking over.
    void holderStillStartingIsWaitedFor()
    {
        // This process holds the lock but does not listen yet, so a launch finds a living holder
        // and no one to connect to.
        QLockFile startingLock(lockPath());
        QVERIFY(startingLock.tryLock(0));
        QProcess second;
        second.start(QStringLiteral(VEXLO_APP_EXECUTABLE), {watchLink});
        QVERIFY(second.waitForStarted(10000));
        // After 2.5 s the launch has to be still waiting: it has neither exited nor, as the log
        // shows at the end, taken over.
        QTest::qWait(2500);
        QCOMPARE(second.state(), QProcess::Running);

        QLocalServer starting;
        QVERIFY(starting.listen(socketPath()));
        QByteArray received;
        connect(&starting, &QLocalServer::newConnection, &starting, [&] {
            QLocalSocket *client = starting.nextPendingConnection();
            connect(client, &QLocalSocket::readyRead, client, [&, client] {
                // readyRead may come with part of a line, so the handler waits until the line end
                // has arrived.
                if (!client->canReadLine())
                    return;
                received = client->readLine();
                // The answer that lets the waiting launch exit. disconnectFromServer() closes only
                // after the pending bytes are written.
                client->write("raised\n");
                client->disconnectFromServer();
            });
        });
        // Polling keeps this process's event loop running, which the server above needs to accept
        // and answer. A blocking wait for the process would leave the launch without a reply.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 30000);
        QCOMPARE(second.exitCode(), 0);
        // The link has to survive the wait and arrive in the message.
        QVERIFY2(received.contains(watchLink.toUtf8()), received.constData());
        QCOMPARE(logCount(takenOverLine), 0);
        QCOMPARE(logCount(unguardedLine), 0);
        startingLock.unlock();
    }

    void unwritableRuntimeFolderStartsWithoutTheGuard()
    {
        // Qt falls back from a bad XDG_RUNTIME_DIR to <temp>/runtime-<user>;
        // both are unusable here.
        const QString runtime = test::Sandbox::current().makeFolder(QStringLiteral("read-only-runtime"));
        const QString temp = test::Sandbox::current().makeFolder(QStringLiteral("temp"));
        const QString fallback = temp + QStringLiteral("/runtime-")
            + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
        QVERIFY(QDir().mkpath(fallback));
        // Read and enter, but not write: neither a lock file nor a socket can be created in either
        // folder.
        for (const QString &folder : {runtime, fallback})
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        // Only the launched processes get these folders. The sandboxed home stays the same, so
        // logCount() still reads their log.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("TMPDIR"), temp);

        QProcess *first = launch(environment);
        QTRY_COMPARE_WITH_TIMEOUT(logCount(unguardedLine), 1, 30000);
        QProcess *second = launch(environment);
        // The second launch cannot find the first, so it logs its own unguarded start and brings
        // the count to 2.
        QTRY_COMPARE_WITH_TIMEOUT(logCount(unguardedLine), 2, 30000);
        // Time for a launch to exit or hand over by mistake before both are checked to be still
        // running.
        QTest::qWait(500);
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(second->state(), QProcess::Running);
        QCOMPARE(logCount(raisedLine), 0);
        // Nothing may be left behind in the folders that were refused.
        QVERIFY(QDir(runtime).isEmpty());
        QVERIFY(QDir(fallback).isEmpty());
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so the moc output included below has to
// come after it.
VEXLO_TEST_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
