// Pause and resume in the queue with the real yt-dlp: a queue run in a
// process of its own is ended with SIGKILL, after a Pause or while it runs;
// the next start finds the entry Paused with its partial files, and its
// Resume asks the server for the rest only.
#include "bulk/bulk_download_view_model.h"
#include "bulk/bulk_queue_store.h"
#include "bulk_test_support.h"
#include "engine/download_journal.h"
#include "engine/run_folder.h"
#include "platform/settings.h"
#include "storage/debug_logger.h"
#include "storage/file_manager_helper.h"
#include "support/component_hosts.h"
#include "support/media_server.h"
#include "support/option_edits.h"
#include "support/random_files.h"
#include "support/recording_prompts.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <csignal>
#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

QString debugLogTail()
{
    DebugLogger::shared().waitUntilWritten();
    QStringList lines;
    for (const QString &line : QString::fromUtf8(readFile(DebugLogger::shared().logFilePath())).split(u'\n'))
        if (!line.startsWith(QLatin1String("[download]")) && !line.contains(QLatin1String("[download]  ")))
            lines << line;
    return lines.join(u'\n').right(4000);
}

} // namespace

class BulkPauseTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LoopbackComponentHosts> hosts;
    std::unique_ptr<MediaServer> media;
    QString big;

private slots:
    void initTestCase()
    {
        hosts = std::make_unique<LoopbackComponentHosts>();
        hosts->publishRelease(debianYtDlpVersion(), ytDlpProgram());
        hosts->writeSettings();
        // The file as served: nothing rewrites it afterwards.
        settings::setValue(QStringLiteral("bulkEmbedMetadata"), false);
        settings::flush();
        // Present and recorded: the child, which does not trust the hosts'
        // test authority, installs nothing.
        installTools(FileManagerHelper());
        media = std::make_unique<MediaServer>();
        big = randomFile(QStringLiteral("big.mp4"), 200ll << 20, 11);
        // Paced, so a third of it is a moment mid-way.
        media->serveFile(QStringLiteral("/big.mp4"), big, 40 << 20);
    }

    void resumesAfterTheProgramWasKilled_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("paused, then killed") << QStringLiteral("pause");
        QTest::newRow("killed while running") << QStringLiteral("run");
    }
    void resumesAfterTheProgramWasKilled()
    {
        QFETCH(QString, mode);
        removeStoredQueue();
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("killed-") + mode);
        BulkDownloadItem entry = BulkDownloadItem::make(media->url(QStringLiteral("/big.mp4")),
                                                        QStringLiteral("MP4"), QStringLiteral("Best"),
                                                        QStringLiteral("192k"));
        writeStoredQueue(bulk_queue_codec::encode({entry}).data);

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(VEXLO_BULK_RUN_CHILD), {mode, folder});
        QVERIFY(child.waitForStarted());
        const QByteArray expected = mode == QLatin1String("pause") ? "paused" : "running";
        // The loopback component hosts answer the child from this event loop.
        QByteArray said;
        connect(&child, &QProcess::readyReadStandardOutput, this,
                [&] { said += child.readAllStandardOutput(); });
        QTRY_VERIFY_WITH_TIMEOUT(said.contains(expected), 90000);
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());

        // The child's guard ends its yt-dlp; the start-up sweep then leaves
        // what the entry owns.
        const BulkDownloadItem stored = storedQueue().value(0);
        QCOMPARE(stored.keptIn, folder);
        const QString kept = RunFolder::keptPath(stored.keptIn, stored.keptName);
        QVERIFY2(BulkQueueStore::keptRunFolders().contains(kept),
                 qPrintable(BulkDownloadItem::statusText(stored.status) + u' ' + stored.keptName + u' '
                            + QStringList(BulkQueueStore::keptRunFolders().values()).join(u',')));
        QTRY_VERIFY_WITH_TIMEOUT(media->requestCount(QStringLiteral("/big.mp4")) > 0, 5000);
        DownloadJournal::removeLeftovers(FileManagerHelper().tempFolderPath, {},
                                         BulkQueueStore::keptRunFolders());
        const QStringList parts = QDir(kept).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
        QCOMPARE(parts.size(), 1);
        const qint64 partSize = QFileInfo(QDir(kept).filePath(parts.first())).size();
        QVERIFY2(partSize > (20ll << 20), qPrintable(QString::number(partSize)));

        // The next start: Paused at its percent, and Resume goes on.
        BulkDownloadViewModel model;
        auto prompts = std::make_shared<RecordingPrompts>();
        model.setUserPrompts(prompts);
        setOption(model, &DownloadOptions::outputPath, Sandbox::current().makeFolder(QStringLiteral("elsewhere-") + mode));
        QTRY_VERIFY(model.isQueueLoaded());
        QCOMPARE(model.downloadItems().size(), 1);
        QCOMPARE(model.downloadItems().first().status, DownloadStatus::paused);
        QVERIFY(model.downloadItems().first().detail.startsWith(QLatin1String("Paused at ")));
        QVERIFY(model.offersResumeAll());
        QCoro::waitFor(model.startAllDownloads());
        QVERIFY2(model.downloadItems().first().status == DownloadStatus::completed,
                 qPrintable(model.downloadItems().first().detail + debugLogTail()));
        const qint64 from = rangeStart(media->lastHeader(QStringLiteral("/big.mp4"), "range"));
        QVERIFY2(from > 0 && from <= partSize, media->lastHeader(QStringLiteral("/big.mp4"), "range").constData());
        // In the folder it started in, not the window's new one.
        const QStringList saved = QDir(folder).entryList(QDir::Files);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(sha256Of(QDir(folder).filePath(saved.first())), sha256Of(big));
        QVERIFY(!QFileInfo::exists(kept));
    }
};

VEXLO_TEST_MAIN(BulkPauseTest)
#include "tst_bulk_pause.moc"
