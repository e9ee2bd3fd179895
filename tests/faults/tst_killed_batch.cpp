// A Bulk Download run of six entries in one yt-dlp, killed outright at random
// moments: the next start's sweep removes every partial file the run left and
// never a file the stored queue calls Completed. Real yt-dlp and ffmpeg
// against paced media on loopback.
#include "bulk/bulk_download_item.h"
#include "bulk/bulk_test_support.h"
#include "engine/download_journal.h"
#include "storage/file_manager_helper.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/output_files.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>

#include <cerrno>
#include <csignal>
#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

constexpr int entries = 6;
constexpr int kills = 20;

bool isPartial(const QString &name)
{
    return name.endsWith(QLatin1String(".part")) || name.endsWith(QLatin1String(".ytdl"))
        || name.contains(QLatin1String(".part-Frag")) || name.contains(QLatin1String(".temp."));
}

bool groupGone(pid_t group)
{
    return ::kill(-group, 0) != 0 && errno == ESRCH;
}

} // namespace

class KilledBatchTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MediaServer> media;
    QRandomGenerator random;
    qint64 wholeRunMs = 0;

    QString link(int entry) const { return media->url(QStringLiteral("/clip%1.mp4").arg(entry)); }

    void storePendingQueue()
    {
        QList<BulkDownloadItem> items;
        for (int entry = 0; entry < entries; ++entry)
            items << BulkDownloadItem::make(link(entry), QStringLiteral("MP4"), QStringLiteral("1080p"),
                                            QStringLiteral("192k"));
        BulkQueueStore().save(items);
        BulkQueueStore::flushAll();
    }

    // Starts a run into `folder`; the groups it prints land in `groups`.
    void start(QProcess &child, const QString &folder)
    {
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(VEXLO_FAULT_BATCH), {folder});
        QVERIFY(child.waitForStarted());
    }

    static QList<pid_t> groupsOf(const QByteArray &output)
    {
        QList<pid_t> groups;
        for (const QByteArray &line : output.split('\n')) {
            if (line.startsWith("group "))
                groups << pid_t(line.mid(6).toInt());
        }
        return groups;
    }

private slots:
    void initTestCase()
    {
        bool given = false;
        quint32 seed = qEnvironmentVariableIntValue("VEXLO_FAULT_SEED", &given);
        if (!given)
            seed = QRandomGenerator::system()->generate();
        qInfo("fault seed: %u (set VEXLO_FAULT_SEED to repeat)", seed);
        random.seed(seed);

        // No component host answers: the run proves the present tools.
        QSettings settings(QStringLiteral("Kitra"), QStringLiteral("Vexlo"));
        for (const char *key : {"componentsPrimaryHostURL", "componentsBackupHostURL",
                                "componentsReleaseServiceURL"})
            settings.setValue(QLatin1String(key), QStringLiteral("https://127.0.0.1:9"));
        settings.sync();
        installTools(FileManagerHelper());
        // Each entry takes about a third of a second, so a kill meets any stage.
        media = std::make_unique<MediaServer>();
        const qint64 size = QFileInfo(media::progressiveMp4()).size();
        for (int entry = 0; entry < entries; ++entry)
            media->serveFile(QStringLiteral("/clip%1.mp4").arg(entry), media::progressiveMp4(), size * 3);
    }

    // A run left alone saves every entry, under the names the rounds expect.
    void wholeRun()
    {
        storePendingQueue();
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("whole"));
        QProcess child;
        start(child, folder);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(child.waitForFinished(120000));
        wholeRunMs = clock.elapsed();
        qInfo("a whole run takes %lld ms", wholeRunMs);
        QVERIFY(child.readAllStandardOutput().contains("ended"));
        QStringList expected;
        for (int entry = 0; entry < entries; ++entry)
            expected << QStringLiteral("clip%1.mp4").arg(entry);
        QCOMPARE(QDir(folder).entryList(QDir::Files), expected);
        for (const BulkDownloadItem &item : storedQueue())
            QCOMPARE(item.status, DownloadStatus::completed);
    }

    void killedRuns()
    {
        QVERIFY(wholeRunMs > 0);
        const QString temp = FileManagerHelper().tempFolderPath;
        int roundsWithBoth = 0;
        int partialsSwept = 0;
        int completedKept = 0;
        for (int round = 0; round < kills; ++round) {
            storePendingQueue();
            const QString folder = Sandbox::current().makeFolder(QStringLiteral("round-%1").arg(round));
            QProcess child;
            start(child, folder);
            const int wait = 200 + int(random.bounded(quint32(wholeRunMs)));
            // A run that ended first is a round without a kill.
            const pid_t pid = pid_t(child.processId());
            if (pid > 0 && !child.waitForFinished(wait)) {
                ::kill(pid, SIGKILL);
                QVERIFY(child.waitForFinished(20000));
            }
            // The guard beside yt-dlp ends its group once the run is gone.
            const QList<pid_t> groups = groupsOf(child.readAllStandardOutput());
            for (pid_t group : groups)
                QTRY_VERIFY_WITH_TIMEOUT(groupGone(group), 10000);

            const QStringList before = filesBelow(folder);
            DownloadJournal::removeLeftovers(temp);
            const QStringList after = filesBelow(folder);

            QStringList completed;
            const QList<BulkDownloadItem> queue = storedQueue();
            for (int entry = 0; entry < queue.size(); ++entry) {
                if (queue.at(entry).status == DownloadStatus::completed)
                    completed << QStringLiteral("clip%1.mp4").arg(entry);
            }
            const QString told = QStringLiteral("round %1, killed after %2 ms: before [%3], after [%4], completed [%5]")
                                     .arg(round).arg(wait).arg(before.join(u' '), after.join(u' '), completed.join(u' '));
            for (const QString &name : completed)
                QVERIFY2(after.contains(name), qPrintable(told));
            for (const QString &name : after)
                QVERIFY2(!isPartial(name), qPrintable(told));
            const qsizetype partials = std::count_if(before.cbegin(), before.cend(), isPartial);
            partialsSwept += int(partials);
            completedKept += int(completed.size());
            if (partials > 0 && !completed.isEmpty())
                ++roundsWithBoth;
            QVERIFY2(QDir(temp).entryList({QStringLiteral("download-*.journal")}, QDir::Files).isEmpty(),
                     qPrintable(told));
            QVERIFY2(everythingIn(folder) == after, qPrintable(told));
        }
        qInfo("%d kills: %d partial files swept, %d completed files kept, %d rounds had both",
              kills, partialsSwept, completedKept, roundsWithBoth);
        // The moments met both: a run with entries done and one under way.
        QVERIFY(roundsWithBoth > 0);
    }
};

VEXLO_TEST_MAIN(KilledBatchTest)
#include "tst_killed_batch.moc"
