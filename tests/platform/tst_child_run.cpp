#include "platform/child_run.h"
#include "support/test_sandbox.h"

#include <QCoroTask>
#include <QFile>
#include <QtTest/QtTest>

#include <cerrno>
#include <csignal>

using namespace vexlo;

namespace {

ChildRun shell(const QString &script)
{
    ChildRun run;
    run.program = QStringLiteral("/bin/sh");
    run.arguments = {QStringLiteral("-c"), script};
    return run;
}

QString writeScript(const QString &folder, const QString &name, const QByteArray &text,
                    QFile::Permissions permissions)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    file.setPermissions(permissions);
    return path;
}

bool processExists(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

} // namespace

class ChildRunTest : public QObject
{
    Q_OBJECT

private slots:
    void endings_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("value");
        using K = ChildEnding::Kind;
        QTest::newRow("success") << "exit 0" << int(K::Exited) << 0;
        QTest::newRow("status") << "exit 3" << int(K::Exited) << 3;
        QTest::newRow("killed") << "kill -9 $$" << int(K::Signalled) << int(SIGKILL);
        QTest::newRow("terminated") << "kill -15 $$" << int(K::Signalled) << int(SIGTERM);
    }

    void endings()
    {
        QFETCH(QString, script);
        QFETCH(int, kind);
        QFETCH(int, value);
        const ChildEnding ending = QCoro::waitFor(runChild(shell(script)));
        QCOMPARE(int(ending.kind), kind);
        QCOMPARE(ending.kind == ChildEnding::Kind::Exited ? ending.exitStatus : ending.signal, value);
        QVERIFY(!ending.timedOut);
    }

    void startFailuresCarryTheirErrno_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("permissions");
        QTest::addColumn<int>("expected");
        const int runnable = int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QTest::newRow("missing") << QByteArray() << -1 << ENOENT;
        QTest::newRow("missing interpreter")
            << QByteArray("#!/nonexistent/interpreter\necho hi\n") << runnable << ENOENT;
        QTest::newRow("not executable") << QByteArray("#!/bin/sh\n") << int(QFile::ReadOwner) << EACCES;
        QTest::newRow("not a program") << QByteArray("\x7f" "ELF garbage", 11) << runnable << ENOEXEC;
    }

    void startFailuresCarryTheirErrno()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, permissions);
        QFETCH(int, expected);
        const QString folder = test::Sandbox::current().makeFolder(QStringLiteral("start"));
        ChildRun run;
        run.program = permissions < 0
            ? folder + QStringLiteral("/absent")
            : writeScript(folder, QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')),
                          text, QFile::Permissions(permissions));
        bool handlerCalled = false;
        run.onStandardOutput = [&](const QString &) { handlerCalled = true; };
        const ChildEnding ending = QCoro::waitFor(runChild(run));
        QCOMPARE(int(ending.kind), int(ChildEnding::Kind::FailedToStart));
        QCOMPARE(ending.startErrno, expected);
        QVERIFY(!handlerCalled);
    }

    void outputArrivesAsWholeLinesInOrder()
    {
        // Lines split across writes, an unfinished last line, and a character
        // whose bytes come in two writes.
        ChildRun run = shell(QStringLiteral(
            "printf 'one\\ntw'; sleep 0.1; printf 'o\\nthr\\303'; sleep 0.1; printf '\\251e'; "
            "printf 'err line\\n' >&2"));
        QStringList out;
        QStringList err;
        run.onStandardOutput = [&](const QString &piece) { out << piece; };
        run.onStandardError = [&](const QString &piece) { err << piece; };
        const ChildEnding ending = QCoro::waitFor(runChild(run));
        QVERIFY(ending.succeeded());
        QCOMPARE(out.join(QString()), QString::fromUtf8("one\ntwo\nthr\xc3\xa9" "e"));
        for (qsizetype i = 0; i + 1 < out.size(); ++i)
            QVERIFY2(out.at(i).endsWith(QLatin1Char('\n')), qPrintable(out.at(i)));
        QCOMPARE(err, QStringList{QStringLiteral("err line\n")});
    }

    void timeLimitKillsTheGroup()
    {
        const QString pidFile = test::Sandbox::current().makeFolder(QStringLiteral("limit"))
            + QStringLiteral("/grandchild.pid");
        ChildRun run = shell(QStringLiteral("sleep 30 & echo $! > '%1'; wait").arg(pidFile));
        run.timeLimit = std::chrono::milliseconds(300);
        const ChildEnding ending = QCoro::waitFor(runChild(run));
        QVERIFY(ending.timedOut);
        QCOMPARE(int(ending.kind), int(ChildEnding::Kind::Signalled));
        QCOMPARE(ending.signal, int(SIGKILL));
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const pid_t grandchild = pid_t(file.readAll().trimmed().toInt());
        QVERIFY(grandchild > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!processExists(grandchild), 2000);
        QVERIFY(ProcessLauncher::recordedGroups(ChildTool::Other).isEmpty());
    }

    void childEndsWithItsOwner()
    {
        auto *owner = new QObject;
        ChildRun run = shell(QStringLiteral("echo started; sleep 30"));
        run.owner = owner;
        bool started = false;
        int linesAfterOwner = 0;
        run.onStandardOutput = [&](const QString &) {
            if (!owner)
                ++linesAfterOwner;
            started = true;
        };
        QCoro::Task<ChildEnding> task = runChild(run);
        QTRY_VERIFY(started);
        delete owner;
        owner = nullptr;
        const ChildEnding ending = QCoro::waitFor(std::move(task));
        QVERIFY(ending.ownerGone);
        QCOMPARE(int(ending.kind), int(ChildEnding::Kind::Signalled));
        QCOMPARE(linesAfterOwner, 0);
        QVERIFY(ProcessLauncher::recordedGroups(ChildTool::Other).isEmpty());
    }
};

VEXLO_TEST_MAIN(ChildRunTest)
#include "tst_child_run.moc"
