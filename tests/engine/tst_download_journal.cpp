// What the start-up sweep takes from a download journal left by a killed
// run: the partial files of entries still running, never a finished one's
// file, a protected path, or a name from a line cut short.
#include "engine/download_journal.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QDir>
#include <QFile>
#include <QUrl>

using namespace vexlo;
using namespace vexlo::test;

namespace {

void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class TestDownloadJournal : public QObject
{
    Q_OBJECT

private slots:
    void sweepTakesOnlyWhatIsUnfinished()
    {
        const QString temp = Sandbox::current().makeFolder(QStringLiteral("temp"));
        const QString out = Sandbox::current().makeFolder(QStringLiteral("out"));
        for (const char *name : {"done.mp4", "running.mp4.part", "running.mp4.ytdl", "running.mp4.part-Frag3",
                                 "running.f137.mp4", "kept.mp4", "kept.mp4.part", "mine.mp4"})
            touch(out + u'/' + QLatin1String(name));
        {
            // The run's own record goes with it; a killed run's stays.
            DownloadJournal journal(temp, out);
            QVERIFY(journal.add({QStringLiteral("done.mp4")}).ok());
            QVERIFY(journal.add({QStringLiteral("running.mp4"), QStringLiteral("running.f137.mp4"),
                                 QStringLiteral("kept.mp4")}).ok());
            QVERIFY(journal.finish({QStringLiteral("done.mp4")}).ok());
            QCOMPARE(filesIn(temp).size(), 1);
            QFile::copy(temp + u'/' + filesIn(temp).first(), temp + QStringLiteral("/download-killed.journal"));
        }
        QCOMPARE(filesIn(temp), QStringList{QStringLiteral("download-killed.journal")});
        // A line a full disk cut short ("mine.mp4 (2).mkv" as "mine.mp4")
        // names nothing.
        QFile record(temp + QStringLiteral("/download-killed.journal"));
        QVERIFY(record.open(QIODevice::Append));
        record.write(QUrl::toPercentEncoding(QStringLiteral("mine.mp4")));
        record.close();

        QCOMPARE(DownloadJournal::removeLeftovers(temp, {out + QStringLiteral("/kept.mp4")}), 1);
        QCOMPARE(filesIn(out), (QStringList{QStringLiteral("done.mp4"), QStringLiteral("kept.mp4"),
                                            QStringLiteral("mine.mp4")}));
        QCOMPARE(filesIn(temp), QStringList{});
    }

    // A live recording that a kill ended plays up to its last segment: the
    // sweep keeps it, named as what it is, beside the user's files.
    void sweepKeepsAKilledLiveRecording()
    {
        const QString temp = Sandbox::current().makeFolder(QStringLiteral("live-temp"));
        const QString out = Sandbox::current().makeFolder(QStringLiteral("live-out"));
        const QString run = out + QStringLiteral("/.vexlo-run-killed");
        QVERIFY(QDir().mkpath(run));
        touch(run + QStringLiteral("/Show [x].mp4.part"));
        touch(run + QStringLiteral("/Show [x].jpg"));
        touch(out + QStringLiteral("/Show [x] (partial recording).ts"));
        {
            DownloadJournal journal(temp, run);
            QVERIFY(journal.add({QStringLiteral(".vexlo-run-killed/Show [x].mp4"),
                                 QStringLiteral(".vexlo-run-killed/Show [x].jpg")}).ok());
            QVERIFY(journal.markLive().ok());
            QFile::copy(temp + u'/' + filesIn(temp).first(), temp + QStringLiteral("/download-killed.journal"));
        }
        QCOMPARE(DownloadJournal::removeLeftovers(temp), 1);
        // The name taken already stays the user's.
        QCOMPARE(filesIn(out), (QStringList{QStringLiteral("Show [x] (partial recording 2).ts"),
                                            QStringLiteral("Show [x] (partial recording).ts")}));
        QVERIFY(!QFileInfo::exists(run));
        QCOMPARE(readFile(out + QStringLiteral("/Show [x] (partial recording 2).ts")), QByteArray("x"));
    }
};

VEXLO_TEST_MAIN(TestDownloadJournal)
#include "tst_download_journal.moc"
