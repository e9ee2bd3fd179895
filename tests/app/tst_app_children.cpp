// Work ends with its window and with the application: the real yt-dlp on a
// slow loopback download, ended by closing the window, by quitting, and by
// killing the application outright.
#include "app/vexlo_app.h"
#include "engine/engine_test_support.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"
#include "platform/process_launcher.h"
#include "support/option_edits.h"
#include "support/media_fixtures.h"
#include "support/recording_prompts.h"
#include "support/media_server.h"
#include "support/output_files.h"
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

    // Closing the main window ends its download's yt-dlp at once, and its
    // partial files are gone by the time the window is.
    void closingTheWindowEndsItsDownload()
    {
        QPointer<MainWindowView> view = VexloApp::openMainWindow();
        QPointer<MainWindowViewModel> model = view->viewModel();
        auto prompts = std::make_shared<RecordingPrompts>();
        prompts->confirmAnswer = true;
        model->setUserPrompts(prompts);
        model->setUrlText(slowLink());
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("closed"));
        test::setOption(model, &DownloadOptions::outputPath, folder);
        model->startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(model->downloadProgress() > 0, 120000);
        const QList<pid_t> groups = ProcessLauncher::recordedGroups(ChildTool::YtDlp);
        QCOMPARE(groups.size(), 1);
        QTRY_COMPARE(filesBelow(folder), QStringList{QStringLiteral("clip.mp4.part")});

        // The window asks first; the answer is Stop and Close.
        view->close();
        QCOMPARE(prompts->questions.size(), 1);
        QVERIFY(QTest::qWaitFor([&] { return model.isNull(); }, 10000));
        QCOMPARE(everythingIn(folder), QStringList{});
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

    // However the application ends, nothing it started outlives it: a kill
    // (none of its own code runs; the guard beside each child ends the group),
    // a termination signal (the ordinary quit runs), or the display's death
    // (Qt ends the process itself). The partial files of a conversion so
    // ended are removed at the next start.
    void noChildOutlivesTheApplication_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("converting");
        QTest::addColumn<QString>("ending");
        QTest::newRow("killed while downloading") << "/slow/clip.mp4" << false << "SIGKILL";
        QTest::newRow("killed while converting") << "/long.flac" << true << "SIGKILL";
        QTest::newRow("SIGTERM while converting") << "/long.flac" << true << "SIGTERM";
        QTest::newRow("SIGINT while converting") << "/long.flac" << true << "SIGINT";
        QTest::newRow("SIGHUP while converting") << "/long.flac" << true << "SIGHUP";
        QTest::newRow("display lost while converting") << "/long.flac" << true << "display";
    }

    void noChildOutlivesTheApplication()
    {
        QFETCH(QString, path);
        QFETCH(bool, converting);
        QFETCH(QString, ending);
        if (converting) {
            serveLongAudio();
            QVERIFY(!QTest::currentTestFailed());
        }
        QProcess display;
        QProcess child;
        if (ending == QLatin1String("display")) {
            const QString number = startDisplay(display);
            if (number.isEmpty())
                QSKIP("Xvfb could not start here");
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.insert(QStringLiteral("DISPLAY"), u':' + number);
            child.setProcessEnvironment(environment);
        }
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("ended-") + ending);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(VEXLO_APP_RUN_CHILD),
                    {QStringLiteral("wait"), server->url(path), folder, QStringLiteral("MP3")});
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
        const pid_t app = pid_t(child.processId());
        QVERIFY(!guardsOf(app).isEmpty());
        if (ending == QLatin1String("display"))
            display.kill();
        else
            ::kill(app, ending == QLatin1String("SIGKILL") ? SIGKILL
                        : ending == QLatin1String("SIGTERM") ? SIGTERM
                        : ending == QLatin1String("SIGINT")  ? SIGINT
                                                              : SIGHUP);
        QVERIFY(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 10000));
        if (ending == QLatin1String("SIGKILL")) {
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        } else if (ending != QLatin1String("display")) {
            // The ordinary quit ran: a clean exit that names the signal.
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QVERIFY2(child.exitCode() > 128, qPrintable(QString::number(child.exitCode())));
        }
        QTRY_VERIFY_WITH_TIMEOUT(leftoverProcesses(groups).isEmpty(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(guardsOf(app).isEmpty(), 3000);
        if (!converting)
            return;

        // The next start clears what the conversion left.
        QProcess next;
        next.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        next.start(QStringLiteral(VEXLO_APP_EXECUTABLE), {});
        QTRY_VERIFY2_WITH_TIMEOUT(QDir(folder).entryList(QDir::Files).isEmpty(),
                                  qPrintable(QDir(folder).entryList(QDir::Files).join(u' ')), 20000);
        ::kill(pid_t(next.processId()), SIGTERM);
        QVERIFY(next.waitForFinished(10000));
    }

private:
    // Starts Xvfb on a free display; its number, or empty.
    static QString startDisplay(QProcess &display)
    {
        display.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("800x600x24")});
        if (!display.waitForStarted(10000))
            return {};
        if (!QTest::qWaitFor([&] { return display.canReadLine() || display.state() != QProcess::Running; },
                             20000))
            return {};
        return QString::fromLatin1(display.readLine().trimmed());
    }

    // The guard processes the application at `app` started that still run.
    static QList<ProcessInfo> guardsOf(pid_t app)
    {
        QList<ProcessInfo> guards;
        for (const ProcessInfo &info : allProcesses()) {
            if (info.state == 'Z' || !info.name.startsWith(QLatin1String("vexlo-child-gu")))
                continue;
            QFile arguments(QStringLiteral("/proc/%1/cmdline").arg(info.pid));
            if (arguments.open(QIODevice::ReadOnly)
                && arguments.readAll().split('\0').value(1) == QByteArray::number(app))
                guards << info;
        }
        return guards;
    }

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
