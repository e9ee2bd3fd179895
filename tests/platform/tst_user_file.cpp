// Files named by a user are read only when they are regular files, with a
// size cap, and never wait on a FIFO, a device or a socket.
#include "platform/user_file.h"
#include "support/hostile_files.h"
#include "support/test_sandbox.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QtTest/QtTest>

using namespace vexlo;
using namespace vexlo::test;

// The file is read by two routes, readNow, which returns the result directly, and read, which is
// awaited. Where a test uses both, they must agree.
class UserFileTest : public QObject
{
    Q_OBJECT

private:
    static QString folder(const char *name) { return Sandbox::current().makeFolder(QLatin1String(name)); }

    // Returns the path so that the call can stand inside a declaration. The QFile closes on
    // return, so the bytes are written out before the caller reads them.
    static QString writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

private slots:
    void regularFileIsRead()
    {
        const QString path = writeFile(folder("regular") + "/a.txt", "one\ntwo\n");
        QVERIFY(user_file::isRegular(path));
        const user_file::Read now = user_file::readNow(path, 100);
        QVERIFY(now.ok());
        QCOMPARE(now.data, QByteArray("one\ntwo\n"));
        const user_file::Read later = QCoro::waitFor(user_file::read(path, 100));
        QVERIFY(later.ok());
        QCOMPARE(later.data, now.data);
    }

    // The cap is inclusive: with a cap of 1000, 1000 bytes are read and 1001 are refused. An empty
    // file is a success with no data, so empty data alone does not mean failure.
    void sizeCapHolds_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("ok");
        QTest::newRow("at the cap") << 1000 << true;
        QTest::newRow("one past") << 1001 << false;
        QTest::newRow("empty") << 0 << true;
    }

    void sizeCapHolds()
    {
        QFETCH(int, size);
        QFETCH(bool, ok);
        // The row's tag names the folder, which keeps the rows apart.
        const QString path = writeFile(folder(QTest::currentDataTag()) + "/f", QByteArray(size, 'x'));
        const user_file::Read read = user_file::readNow(path, 1000);
        QCOMPARE(read.ok(), ok);
        if (!ok)
            QCOMPARE(read.failure, user_file::Failure::tooLarge);
        else
            QCOMPARE(read.data.size(), size);
    }

    void hostileFilesAreRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("path");
        addHostileFileRows(folder("hostile"));
        QTest::newRow("a folder") << folder("a-folder");
    }

    void hostileFilesAreRefusedAtOnce()
    {
        QFETCH(QString, path);
        QElapsedTimer timer;
        // Started ahead of all three calls, so together they have to finish within a single
        // default time limit.
        timer.start();
        QVERIFY(!user_file::isRegular(path));
        const user_file::Read now = user_file::readNow(path, 1 << 20);
        QCOMPARE(now.failure, user_file::Failure::notRegular);
        QCOMPARE(now.reason(), QStringLiteral("It is not a regular file."));
        const user_file::Read later = QCoro::waitFor(user_file::read(path, 1 << 20));
        QCOMPARE(later.failure, user_file::Failure::notRegular);
        QVERIFY(now.data.isEmpty() && later.data.isEmpty());
        // Nothing waited: well below the read's time limit.
        QVERIFY(timer.elapsed() < user_file::defaultTimeLimit.count());
    }

    // A limit of zero has run out from the start, so even a small regular file within the cap ends
    // as timedOut, and no partial data is handed out.
    void timeLimitEndsTheRead()
    {
        const QString path = writeFile(folder("slow") + "/f", QByteArray(1000, 'x'));
        const user_file::Read read = user_file::readNow(path, 1000, std::chrono::milliseconds(0));
        QCOMPARE(read.failure, user_file::Failure::timedOut);
        QVERIFY(read.data.isEmpty());
    }

    void missingAndUnreadableFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("errnoValue");
        const QString locked = writeFile(folder("locked") + "/locked.txt", "x");
        // Empty permissions clear all the mode bits, so this has to follow the write.
        QFile::setPermissions(locked, QFileDevice::Permissions());
        QTest::newRow("missing") << folder("missing") + "/none.txt" << ENOENT;
        // Root can open the file whatever its mode, so the row would not fail with EACCES there.
        if (::geteuid() != 0)
            QTest::newRow("no permission") << locked << EACCES;
    }

    // Errors from the system share one failure value; errnoValue tells them apart.
    void missingAndUnreadableFiles()
    {
        QFETCH(QString, path);
        QFETCH(int, errnoValue);
        const user_file::Read read = user_file::readNow(path, 100);
        QCOMPARE(read.failure, user_file::Failure::system);
        QCOMPARE(read.errnoValue, errnoValue);
        QVERIFY(!read.reason().isEmpty());
    }
};

VEXLO_TEST_MAIN(UserFileTest)
#include "tst_user_file.moc"
