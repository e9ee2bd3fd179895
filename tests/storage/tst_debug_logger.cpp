/*
 * Checks the debug logger against real files: line format, order, threads, rotation, file modes
 * and what happens when the log cannot be written. Tests inside the process share one logger, put
 * its file into a known state with resetLog, log, call waitUntilWritten and only then read the
 * file back. Failures that need another data folder run in a child process, which is this same
 * binary started with a mode argument. main handles that argument before any test is set up, and
 * the parent judges the child by its exit code, its output and the log it leaves.
 */
#include "storage/debug_logger.h"
#include "support/test_sandbox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <thread>
#include <vector>

using namespace vexlo;

namespace {

DebugLogger &logger() { return DebugLogger::shared(); }

// A missing or unreadable log gives an empty array, so the checks on its content fail without a
// separate error.
QByteArray readLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Removes the backup and rewrites the log with content. A size of zero or more then sets the exact
// length: "old-start" with 2000001 gives those nine bytes followed by zero bytes. The default of
// -1 leaves the length as written.
void resetLog(const QByteArray &content = {}, qint64 size = -1)
{
    // Lines still waiting to be written could otherwise land in the file after it was emptied.
    logger().waitUntilWritten();
    QFile::remove(logger().backupFilePath());
    QFile file(logger().logFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    if (size >= 0)
        QVERIFY(file.resize(size));
    file.close();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Runs this binary in child mode with a different data folder and returns
// what it printed.
QString runChild(const QString &dataHome, int *exitCode, const QString &mode = "-child")
{
    QProcess child;
    // Starts from the parent's environment, so only the data folder differs in the child.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", dataHome);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {mode});
    child.waitForFinished(30000);
    *exitCode = child.exitCode();
    // Only standard output is returned, so the failure message the tests look for has to be
    // printed there.
    return QString::fromUtf8(child.readAllStandardOutput());
}

} // namespace

class TestDebugLogger : public QObject
{
    Q_OBJECT
private slots:
    void logLivesInTheProductFolder();
    void lineFormat();
    void nulRemovedAndLineBreaksKept();
    void linesKeepCallOrder();
    void linesFromManyThreadsStayWhole();
    void rotation_data();
    void rotation();
    void lineCutShortByAKillCostsOnlyItself();
    void unwritableLogCostsOnlyTheLine();
    void missingLogFolderDoesNotFailTheCaller();
    void lostLinesAreCountedOnce();
    void logIsPrivate();
};

void TestDebugLogger::logLivesInTheProductFolder()
{
    QCOMPARE(logger().logFilePath(), test::Sandbox::current().productFolder() + "/Logs/debug.log");
    QVERIFY(QFileInfo(test::Sandbox::current().productFolder() + "/Logs").isDir());
}

void TestDebugLogger::lineFormat()
{
    resetLog();
    // The stamp in the log carries no zone and is read back as local time, so it is compared with
    // local times, with a second of slack on either side.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    logger().log("Starting download", "Download");
    logger().waitUntilWritten();
    const QString text = QString::fromUtf8(readLog(logger().logFilePath()));
    // Anchored at both ends, so the whole file must be this one line with its line break.
    const QRegularExpression line(
        R"(^\[(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3})\] \[Download\] Starting download\n$)");
    const auto match = line.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    const QDateTime stamp = QDateTime::fromString(match.captured(1), "yyyy-MM-dd HH:mm:ss.zzz");
    QVERIFY(stamp >= before);
    QVERIFY(stamp <= QDateTime::currentDateTime().addMSecs(1000));
}

void TestDebugLogger::nulRemovedAndLineBreaksKept()
{
    resetLog();
    // The explicit length of 5 keeps the text past the first NUL; without it, fromUtf16 would stop
    // after "a". Once the NULs are removed the message reads "abc", and its second line gets no
    // stamp of its own.
    logger().log(QString::fromUtf16(u"a\0b\0c", 5) + "\nsecond line", "UserLog");
    logger().waitUntilWritten();
    const QList<QByteArray> lines = readLog(logger().logFilePath()).split('\n');
    // Two lines and the empty piece after the last line break.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].endsWith("] [UserLog] abc"));
    QCOMPARE(lines[1], QByteArray("second line"));
    QVERIFY(!readLog(logger().logFilePath()).contains('\0'));
}

void TestDebugLogger::linesKeepCallOrder()
{
    resetLog();
    for (int i = 0; i < 500; ++i)
        logger().log(QString::number(i), "Download");
    logger().waitUntilWritten();
    // Trimming drops the final line break, which would otherwise add an empty last piece to the
    // split.
    const QList<QByteArray> lines = readLog(logger().logFilePath()).trimmed().split('\n');
    QCOMPARE(lines.size(), 500);
    for (int i = 0; i < 500; ++i)
        QVERIFY(lines[i].endsWith("] [Download] " + QByteArray::number(i)));
}

void TestDebugLogger::linesFromManyThreadsStayWhole()
{
    resetLog();
    constexpr int threads = 4;
    constexpr int perThread = 400;
    // Long enough to show a torn or mixed line: the pattern below wants exactly 200 of these up to
    // the end of the line.
    const QString payload(200, 'p');
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is copied because the loop goes on changing it. payload can be shared by reference, as
        // the threads are joined before it goes out of scope.
        workers.emplace_back([t, &payload] {
            for (int i = 0; i < perThread; ++i)
                logger().log(QStringLiteral("%1 %2 %3").arg(t).arg(i).arg(payload), "Components");
        });
    }
    for (auto &w : workers)
        w.join();
    logger().waitUntilWritten();
    const QList<QByteArray> lines = readLog(logger().logFilePath()).trimmed().split('\n');
    QCOMPARE(lines.size(), threads * perThread);
    // Holds the next number expected from each thread. Lines of different threads may mix in any
    // order, but within one thread they must run 0, 1, 2 and so on, so a lost, doubled or swapped
    // line fails the comparison.
    int next[threads] = {};
    const QRegularExpression re(R"(^\[[^\]]+\] \[Components\] (\d) (\d+) p{200}$)");
    for (const QByteArray &line : lines) {
        const auto m = re.match(QString::fromUtf8(line));
        QVERIFY2(m.hasMatch(), line.constData());
        const int t = m.captured(1).toInt();
        QCOMPARE(m.captured(2).toInt(), next[t]++);
    }
}

// The size before the new line decides. At exactly 2000000 bytes the line is still appended,
// although it takes the file past that size; one byte more and the file is moved to the backup
// first.
void TestDebugLogger::rotation_data()
{
    QTest::addColumn<qint64>("existingSize");
    QTest::addColumn<bool>("backupExists");
    QTest::addColumn<bool>("rotates");
    QTest::newRow("exactly 2000000 bytes") << qint64(2000000) << false << false;
    QTest::newRow("2000001 bytes") << qint64(2000001) << false << true;
    QTest::newRow("2000001 bytes, old backup replaced") << qint64(2000001) << true << true;
}

void TestDebugLogger::rotation()
{
    QFETCH(qint64, existingSize);
    QFETCH(bool, backupExists);
    QFETCH(bool, rotates);
    resetLog(QByteArray("old-start"), existingSize);
    if (backupExists)
        writeFile(logger().backupFilePath(), "older backup");

    logger().log("after", "Download");
    logger().waitUntilWritten();

    const QByteArray current = readLog(logger().logFilePath());
    if (rotates) {
        QVERIFY(current.startsWith("["));
        QVERIFY(current.endsWith("] [Download] after\n"));
        // A single line break means that the new file holds the new line and nothing carried over.
        QCOMPARE(current.count('\n'), 1);
        const QByteArray backup = readLog(logger().backupFilePath());
        // The full old size and the old start show that the backup is the rotated log, and not the
        // "older backup" it replaces.
        QCOMPARE(backup.size(), existingSize);
        QVERIFY(backup.startsWith("old-start"));
    } else {
        QVERIFY(current.startsWith("old-start"));
        QVERIFY(current.endsWith("] [Download] after\n"));
        QVERIFY(!QFile::exists(logger().backupFilePath()));
    }
}

// A writer killed inside its write leaves a line without its end; the next
// line must not be joined to it and lost with it.
void TestDebugLogger::lineCutShortByAKillCostsOnlyItself()
{
    // The content has no line break at its end, so the logger has to add one before its own line.
    resetLog("[2027-01-02 17:00:00.000] [Download] cut sh");
    logger().log("whole", "Download");
    logger().log("also whole", "Download");
    logger().waitUntilWritten();
    const QList<QByteArray> lines = readLog(logger().logFilePath()).split('\n');
    // The cut line, the two new ones and the empty piece after the last break. A blank line in
    // between, or a break missing after the cut line, would change the count.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QByteArray("[2027-01-02 17:00:00.000] [Download] cut sh"));
    QVERIFY2(lines.at(1).startsWith('[') && lines.at(1).endsWith("] [Download] whole"), lines.at(1).constData());
    QVERIFY(lines.at(2).endsWith("] [Download] also whole"));
    QCOMPARE(lines.at(3), QByteArray());
}

void TestDebugLogger::unwritableLogCostsOnlyTheLine()
{
    // A folder where the log file should be: the open fails for every user.
    const QString data = test::Sandbox::current().makeFolder("unwritable-log");
    QDir().mkpath(data + "/Vexlo/Logs/debug.log");
    int exitCode = -1;
    // The child logs two lines and both fail, so a count of one below shows that the second
    // failure was not reported again.
    const QString out = runChild(data, &exitCode);
    QCOMPARE(exitCode, 0);
    // A run of failures is said once.
    QCOMPARE(out.count("Debug log write failed: "), 1);
    QVERIFY(out.contains("caller went on"));
}

// Once the log takes lines again, it says how many it lost, once.
void TestDebugLogger::lostLinesAreCountedOnce()
{
    const QString data = test::Sandbox::current().makeFolder("recovering-log");
    QDir().mkpath(data + "/Vexlo/Logs/debug.log");
    int exitCode = -1;
    // The child loses two lines, removes the folder that is in the way and logs two more. The log
    // must then hold one note with the count of 2 and both later lines, while writeFailures still
    // gives 2 after the note.
    const QString out = runChild(data, &exitCode, "-child-recover");
    QCOMPARE(exitCode, 0);
    QCOMPARE(out.count("Debug log write failed: "), 1);
    QVERIFY(out.contains("failures 2"));
    const QByteArray log = readLog(data + "/Vexlo/Logs/debug.log");
    QCOMPARE(log.count("earlier lines could not be written"), 1);
    QVERIFY2(log.contains("] [App] 2 earlier lines could not be written to the debug log: Is a directory\n"),
             log.constData());
    QVERIFY(log.contains("] [Download] three\n"));
    QVERIFY(log.contains("] [Download] four\n"));
}

// The log holds links and paths: nobody else may read it.
void TestDebugLogger::logIsPrivate()
{
    resetLog("written by an older version\n");
    // Qt keeps permissions as hex digits for owner, current user, group and others, so 0x6444 lets
    // the owner write and everyone read.
    QVERIFY(QFile::setPermissions(logger().logFilePath(), QFile::Permissions(0x6444)));
    logger().log("private", "Download");
    logger().waitUntilWritten();
    // For a file of the current user Qt reports the owner bits and the user bits, so an exact
    // comparison needs both sets.
    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    QCOMPARE(QFileInfo(logger().logFilePath()).permissions(), own);
    const QString folder = QFileInfo(logger().logFilePath()).path();
    // The mask picks out the digits for group and others, which must both be empty, here and on
    // the folder above.
    QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFile::Permissions());
    QCOMPARE(QFileInfo(QFileInfo(folder).path()).permissions() & 0x0077, QFile::Permissions());
    // The backup keeps the mode.
    resetLog({}, DebugLogger::maxLogFileSize + 1);
    // Opened to everyone again before the rotation: a plain rename would carry this mode over to
    // the backup.
    QVERIFY(QFile::setPermissions(logger().logFilePath(), QFile::Permissions(0x6444)));
    logger().log("rotated", "Download");
    logger().waitUntilWritten();
    QCOMPARE(QFileInfo(logger().backupFilePath()).permissions(), own);
    QCOMPARE(QFileInfo(logger().logFilePath()).permissions(), own);
}

// With a regular file where the product folder belongs, the log folder cannot be created. The
// child must still run to its end and exit with 0.
void TestDebugLogger::missingLogFolderDoesNotFailTheCaller()
{
    const QString data = test::Sandbox::current().makeFolder("no-log-folder");
    writeFile(data + "/Vexlo", "a file in the way");
    int exitCode = -1;
    const QString out = runChild(data, &exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY(out.contains("Debug log write failed: "));
    QVERIFY(out.contains("caller went on"));
}

int main(int argc, char **argv)
{
    // Both child modes return before a Sandbox is made, so the child works in the data folder its
    // parent passed in XDG_DATA_HOME.
    if (argc > 1 && QByteArray(argv[1]) == "-child-recover") {
        QCoreApplication app(argc, argv);
        DebugLogger::shared().log("one", "Download");
        DebugLogger::shared().log("two", "Download");
        // Both lines must have failed before the folder is removed; a line written after that
        // would succeed, and the count would not be 2.
        DebugLogger::shared().waitUntilWritten();
        QDir(DebugLogger::shared().logFilePath()).removeRecursively();
        DebugLogger::shared().log("three", "Download");
        DebugLogger::shared().log("four", "Download");
        DebugLogger::shared().waitUntilWritten();
        std::printf("failures %d\n", int(DebugLogger::shared().writeFailures()));
        return 0;
    }
    if (argc > 1 && QByteArray(argv[1]) == "-child") {
        QCoreApplication app(argc, argv);
        DebugLogger::shared().log("one", "Download");
        DebugLogger::shared().log("two", "Download");
        DebugLogger::shared().waitUntilWritten();
        // Reached only if logging neither threw nor ended the process, which is what the parent
        // looks for.
        std::printf("caller went on\n");
        return 0;
    }
    // Made before the application and the first use of the logger, and destroyed after both the
    // application and the test object.
    vexlo::test::Sandbox sandbox;
    QCoreApplication app(argc, argv);
    TestDebugLogger tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_debug_logger.moc"
