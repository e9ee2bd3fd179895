// The real main window, end to end: components installed from loopback
// hosts, a DASH presentation from a loopback media server, the link typed
// and "Download" pressed as a user would.
#include "app/vexlo_app.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"
#include "support/option_edits.h"
#include "support/recording_prompts.h"
#include "support/component_hosts.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest/QtTest>

using namespace vexlo;
using namespace vexlo::test;

// The single test is one long scenario in which a stage leaves behind the state that the next one
// asserts on, so its blocks cannot be reordered or run alone.
class MainWindowEndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void downloadFromTheWindow()
    {
        // The hosts are published and the settings written before the window opens, because the
        // start-up check begins by itself once the window is up and has to find them in place.
        LoopbackComponentHosts hosts;
        hosts.publishRelease(debianYtDlpVersion(), ytDlpProgram());
        hosts.writeSettings();
        MediaServer media;
        media.serveFolder(QStringLiteral("/dash"), media::dashFolder());
        const QString output = Sandbox::current().makeFolder(QStringLiteral("end-to-end"));

        // A QPointer turns null when its object is deleted, which is how the last line of the test
        // can tell that closing destroyed the window.
        QPointer<MainWindowView> window = VexloApp::openMainWindow();
        auto prompts = std::make_shared<RecordingPrompts>();
        MainWindowViewModel *model = window->viewModel();
        // From here alerts go to the recorder, so one raised by the download fails the later
        // isEmpty() check.
        model->setUserPrompts(prompts);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // The start-up check installs all three components.
        QTRY_VERIFY_WITH_TIMEOUT(!model->logMessages().isEmpty()
                                     && isLogLine(model->logMessages().last(),
                                                  QStringLiteral("Component check completed.")),
                                 120000);
        FileManagerHelper tools;
        for (const QString &path : {tools.ytDlpPath, tools.ffmpegPath, tools.ffprobePath})
            QVERIFY2(FileManagerHelper::isToolUsable(path), qPrintable(model->logMessages().join('\n')));

        auto *outputField = window->findChild<QLineEdit *>(QStringLiteral("outputPathField"));
        // Selecting the existing text first makes the typed path replace it; otherwise the
        // keystrokes would be inserted into the path already shown.
        outputField->selectAll();
        QTest::keyClicks(outputField, output);
        // The segments are found by their text, inside the picker alone. The choice matters later:
        // the expected file is manifest.mp4 and it must hold a video stream.
        for (auto *segment : window->findChild<QWidget *>(QStringLiteral("formatPicker"))
                                 ->findChildren<QAbstractButton *>()) {
            if (segment->text() == QLatin1String("MP4"))
                QTest::mouseClick(segment, Qt::LeftButton);
        }
        QTest::keyClicks(window->findChild<QLineEdit *>(QStringLiteral("urlField")),
                         media.url(QStringLiteral("/dash/manifest.mpd")));
        // Reads the options back from the model before the download starts, so a lost keystroke or
        // click fails here and not as a wrong file minutes later.
        QCOMPARE(test::optionsOf(model)->options().outputPath, output);
        QCOMPARE(test::optionsOf(model)->options().format, QStringLiteral("MP4"));

        auto *download = window->findChild<QAbstractButton *>(QStringLiteral("downloadButton"));
        QVERIFY(download->isEnabled());
        QTest::mouseClick(download, Qt::LeftButton);
        // These three checks follow the click with no waiting in between, so the model's flag, the
        // progress row and the button must all change within the click itself.
        QVERIFY(model->isDownloading());
        QVERIFY(window->findChild<QWidget *>(QStringLiteral("progressRow"))->isVisible());
        QVERIFY(!download->isEnabled());

        // Waits for the task, not for isDownloading(): the log, the file and the notice are read
        // next and are final only when the task is over. Ending early would fail on the last log
        // line.
        QTRY_VERIFY_WITH_TIMEOUT(!model->isDownloadTaskRunning(), 180000);
        const QStringList log = model->logMessages();
        QVERIFY2(isLogLine(log.last(), QStringLiteral("Download completed successfully.")),
                 qPrintable(log.join('\n')));
        QCOMPARE(model->downloadProgress(), 100.0);
        QVERIFY(prompts->alerts.isEmpty());
        // Comparing the whole folder listing, not just looking for the file, also proves that no
        // partial file or separate audio and video file was left behind.
        QCOMPARE(QDir(output).entryList(QDir::Files), QStringList{QStringLiteral("manifest.mp4")});
        QStringList streams = media::streams(output + QStringLiteral("/manifest.mp4"));
        // Sorted because the order of streams inside the container does not matter here: a
        // video-first file and an audio-first file both give audio:aac, video:h264.
        streams.sort();
        QCOMPARE(streams, (QStringList{QStringLiteral("audio:aac"), QStringLiteral("video:h264")}));

        // The window shows the end: no progress row, the log's last line.
        QVERIFY(!window->findChild<QWidget *>(QStringLiteral("progressRow"))->isVisible());
        QVERIFY(download->isEnabled());
        auto *logBox = window->findChild<QTextEdit *>(QStringLiteral("logBox"));
        QCOMPARE(logBox->document()->lastBlock().text(), log.last());
        qInfo().noquote() << "window log:\n" + log.join('\n');

        // The end names the file, with a way to it.
        const QString saved = output + QStringLiteral("/manifest.mp4");
        QCOMPARE(model->savedFile(), saved);
        // The saved path is the last line but one, since the completion message checked above is
        // the last. With 12 lines that is index 10.
        QVERIFY(isLogLine(log.at(log.size() - 2), QStringLiteral("Saved: ") + saved));
        auto *notice = window->findChild<QWidget *>(QStringLiteral("savedNotice"));
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->findChild<QLabel *>(QStringLiteral("noticeText"))->text(),
                 QStringLiteral("Saved manifest.mp4"));
        auto *show = notice->findChild<QAbstractButton *>(QStringLiteral("noticeAction"));
        QVERIFY(show->isVisible());
        QCOMPARE(show->text(), QStringLiteral("Show in Folder"));

        // The same link again: the file is there, and the window says so.
        QTest::keyClick(window->findChild<QLineEdit *>(QStringLiteral("urlField")), Qt::Key_Return);
        // The link is still in the field, so Return alone starts the second run. The file from the
        // first run must stay in the folder for the checks that follow.
        QVERIFY(model->isDownloading());
        QTRY_VERIFY_WITH_TIMEOUT(!model->isDownloadTaskRunning(), 180000);
        QVERIFY(model->savedFileWasThere());
        QVERIFY2(isLogLine(model->logMessages().at(model->logMessages().size() - 2),
                           QStringLiteral("Already downloaded: ") + saved),
                 qPrintable(model->logMessages().join('\n')));
        QCOMPARE(notice->findChild<QLabel *>(QStringLiteral("noticeText"))->text(),
                 QStringLiteral("Already downloaded: manifest.mp4"));

        window->close();
        // Retried because the window is deleted through the event loop after close() returns, so
        // the pointer need not be null at once.
        QTRY_VERIFY(window.isNull());
    }
};

VEXLO_TEST_MAIN(MainWindowEndToEndTest)
#include "tst_main_window_end_to_end.moc"
