// The guard beside a child: when the process that started it ends in any
// way (here killed outright, so none of its code runs), the guard ends the
// child's whole group, also a member that ignores the termination signal
// and one that the dead parent's pipes would never reach.
#include "support/test_sandbox.h"

#include <QProcess>
#include <QtTest/QtTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

class ChildGuardTest : public QObject
{
    Q_OBJECT

private:
    static QString guard() { return qEnvironmentVariable("VEXLO_CHILD_GUARD"); }

    static bool groupExists(pid_t group) { return ::kill(-group, 0) == 0; }

    // A stand-in for the application: a shell whose background job leads a
    // group of its own, with a guard beside it. Prints the group's id.
    static pid_t startStandIn(QProcess &shell, const QString &job, bool withGuard)
    {
        const QString script = QStringLiteral("setsid %1 & g=$!; ").arg(job)
            + (withGuard ? QStringLiteral("\"$0\" $$ $g & ") : QString())
            + QStringLiteral("echo $g; wait");
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, guard()});
        if (!QTest::qWaitFor([&] { return shell.canReadLine(); }, 10000))
            return 0;
        return pid_t(shell.readLine().trimmed().toInt());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(guard()).isExecutable(), qPrintable(guard()));
    }

    void endsTheGroupWhenItsParentIsKilled_data()
    {
        QTest::addColumn<QString>("job");
        QTest::newRow("plain") << "sleep 60";
        // Needs the kill signal after the grace.
        QTest::newRow("ignores SIGTERM") << "sh -c 'trap \"\" TERM; sleep 60 & wait'";
    }

    void endsTheGroupWhenItsParentIsKilled()
    {
        QFETCH(QString, job);
        QProcess shell;
        const pid_t group = startStandIn(shell, job, true);
        QVERIFY(group > 1);
        QTest::qWait(300); // the guard is up
        QVERIFY(groupExists(group));
        ::kill(pid_t(shell.processId()), SIGKILL);
        QVERIFY(shell.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!groupExists(group), 3000);
    }

    // Without the guard the same group outlives its parent.
    void withoutAGuardTheGroupStays()
    {
        QProcess shell;
        const pid_t group = startStandIn(shell, QStringLiteral("sleep 60"), false);
        QVERIFY(group > 1);
        ::kill(pid_t(shell.processId()), SIGKILL);
        QVERIFY(shell.waitForFinished(5000));
        QTest::qWait(1500);
        QVERIFY(groupExists(group));
        ::kill(-group, SIGKILL);
    }

    // A guard whose group has ended goes by itself.
    void endsWithItsGroup()
    {
        QProcess sleeper;
        sleeper.setChildProcessModifier([] { ::setpgid(0, 0); });
        sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(sleeper.waitForStarted());
        // The guard's parent, this test, stays alive.
        QProcess guarding;
        guarding.start(guard(), {QString::number(::getpid()), QString::number(sleeper.processId())});
        QVERIFY(guarding.waitForStarted());
        QTest::qWait(600);
        QCOMPARE(guarding.state(), QProcess::Running);
        sleeper.kill();
        QVERIFY(sleeper.waitForFinished(5000));
        QVERIFY(guarding.waitForFinished(3000));
        QCOMPARE(guarding.exitCode(), 0);
    }
};

VEXLO_TEST_MAIN(ChildGuardTest)
#include "tst_child_guard.moc"
