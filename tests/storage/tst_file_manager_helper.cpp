#include "storage/file_manager_helper.h"
#include "support/test_sandbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>

using namespace vexlo;

class TestFileManagerHelper : public QObject
{
    Q_OBJECT
private slots:
    void pathsLieInTheProductFolder();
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

VEXLO_TEST_MAIN(TestFileManagerHelper)
#include "tst_file_manager_helper.moc"
