// A user's own yt-dlp configuration, in every place yt-dlp looks for one,
// steers none of our runs: downloads, the details probe and the version
// check give what they give without it, and a configuration file that
// cannot be read holds nothing up.
#include "components/app_updater.h"
#include "components/component_installer.h"
#include "engine/media_details_fetcher.h"
#include "engine/ytdlp_manager.h"
#include "engine_test_support.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtTest/QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Hex text keeps a mismatch readable when QCOMPARE prints both values.
QByteArray checksum(const QString &path)
{
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex();
}

// A thrown Error comes back as text, so the caller can still remove its configuration files, and
// the version comparison then fails showing the reason. The path is taken by value because a
// coroutine can outlive its caller's argument; the installer is only referenced and must live
// until the task ends.
QCoro::Task<QString> versionOutput(ComponentInstaller &installer, QString path)
{
    try {
        co_return co_await installer.validateComponent(path, AppUpdater::downloadComponentArguments);
    } catch (const Error &error) {
        co_return QStringLiteral("failed: ") + error.description();
    }
}

} // namespace

// Each format is downloaded once without configuration for a reference checksum, then again with
// configuration files planted. Equal checksums show that no option changed the result, and an
// empty `elsewhere` shows that none redirected output or ran a command. The files are planted once
// more for the details probe and the version check.
class TestYtdlpUserConfig : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MediaServer> server;
    std::unique_ptr<YtdlpManager> engine;
    // The planted options point here, so anything that appears in this folder means a
    // configuration was read.
    QString elsewhere;
    // Per yt-dlp and format: the file's checksum without any configuration.
    QHash<QString, QByteArray> plain;

    // Where yt-dlp looks: the user's folder, beside the program, and the
    // folder it saves into.
    QStringList configPaths(const QString &outputFolder) const
    {
        // The folder is created here because opening a file for writing does not create its
        // parent.
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QDir().mkpath(config + QStringLiteral("/yt-dlp"));
        return {config + QStringLiteral("/yt-dlp/config"),
                engine->fileManager.toolsFolderPath + QStringLiteral("/yt-dlp.conf"),
                outputFolder + QStringLiteral("/yt-dlp.conf")};
    }

    void writeConfigs(const QString &kind, const QStringList &paths) const
    {
        // Each option would leave a trace: -o and --exec put files in `elsewhere`, while -f worst
        // and -x change what is saved.
        const QByteArray options = "-o " + QFile::encodeName(elsewhere)
            + "/%(id)s.%(ext)s\n-f worst\n-x\n--exec 'touch " + QFile::encodeName(elsewhere)
            + "/ran'\n";
        for (const QString &path : paths) {
            const QByteArray native = QFile::encodeName(path);
            // Opening a FIFO to read blocks until a writer appears, and none ever does, so a run
            // that opened it would hang. Writing options into it would block this test the same
            // way, hence the continue.
            if (kind == QLatin1String("FIFO")) {
                QVERIFY(::mkfifo(native.constData(), 0600) == 0);
                continue;
            }
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(options);
            // The cast comes before the shift because 4 << 30 is 2^32 bytes, too large for a
            // 32-bit int. The options stay at the start and the added rest reads as zeros.
            if (kind == QLatin1String("huge"))
                QVERIFY(file.resize(qint64(4) << 30)); // sparse: costs no disk
            file.close();
            if (kind == QLatin1String("unreadable"))
                QVERIFY(::chmod(native.constData(), 0) == 0);
        }
    }

    // Unlinking removes the name without opening the file, so it works on a FIFO and on a file
    // with mode 0 alike.
    static void removeConfigs(const QStringList &paths)
    {
        for (const QString &path : paths)
            ::unlink(QFile::encodeName(path).constData());
    }

    // Downloads the link as `format` into a fresh folder; the saved file.
    QString download(const QString &format, const QString &folderName,
                     const std::function<void(const QString &)> &beforeRun = {})
    {
        DownloadRequest r;
        r.url = server->url(QStringLiteral("/dash/manifest.mpd"));
        r.format = format;
        r.videoQuality = QStringLiteral("Best");
        r.outputPath = Sandbox::current().makeFolder(folderName);
        // Runs once the output folder exists and before the download starts, because one of the
        // configuration files belongs in that folder.
        if (beforeRun)
            beforeRun(r.outputPath);
        const qsizetype logStart = debugLogText().size();
        Received received;
        const auto result = runDownload(*engine, r, received);
        if (result)
            qWarning("%s", qPrintable(debugLogSince(logStart)));
        // A set result means failure and gives an empty path. Otherwise the name follows the link:
        // manifest.mpd as "MP4" gives manifest.mp4.
        return result ? QString() : r.outputPath + QStringLiteral("/manifest.") + format.toLower();
    }

private slots:
    // Rows added here are global: every test function runs once for each, and reads its program
    // with QFETCH_GLOBAL.
    void initTestCase_data()
    {
        addYtDlpRows();
    }

    void initTestCase()
    {
        engine = std::make_unique<YtdlpManager>();
        installTools(engine->fileManager);
        server = std::make_unique<MediaServer>();
        server->serveFolder(QStringLiteral("/dash"), media::dashFolder());
        elsewhere = Sandbox::current().makeFolder(QStringLiteral("elsewhere"));
    }

    void init()
    {
        QFETCH_GLOBAL(QString, ytDlp);
        // Compares contents, not paths, so tools are reinstalled only when the row needs a
        // different program from the one in place.
        if (readFile(engine->fileManager.ytDlpPath) != readFile(ytDlp))
            installTools(engine->fileManager, ytDlp);
    }

    void cleanupTestCase()
    {
        // The engine goes first, so the server it downloads from outlives it.
        engine.reset();
        server.reset();
    }

    void configurationIgnored_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("options") << "options";
        QTest::newRow("FIFO") << "FIFO";
        QTest::newRow("unreadable") << "unreadable";
        QTest::newRow("huge") << "huge";
    }

    void configurationIgnored()
    {
        QFETCH_GLOBAL(QString, ytDlp);
        QFETCH(QString, kind);
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        for (const QString &format : {QStringLiteral("MP4"), QStringLiteral("MP3")}) {
            const QString key = ytDlp + format;
            // The reference is made on first need and shared by the later kinds, so a single row
            // can also run alone.
            if (!plain.contains(key)) {
                const QString file = download(format, QStringLiteral("plain-") + format + row);
                QVERIFY(!file.isEmpty());
                plain.insert(key, checksum(file));
            }
            QStringList paths;
            const QString file = download(format, QStringLiteral("configured-") + format + row,
                                          [&](const QString &folder) {
                                              paths = configPaths(folder);
                                              writeConfigs(kind, paths);
                                          });
            // Removal comes before the checks because a failed QVERIFY returns at once. Files left
            // in the shared configuration and tools folders would reach later runs, and mkfifo
            // fails on a path that already exists.
            removeConfigs(paths);
            QVERIFY(!file.isEmpty());
            QCOMPARE(checksum(file), plain.value(key));
        }
        // Catches what the checksums cannot: a command run by --exec leaves the saved file
        // unchanged.
        QVERIFY(QDir(elsewhere).isEmpty());

        // The details probe and the version check read no configuration either.
        const QStringList paths = configPaths(Sandbox::current().makeFolder(QStringLiteral("probe-") + row));
        writeConfigs(kind, paths);
        MediaDetailsFetcher fetcher;
        fetcher.timeLimit = std::chrono::seconds(60);
        const MediaDetailsOutcome outcome = QCoro::waitFor(fetcher.fetchMediaDetails(
            server->url(QStringLiteral("/dash/manifest.mpd")), DownloadRequest{}));
        AppUpdater updater;
        const QString version = QCoro::waitFor(versionOutput(updater.installer(), engine->fileManager.ytDlpPath));
        removeConfigs(paths);
        QVERIFY2(outcome.details, qPrintable(outcome.failure));
        QVERIFY(outcome.details->formats.size() >= 2);
        QCOMPARE(version.trimmed(), ytDlp == currentYtDlpProgram() ? currentYtDlpVersion()
                                                                  : debianYtDlpVersion());
        QVERIFY(QDir(elsewhere).isEmpty());
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a .cpp file.
VEXLO_TEST_MAIN(TestYtdlpUserConfig)
#include "tst_ytdlp_user_config.moc"
