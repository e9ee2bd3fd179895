// Work ends with its window and with the application: the real yt-dlp on a
// slow loopback download, ended by closing the window, by quitting, and by
// killing the application outright.
#include "app/vexlo_app.h"
#include "engine/engine_test_support.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"
#include "platform/process_launcher.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QProcess>
#include <QSettings>
#include <QtTest/QtTest>

#include <csignal>
#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// The pids on the child's "groups" line, once it has printed it.
QList<pid_t> readGroups(QProcess &child)
{
    QList<pid_t> groups;
    if (!QTest::qWaitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; },
                         120000))
        return groups;
    const QByteArray line = child.readLine().trimmed();
    if (!line.startsWith("groups"))
        qWarning("unexpected line from the child: %s", line.constData());
    for (const QByteArray &piece : line.split(' ').mid(1))
        groups << pid_t(piece.toInt());
    return groups;
}

} // namespace

class AppChildrenTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MediaServer> server;

    QString slowLink() const { return server->url(QStringLiteral("/slow/clip.mp4")); }

private slots:
    void initTestCase()
    {
        // No component host is reachable: the pass proves the present tools
        // and goes on without an update.
        QSettings settings(QStringLiteral("Kitra"), QStringLiteral("Vexlo"));
        for (const char *key : {"componentsPrimaryHostURL", "componentsBackupHostURL",
                                "componentsReleaseServiceURL"})
            settings.setValue(QLatin1String(key), QStringLiteral("https://127.0.0.1:9"));
        settings.sync();
        installTools(FileManagerHelper());
        server = std::make_unique<MediaServer>();
        server->serveFile(QStringLiteral("/slow/clip.mp4"), media::progressiveMp4(), 4000);
    }

    void cleanupTestCase() { server.reset(); }

    // Closing the main window ends its download's yt-dlp at once.
    void closingTheWindowEndsItsDownload()
    {
        QPointer<MainWindowView> view = VexloApp::openMainWindow();
        QPointer<MainWindowViewModel> model = view->viewModel();
        model->setUrlText(slowLink());
        model->setOutputPath(Sandbox::current().makeFolder(QStringLiteral("closed")));
        model->startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(model->downloadProgress() > 0, 120000);
        const QList<pid_t> groups = ProcessLauncher::recordedGroups(ChildTool::YtDlp);
        QCOMPARE(groups.size(), 1);

        view->close();
        QTRY_VERIFY(model.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(leftoverProcesses(groups).isEmpty(), 2000);
        QTRY_VERIFY(ProcessLauncher::recordedGroups(ChildTool::YtDlp).isEmpty());
    }

    // Quitting the application ends every child it recorded.
    void quittingEndsEveryChild()
    {
        // Left by an instance that was killed: the start-up sweep removes it.
        const QString temp = FileManagerHelper().tempFolderPath;
        QDir().mkpath(temp);
        const QString leftover = temp + QStringLiteral("/cookies-left-behind.txt");
        QFile file(leftover);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QProcess child;
        child.start(QStringLiteral(VEXLO_APP_RUN_CHILD),
                    {QStringLiteral("quit"), slowLink(),
                     Sandbox::current().makeFolder(QStringLiteral("quit")), QStringLiteral("MP3")});
        const QList<pid_t> groups = readGroups(child);
        QCOMPARE(groups.size(), 1);
        QVERIFY(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 10000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(leftoverProcesses(groups).isEmpty(), 2000);
        QVERIFY(!QFile::exists(leftover));
    }

    // An application killed outright takes its yt-dlp along (asked to die
    // with us), while it downloads and while the ffmpeg it runs converts.
    // That ffmpeg is no child of ours: it ends when it next writes to its
    // dead parent's pipe (SIGPIPE), measured here at 0.1 to 0.25 s.
    void killedApplicationTakesItsDownloaderAlong_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("converting");
        QTest::newRow("downloading") << "/slow/clip.mp4" << false;
        QTest::newRow("converting") << "/long.flac" << true;
    }

    void killedApplicationTakesItsDownloaderAlong()
    {
        QFETCH(QString, path);
        QFETCH(bool, converting);
        if (converting) {
            serveLongAudio();
            QVERIFY(!QTest::currentTestFailed());
        }
        QProcess child;
        child.start(QStringLiteral(VEXLO_APP_RUN_CHILD),
                    {QStringLiteral("wait"), server->url(path),
                     Sandbox::current().makeFolder(QStringLiteral("killed")), QStringLiteral("MP3")});
        const QList<pid_t> groups = readGroups(child);
        QCOMPARE(groups.size(), 1);
        QVERIFY(isAlive(groups.first()));
        if (converting) {
            const auto ffmpegRuns = [&] {
                for (const ProcessInfo &info : leftoverProcesses(groups)) {
                    if (info.name == QLatin1String("ffmpeg"))
                        return true;
                }
                return false;
            };
            QVERIFY(QTest::qWaitFor(ffmpegRuns, 60000));
        }
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QTRY_VERIFY_WITH_TIMEOUT(leftoverProcesses(groups).isEmpty(), 2000);
    }

private:
    // Five minutes of audio, so that converting it takes a few seconds.
    void serveLongAudio()
    {
        if (!longAudio.isEmpty())
            return;
        longAudio = Sandbox::current().makeFolder(QStringLiteral("long")) + QStringLiteral("/long.flac");
        QProcess make;
        make.start(systemFfmpeg(),
                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                    QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=440:duration=300"), QStringLiteral("-ac"),
                    QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("flac"), longAudio});
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);
        server->serveFile(QStringLiteral("/long.flac"), longAudio);
    }

    QString longAudio;
};

VEXLO_TEST_MAIN(AppChildrenTest)
#include "tst_app_children.moc"
