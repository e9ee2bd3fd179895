// Pause and resume with the real yt-dlp, from a loopback server that honours
// byte ranges (or, in one case, does not): a resumed download asks for the
// rest only, and its file is the source's, byte for byte.
#include "engine/run_folder.h"
#include "engine/ytdlp_manager.h"
#include "engine_test_support.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/random_files.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest/QtTest>

#include <memory>
#include <optional>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// The files a download left in its folder (run folders are hidden).
QStringList savedFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The partial file in a kept run folder.
QString partialIn(const QString &folder)
{
    const QStringList parts = QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
    return parts.isEmpty() ? QString() : QDir(folder).filePath(parts.first());
}

} // namespace

class TestDownloadPause : public QObject
{
    Q_OBJECT

    std::unique_ptr<MediaServer> server;
    std::unique_ptr<YtdlpManager> engine;
    QString big;
    QString small;

    DownloadRequest request(const QString &path, const QString &folder)
    {
        DownloadRequest r;
        r.url = server->url(path);
        r.format = QStringLiteral("MP4");
        r.videoQuality = QStringLiteral("Best");
        r.outputPath = Sandbox::current().makeFolder(folder);
        // The file as served: nothing rewrites it afterwards.
        r.more.embedMetadata = false;
        r.keptRunName = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        return r;
    }

    // Runs the download and pauses it once `due` says so.
    std::optional<Error> runUntil(const DownloadRequest &r, std::function<bool(double)> due,
                                  Received &received)
    {
        bool paused = false;
        return QCoro::waitFor(captureError(engine->downloadVideo(
            r,
            [&](double value) {
                received.values << value;
                if (!paused && due && due(value)) {
                    paused = true;
                    QTimer::singleShot(0, engine.get(), [this] { engine->pauseActiveDownloads(); });
                }
            },
            [&](const QString &line) { received.lines << line; })));
    }

    // Pauses at about 30 %; the kept folder's partial file.
    QString pauseAtAThird(const DownloadRequest &r)
    {
        Received received;
        const std::optional<Error> ended = runUntil(r, [](double v) { return v >= 30; }, received);
        if (!ended || !isError(*ended, YtdlpError::downloadPaused)) {
            qWarning() << "not paused:" << (ended ? ended->description() : QStringLiteral("saved"))
                       << received.lines.join(u'\n') << debugLogText().right(3000);
            return {};
        }
        return partialIn(RunFolder::keptPath(r.outputPath, r.keptRunName));
    }

private slots:
    void initTestCase()
    {
        engine = std::make_unique<YtdlpManager>();
        installTools(engine->fileManager);
        server = std::make_unique<MediaServer>();
        big = randomFile(QStringLiteral("big.mp4"), 200ll << 20, 7);
        small = randomFile(QStringLiteral("small.mp4"), 8ll << 20, 8);
        // Paced so a pause at a third is a pause mid-way.
        server->serveFile(QStringLiteral("/big.mp4"), big, 40 << 20);
        server->serveFolder(QStringLiteral("/dash"), media::longDashFolder(), 150 << 10);
    }

    void cleanupTestCase()
    {
        engine.reset();
        server.reset();
    }

    // 200 MB paused at a third: the resumed run asks for the rest from the
    // partial file's end, and the file is the source's.
    void plainFileGoesOnFromItsByte()
    {
        const DownloadRequest r = request(QStringLiteral("/big.mp4"), QStringLiteral("big"));
        const QString part = pauseAtAThird(r);
        QVERIFY(!part.isEmpty());
        const qint64 kept = QFileInfo(part).size();
        QVERIFY2(kept > (50ll << 20) && kept < (180ll << 20), qPrintable(QString::number(kept)));
        QCOMPARE(savedFiles(r.outputPath), QStringList());

        Received received;
        QCOMPARE(runUntil(r, {}, received), std::nullopt);
        QVERIFY(received.lines.contains(QStringLiteral("Resuming the download...")));
        // At most the rest, plus what yt-dlp had not written out yet.
        const qint64 from = rangeStart(server->lastHeader(QStringLiteral("/big.mp4"), "range"));
        QVERIFY2(from > 0 && from >= kept - (1 << 20) && from <= kept,
                 server->lastHeader(QStringLiteral("/big.mp4"), "range").constData());
        const QStringList saved = savedFiles(r.outputPath);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(sha256Of(QDir(r.outputPath).filePath(saved.first())), sha256Of(big));
        QVERIFY(!QFileInfo::exists(RunFolder::keptPath(r.outputPath, r.keptRunName)));
    }

    // A split DASH source: the segments fetched before the pause are not
    // asked for again.
    void fragmentsAreNotFetchedAgain()
    {
        const DownloadRequest r = request(QStringLiteral("/dash/manifest.mpd"), QStringLiteral("dash"));
        const QStringList segments = QDir(media::longDashFolder()).entryList({QStringLiteral("chunk-*")});
        QVERIFY(segments.size() >= 20);
        const auto fetched = [this](const QString &segment) {
            return server->requestCount(QStringLiteral("/dash/") + segment);
        };
        Received received;
        const std::optional<Error> ended = runUntil(r, [&](double) {
            return fetched(QStringLiteral("chunk-stream0-00004.m4s")) > 0;
        }, received);
        QVERIFY(ended && isError(*ended, YtdlpError::downloadPaused));
        QStringList before;
        for (const QString &segment : segments) {
            if (fetched(segment) > 0)
                before << segment;
        }
        QVERIFY(before.size() >= 3);

        QCOMPARE(runUntil(r, {}, received), std::nullopt);
        int again = 0;
        for (const QString &segment : segments) {
            QVERIFY2(fetched(segment) >= 1 && fetched(segment) <= 2, qPrintable(segment));
            again += fetched(segment) - 1;
        }
        // Only the segments in flight at the pause came twice: one per
        // fragment fetched in parallel.
        QVERIFY2(again <= r.more.parallelFragments, qPrintable(QString::number(again)));
        const QStringList saved = savedFiles(r.outputPath);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(media::streams(QDir(r.outputPath).filePath(saved.first())).size(), 2);
    }

    // Partial files that changed while paused, and a server that cannot go
    // on from a byte: the download starts over and says so; the file is
    // never stitched from two sources.
    void startsOverWhenItCannotGoOn_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("line");
        const QString changed = QStringLiteral("The partial file changed while the download was paused, so it starts over.");
        QTest::newRow("deleted") << QStringLiteral("deleted") << changed;
        QTest::newRow("truncated") << QStringLiteral("truncated") << changed;
        QTest::newRow("replaced") << QStringLiteral("replaced") << changed;
        QTest::newRow("server without ranges") << QStringLiteral("no ranges")
                                               << QStringLiteral("The server cannot resume this download, so it starts over.");
    }
    void startsOverWhenItCannotGoOn()
    {
        QFETCH(QString, fault);
        QFETCH(QString, line);
        const QString path = QStringLiteral("/small/") + QString(fault).replace(u' ', u'-') + QStringLiteral(".mp4");
        server->serveFile(path, small, 4 << 20);
        const DownloadRequest r = request(path, QStringLiteral("fault-") + QString(fault).replace(u' ', u'-'));
        const QString part = pauseAtAThird(r);
        QVERIFY(!part.isEmpty());
        const qint64 kept = QFileInfo(part).size();
        if (fault == QLatin1String("deleted")) {
            QVERIFY(QFile::remove(part));
        } else if (fault == QLatin1String("truncated")) {
            QVERIFY(QFile::resize(part, kept / 2));
        } else if (fault == QLatin1String("replaced")) {
            QVERIFY(QFile::remove(part));
            QVERIFY(QFile::copy(randomFile(QStringLiteral("other.mp4"), kept, 9), part));
        } else {
            server->ignoreRanges(path);
        }

        Received received;
        QCOMPARE(runUntil(r, {}, received), std::nullopt);
        QVERIFY2(received.lines.contains(line), qPrintable(received.lines.join(u'\n')));
        const QStringList saved = savedFiles(r.outputPath);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(sha256Of(QDir(r.outputPath).filePath(saved.first())), sha256Of(small));
    }

    // Without a kept folder a Pause is a Stop: nothing stays behind.
    void pauseWithoutKeptFolderLeavesNothing()
    {
        DownloadRequest r = request(QStringLiteral("/big.mp4"), QStringLiteral("unkept"));
        r.keptRunName.clear();
        Received received;
        const std::optional<Error> ended = runUntil(r, [](double v) { return v >= 5; }, received);
        QVERIFY(ended && isError(*ended, YtdlpError::downloadStopped));
        QCOMPARE(QDir(r.outputPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

VEXLO_TEST_MAIN(TestDownloadPause)
#include "tst_download_pause.moc"
