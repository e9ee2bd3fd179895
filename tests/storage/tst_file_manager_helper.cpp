/*
 * Checks that building a FileManagerHelper creates its temp and tools folders, takes other users'
 * write access away and carries on when creation fails, and which files isToolUsable accepts. The
 * binary plays two roles: normally main sets up a Sandbox and runs the tests, but started with
 * -child it just builds a helper and prints one path. Two tests start it again in that second
 * role, so that what the constructor prints can be read from the child's standard output. The
 * child builds no Sandbox and takes its data folder from the environment it is given.
 */
#include "storage/file_manager_helper.h"
#include "support/test_sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

using namespace vexlo;

class TestFileManagerHelper : public QObject
{
    Q_OBJECT
private slots:
    void pathsLieInTheProductFolder();
    void secondHelperChangesNothing();
    void creationFailureIsPrintedAndSkipped_data();
    void creationFailureIsPrintedAndSkipped();
    void existingFoldersPrintNothing();
    void foldersAreNobodyElses_data();
    void foldersAreNobodyElses();
    void toolUsability_data();
    void toolUsability();
};

void TestFileManagerHelper::pathsLieInTheProductFolder()
{
    FileManagerHelper helper;
    const QString product = test::Sandbox::current().productFolder();
    QCOMPARE(helper.tempFolderPath, product + "/temp");
    QCOMPARE(helper.toolsFolderPath, product + "/tools");
    QCOMPARE(helper.ytDlpPath, product + "/tools/yt-dlp");
    QCOMPARE(helper.ffmpegPath, product + "/tools/ffmpeg");
    QCOMPARE(helper.ffprobePath, product + "/tools/ffprobe");
    QVERIFY(QFileInfo(helper.tempFolderPath).isDir());
    QVERIFY(QFileInfo(helper.toolsFolderPath).isDir());
}

void TestFileManagerHelper::foldersAreNobodyElses_data()
{
    QTest::addColumn<int>("toolsMode");
    QTest::addColumn<int>("expected");
    // The group and other write bits are cleared and the rest of the mode is kept: 0777 becomes
    // 0755 and 0770 becomes 0750, while 0700 and 0755 already lack those bits.
    QTest::newRow("world-writable tools") << 0777 << 0755;
    QTest::newRow("group-writable tools") << 0770 << 0750;
    QTest::newRow("private tools") << 0700 << 0700;
    QTest::newRow("usual tools") << 0755 << 0755;
}

void TestFileManagerHelper::foldersAreNobodyElses()
{
    QFETCH(int, toolsMode);
    QFETCH(int, expected);
    const FileManagerHelper first;
    QVERIFY(::chmod(QFile::encodeName(first.toolsFolderPath).constData(), mode_t(toolsMode)) == 0);
    QVERIFY(::chmod(QFile::encodeName(first.tempFolderPath).constData(), 0777) == 0);
    // This second constructor meets folders that already exist, so the test shows that modes are
    // tightened then too, not just on creation.
    const FileManagerHelper helper;
    const auto modeOf = [](const QString &path) {
        // Zeroed, so a failed stat yields mode 0, which matches none of the expected values.
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        // The mask drops the file type but keeps the setuid, setgid and sticky bits, so a stray
        // one fails the comparison too.
        return int(st.st_mode & 07777);
    };
    QCOMPARE(modeOf(helper.toolsFolderPath), expected);
    QCOMPARE(modeOf(helper.tempFolderPath), 0700);
    QCOMPARE(modeOf(QFileInfo(helper.toolsFolderPath).path()), 0700);
}

void TestFileManagerHelper::secondHelperChangesNothing()
{
    FileManagerHelper first;
    const QString marker = first.toolsFolderPath + "/keep.txt";
    QFile file(marker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    // Taken after the marker is written, because adding an entry changes the folder's own
    // modification time.
    const auto before = QFileInfo(first.toolsFolderPath).lastModified();

    FileManagerHelper second;
    QVERIFY(QFile::exists(marker));
    QCOMPARE(QFileInfo(first.toolsFolderPath).lastModified(), before);
    QCOMPARE(QDir(first.toolsFolderPath).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"keep.txt"});
}

void TestFileManagerHelper::creationFailureIsPrintedAndSkipped_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("a file in the way") << false;
    QTest::newRow("read-only data folder") << true;
}

void TestFileManagerHelper::creationFailureIsPrintedAndSkipped()
{
    // Every folder fails, each failure is printed, and the paths are still set.
    QFETCH(bool, readOnlyFolder);
    if (readOnlyFolder && ::geteuid() == 0)
        QSKIP("root may write into read-only folders");
    const QString data = test::Sandbox::current().makeFolder("blocked-data");
    if (readOnlyFolder) {
        QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner));
    } else {
        // A plain file now holds the product folder's name, so nothing can be created below it.
        QFile blocker(data + "/Vexlo");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
    }

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", data);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"-child"});
    QVERIFY(child.waitForFinished(30000));
    // Write access is given back before the comparisons, since a failing QCOMPARE leaves the
    // function at once.
    QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(out.count("Failed to create directory " + data + "/Vexlo/temp: "), 1);
    // One construction prints the tools failure three times and the temp failure once, so these
    // counts change if the constructor tries more or less often.
    QCOMPARE(out.count("Failed to create directory " + data + "/Vexlo/tools: "), 3);
    QVERIFY(out.contains("paths " + data + "/Vexlo/tools/yt-dlp"));
}

void TestFileManagerHelper::existingFoldersPrintNothing()
{
    // Creates the folders first; the child inherits this process's environment and must arrive at
    // the same folders.
    FileManagerHelper first;
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"-child"});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), "paths " + first.ytDlpPath + "\n");
}

void TestFileManagerHelper::toolUsability_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("usable");
    // A usable tool is larger than 1024 bytes and executable: 1024 fails, 1025 passes, and 500000
    // bytes without the execute bit fail.
    QTest::newRow("1024 bytes, executable") << 1024 << true << false;
    QTest::newRow("1025 bytes, executable") << 1025 << true << true;
    QTest::newRow("large, not executable") << 500000 << false << false;
    QTest::newRow("empty, executable") << 0 << true << false;
}

void TestFileManagerHelper::toolUsability()
{
    QFETCH(int, size);
    QFETCH(bool, executable);
    QFETCH(bool, usable);
    const QString folder = test::Sandbox::current().makeFolder("usable");
    const QString path = folder + "/tool";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
    file.close();
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        perms |= QFile::ExeOwner;
    QVERIFY(file.setPermissions(perms));
    QCOMPARE(FileManagerHelper::isToolUsable(path), usable);
}

int main(int argc, char **argv)
{
    // Decided before a Sandbox is built, so the child keeps the data folder its parent passed on.
    if (argc > 1 && QByteArray(argv[1]) == "-child") {
        // Child mode: make a helper and print its paths.
        QCoreApplication app(argc, argv);
        FileManagerHelper helper;
        std::printf("paths %s\n", qPrintable(helper.ytDlpPath));
        return 0;
    }
    vexlo::test::Sandbox sandbox;
    QCoreApplication app(argc, argv);
    TestFileManagerHelper tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_file_manager_helper.moc"
