#include "app/single_instance.h"
#include "support/https_server.h"
#include "support/test_sandbox.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QtTest/QtTest>

#include <memory>
#include <pwd.h>
#include <unistd.h>
#include <vector>

using namespace vexlo;

namespace {
const QString raisedLine = QStringLiteral("A second launch brought the running window to the front.");
const QString unguardedLine = QStringLiteral("Starting without the single-instance guard");
const QString takenOverLine = QStringLiteral("Taking over from a running instance that does not answer");
} // namespace

// Real processes of the built application, sharing one sandboxed home and
// runtime folder the way two launches by one user do.
class SingleInstanceTest : public QObject
{
    Q_OBJECT

private:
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

    static int logCount(const QString &text)
    {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return QString::fromUtf8(file.readAll()).count(text);
    }

    QProcess *launch(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(VEXLO_APP_EXECUTABLE), {});
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    // The process holds the lock and answers on the socket.
    static bool holdsTheGuard(QProcess *process)
    {
        QFile lock(lockPath());
        if (!lock.open(QIODevice::ReadOnly)
            || lock.readLine().trimmed().toLongLong() != process->processId())
            return false;
        QLocalSocket probe;
        probe.connectToServer(socketPath());
        return probe.waitForConnected(1000);
    }

    static void expectEndsAtOnce(QProcess *process)
    {
        QVERIFY(process->waitForFinished(30000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }

private slots:
    void initTestCase()
    {
        QSettings settings(QStringLiteral("Kitra"), QStringLiteral("Vexlo"));
        QUrl closed(QStringLiteral("https://127.0.0.1"));
        closed.setPort(test::HttpsServer::closedPort());
        for (const char *key : {"componentsPrimaryHostURL", "componentsBackupHostURL",
                                "componentsReleaseServiceURL"})
            settings.setValue(QLatin1String(key), closed.toString());
        settings.sync();
    }

    void cleanup()
    {
        for (auto &process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
        m_processes.clear();
        QFile::remove(logPath());
        QFile::remove(lockPath());
        QFile::remove(socketPath());
    }

    void secondLaunchRaisesTheRunningWindow()
    {
        QProcess *first = launch();
        QTRY_VERIFY_WITH_TIMEOUT(holdsTheGuard(first), 30000);

        QProcess *second = launch();
        expectEndsAtOnce(second);
        QTRY_COMPARE_WITH_TIMEOUT(logCount(raisedLine), 1, 10000);
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY(holdsTheGuard(first));

        // Every later launch does the same.
        expectEndsAtOnce(launch());
        QTRY_COMPARE_WITH_TIMEOUT(logCount(raisedLine), 2, 10000);
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(logCount(unguardedLine), 0);
    }

    void staleSocketFromACrashIsTakenOver()
    {
        QProcess *crashed = launch();
        QTRY_VERIFY_WITH_TIMEOUT(holdsTheGuard(crashed), 30000);
        crashed->kill();
        QVERIFY(crashed->waitForFinished(10000));
        QVERIFY(QFile::exists(socketPath()));
        QVERIFY(QFile::exists(lockPath()));

        QProcess *next = launch();
        QTRY_VERIFY_WITH_TIMEOUT(holdsTheGuard(next), 30000);
        QCOMPARE(logCount(unguardedLine), 0);

        expectEndsAtOnce(launch());
        QTRY_COMPARE_WITH_TIMEOUT(logCount(raisedLine), 1, 10000);
        QCOMPARE(next->state(), QProcess::Running);
    }

    // A running instance that holds the lock and accepts on the socket but
    // never answers (hung) cannot keep the application from starting: the
    // new launch gives up after a short time and takes the guard over.
    void hungInstanceIsTakenOver()
    {
        QLockFile hungLock(lockPath());
        QVERIFY(hungLock.tryLock(0));
        QLocalServer hung;
        QVERIFY(hung.listen(socketPath()));
        QList<QLocalSocket *> held; // accepted, read from never

        QProcess *next = launch();
        QElapsedTimer timer;
        timer.start();
        QTRY_VERIFY_WITH_TIMEOUT(holdsTheGuard(next), 30000);
        QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
        while (QLocalSocket *client = hung.nextPendingConnection())
            held << client;
        QVERIFY(!held.isEmpty());
        QCOMPARE(next->state(), QProcess::Running);
        QTRY_COMPARE_WITH_TIMEOUT(logCount(takenOverLine), 1, 10000);

        // Later launches hand over to the new holder as usual.
        expectEndsAtOnce(launch());
        QTRY_COMPARE_WITH_TIMEOUT(logCount(raisedLine), 1, 10000);
        QCOMPARE(logCount(unguardedLine), 0);
        hungLock.unlock();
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
        for (const QString &folder : {runtime, fallback})
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("TMPDIR"), temp);

        QProcess *first = launch(environment);
        QTRY_COMPARE_WITH_TIMEOUT(logCount(unguardedLine), 1, 30000);
        QProcess *second = launch(environment);
        QTRY_COMPARE_WITH_TIMEOUT(logCount(unguardedLine), 2, 30000);
        QTest::qWait(500);
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(second->state(), QProcess::Running);
        QCOMPARE(logCount(raisedLine), 0);
        QVERIFY(QDir(runtime).isEmpty());
        QVERIFY(QDir(fallback).isEmpty());
    }
};

VEXLO_TEST_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
