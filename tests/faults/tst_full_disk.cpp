// A full disk under the data folder, the settings and the downloads: a small
// tmpfs mounted over the sandbox's home in a user and mount namespace of the
// test's own (the test runs itself again under "unshare -rm").
#include "bulk/bulk_queue_store.h"
#include "bulk/bulk_test_support.h"
#include "components/app_updater.h"
#include "components/component_installer.h"
#include "engine/cookies_copy.h"
#include "engine/download_failure.h"
#include "engine/download_journal.h"
#include "engine/ytdlp_error.h"
#include "engine/ytdlp_manager.h"
#include "history/history_store.h"
#include "platform/app_settings.h"
#include "platform/settings.h"
#include "storage/debug_logger.h"
#include "support/component_hosts.h"
#include "support/component_log.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLockFile>
#include <QProcess>
#include <QSettings>

#include <QCoroTask>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

using namespace vexlo;
using namespace vexlo::test;

namespace {

constexpr char namespaceVariable[] = "VEXLO_FULL_DISK_NAMESPACE";
constexpr char refusedVariable[] = "VEXLO_FULL_DISK_REFUSED";

// Fills the file system of `folder` to the last byte; removing the file gives
// the room back.
QString fillDisk(const QString &folder)
{
    const QString path = folder + QStringLiteral("/filler");
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const QByteArray chunk(64 * 1024, 'f');
    for (qsizetype size = chunk.size(); size > 0; size /= 2) {
        while (::write(fd, chunk.constData(), size_t(size)) == ssize_t(size)) {
        }
    }
    ::close(fd);
    return path;
}

QCoro::Task<std::optional<Error>> downloadError(YtdlpManager &engine, DownloadRequest request,
                                                QStringList *lines = nullptr)
{
    try {
        co_await engine.downloadVideo(request, [](double) {}, [lines](const QString &line) {
            if (lines)
                *lines << line;
        });
    } catch (const Error &error) {
        co_return error;
    }
    co_return std::nullopt;
}

void copyTool(const QString &from, const QString &to)
{
    QFile::remove(to);
    QVERIFY(QFile::copy(from, to));
    QVERIFY(QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
}

} // namespace

class TestFullDisk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void componentInstall();
    void download();
    void storedState_data();
    void storedState();
    void runFiles_data();
    void runFiles();
    void history();
    void handOverOnAFullRuntimeFolder_data();
    void handOverOnAFullRuntimeFolder();

private:
    QString home() const { return Sandbox::current().home(); }
    // A second small disk, outside the home.
    QString otherDisk() const;
    std::unique_ptr<LoopbackComponentHosts> hosts;
    std::unique_ptr<MediaServer> media;
};

void TestFullDisk::initTestCase()
{
    const QByteArray refused = qgetenv(refusedVariable);
    if (!refused.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no mount namespace here: ") + QString::fromLocal8Bit(refused)));
    // Everything the servers keep lives outside the home that gets full.
    hosts = std::make_unique<LoopbackComponentHosts>();
    media = std::make_unique<MediaServer>();
    media->serveFile(QStringLiteral("/clip.mp4"), media::progressiveMp4());
    ytDlpProgram();
}

void TestFullDisk::init()
{
    // 24 MiB: room for the tools before the disk is filled.
    if (::mount("tmpfs", QFile::encodeName(home()).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=24m") != 0)
        QSKIP(qPrintable(QStringLiteral("tmpfs cannot be mounted here: ") + QString::fromLocal8Bit(std::strerror(errno))));
    for (const char *folder : {"/.local/share/Vexlo/Logs", "/.config", "/.cache", "/Downloads"})
        QVERIFY(QDir().mkpath(home() + QLatin1String(folder)));
}

void TestFullDisk::cleanup()
{
    BulkQueueStore::flushAll();
    DebugLogger::shared().waitUntilWritten();
    settings::flush();
    ::umount2(QFile::encodeName(home()).constData(), MNT_DETACH);
    ::umount2(QFile::encodeName(Sandbox::current().makeFolder(QStringLiteral("other-disk"))).constData(), MNT_DETACH);
    ::umount2(QFile::encodeName(qEnvironmentVariable("XDG_RUNTIME_DIR")).constData(), MNT_DETACH);
}

QString TestFullDisk::otherDisk() const
{
    const QString folder = Sandbox::current().makeFolder(QStringLiteral("other-disk"));
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m") != 0)
        return {};
    return folder;
}

void TestFullDisk::componentInstall()
{
    FileManagerHelper helper;
    helper.createDirectories();
    writeExecutable(helper.ffmpegPath, "#!/bin/sh\n# the installed one\n#" + QByteArray(1100, '.') + "\n");
    const QByteArray old = readFile(helper.ffmpegPath);
    const QString filler = fillDisk(home());

    AppUpdater updater(hosts->services());
    QStringList lines;
    const auto handler = [&lines](const QString &line) { lines << line; };
    bool installed = QCoro::waitFor(updater.installer().installComponent(
        helper.ffmpegPath, updater.ffmpegSource, AppUpdater::mediaComponentArguments, handler));
    QVERIFY(!installed);
    QCOMPARE(lines, QStringList{QStringLiteral("Could not install media conversion component. "
                                               "There is not enough free disk space. [Storage 640]")});
    QCOMPARE(readFile(helper.ffmpegPath), old);
    QCOMPARE(QDir(helper.toolsFolderPath).entryList({QStringLiteral("*.download")}, QDir::Files | QDir::Hidden), QStringList{});

    // With room again the same installation goes through, and the log,
    // which could not be written meanwhile, goes on.
    QFile::remove(filler);
    LogCapture log;
    lines.clear();
    installed = QCoro::waitFor(updater.installer().installComponent(
        helper.ffmpegPath, updater.ffmpegSource, AppUpdater::mediaComponentArguments, handler));
    QVERIFY(installed);
    QCOMPARE(lines, QStringList{QStringLiteral("Media Conversion Component is ready.")});
    QCOMPARE(readFile(helper.ffmpegPath), readFile(systemFfmpeg()));
    QVERIFY2(log.contains(QStringLiteral("media conversion component installed and validated.")), qPrintable(log.text()));
}

void TestFullDisk::download()
{
    YtdlpManager engine;
    engine.fileManager.createDirectories();
    copyTool(ytDlpProgram(), engine.fileManager.ytDlpPath);
    copyTool(systemFfmpeg(), engine.fileManager.ffmpegPath);
    copyTool(systemFfprobe(), engine.fileManager.ffprobePath);
    DownloadRequest request;
    request.url = media->url(QStringLiteral("/clip.mp4"));
    request.format = QStringLiteral("MP4");
    request.outputPath = home() + QStringLiteral("/Downloads");
    const QString filler = fillDisk(home());

    QStringList lines;
    const std::optional<Error> failure = QCoro::waitFor(downloadError(engine, request, &lines));
    QVERIFY(failure);
    QVERIFY(*failure == makeError(YtdlpError::downloadFailed));
    // What yt-dlp printed names the cause, and the log says it first.
    const std::optional<DownloadFailure> cause = downloadFailureOf(*failure);
    QVERIFY2(cause && cause->kind == DownloadFailureKind::noSpaceLeft, qPrintable(failure->description()));
    QVERIFY2(lines.contains(cause->sentence), qPrintable(lines.join(u'\n')));
    QVERIFY2(!lines.join(u'\n').contains(QStringLiteral("check the link")), qPrintable(lines.join(u'\n')));
    // No partial file keeps the room the user needs.
    QCOMPARE(QDir(request.outputPath).entryList(QDir::Files | QDir::Hidden), QStringList{});

    // The tools were left whole: with room again the download goes through.
    QFile::remove(filler);
    const std::optional<Error> again = QCoro::waitFor(downloadError(engine, request));
    QVERIFY2(!again, again ? qPrintable(again->description()) : "");
    QCOMPARE(QDir(request.outputPath).entryList({QStringLiteral("*.mp4")}, QDir::Files), QStringList{QStringLiteral("clip.mp4")});
}

// The fault a row puts under the stored state; undone by removing what it
// answers (a filler file), or by the remount when it answers nothing.
struct Fault
{
    QString filler;
    int errnoValue = 0;
};

void TestFullDisk::storedState_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("valueLength");
    // Qt's QSaveFile loses a failed write under 16 KB: both sides of it.
    for (const char *fault : {"full", "read-only", "full behind a link"}) {
        QTest::addRow("%s, under 16 KB", fault) << QString::fromLatin1(fault) << 3 << 100;
        QTest::addRow("%s, over 16 KB", fault) << QString::fromLatin1(fault) << 2000 << 100000;
    }
}

void TestFullDisk::storedState()
{
    QFETCH(QString, fault);
    QFETCH(int, entries);
    QFETCH(int, valueLength);
    const bool linked = fault == QLatin1String("full behind a link");
    const QString disk = linked ? otherDisk() : home();
    QVERIFY(!disk.isEmpty());
    const QString settingsFolder = QFileInfo(settings::fileName()).path();
    if (linked) {
        // The data and settings folders are links to another disk.
        for (const QString &folder : {Sandbox::current().productFolder(), settingsFolder}) {
            const QString target = disk + u'/' + QFileInfo(folder).fileName();
            QVERIFY(QDir().mkpath(target));
            QDir(folder).removeRecursively();
            QVERIFY(QFile::link(target, folder));
        }
    }

    const QList<BulkDownloadItem> oldQueue = {BulkDownloadItem::make(
        QStringLiteral("https://127.0.0.1/old"), QStringLiteral("MP4"), QStringLiteral("1080p"), QStringLiteral("192k"))};
    BulkQueueStore store;
    store.save(oldQueue);
    BulkQueueStore::flushAll();
    settings::setValue(QStringLiteral("bulkDownloadOutputPath"), QStringLiteral("/srv/old"));
    settings::flush();
    QVERIFY(settings::lastWriteSucceeded());
    const QByteArray oldSettings = readFile(settings::fileName());
    // What the windows are told, and why.
    QObject window;
    QStringList queueTold, settingsTold;
    store.onWritten(&window, [&queueTold](const QString &failure) { queueTold << failure; });
    settings::onWritten(&window, [&settingsTold](const QString &failure) { settingsTold << failure; });

    Fault made;
    if (fault == QLatin1String("read-only")) {
        QVERIFY(::mount(nullptr, QFile::encodeName(disk).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);
        made.errnoValue = EROFS;
    } else {
        made = {fillDisk(disk), ENOSPC};
    }
    const QString reason = QString::fromLocal8Bit(std::strerror(made.errnoValue));

    // The queue write fails with its line and the old queue stays.
    QList<BulkDownloadItem> newQueue = oldQueue;
    for (int i = 0; i < entries; ++i)
        newQueue << BulkDownloadItem::make(QStringLiteral("https://127.0.0.1/new%1").arg(i), QStringLiteral("MP3"),
                                          QStringLiteral("1080p"), QStringLiteral("192k"));
    const QString printed = capturedStandardOutput([&] {
        store.save(newQueue);
        BulkQueueStore::flushAll();
    });
    QVERIFY2(printed.startsWith(QStringLiteral("Error saving download items: ")), qPrintable(printed));
    QCOMPARE(store.load().items, oldQueue);
    QTRY_COMPARE(queueTold.size(), 1);
    QVERIFY2(queueTold.first().contains(reason), qPrintable(queueTold.first()));
    // So does a settings write, which reports the failure.
    const QString newValue(valueLength, QLatin1Char('n'));
    settings::setValue(QStringLiteral("bulkDownloadOutputPath"), newValue);
    settings::flush();
    QVERIFY(!settings::lastWriteSucceeded());
    QTRY_COMPARE(settingsTold.size(), 1);
    QCOMPARE(settingsTold.first(), reason);
    // (This process keeps the unwritten value in memory; the file is the test.)
    QCOMPARE(readFile(settings::fileName()), oldSettings);
    QVERIFY(oldSettings.contains("bulkDownloadOutputPath=/srv/old\n"));
    // Nothing half-written is left behind.
    QCOMPARE(QDir(QFileInfo(store.filePath()).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("bulkDownloadItems.json")});
    QStringList settingsFiles = QDir(settingsFolder).entryList(QDir::Files | QDir::Hidden);
    settingsFiles.removeAll(QStringLiteral("Vexlo.conf.lock"));
    QCOMPARE(settingsFiles, QStringList{QStringLiteral("Vexlo.conf")});

    if (made.filler.isEmpty())
        QVERIFY(::mount(nullptr, QFile::encodeName(disk).constData(), nullptr, MS_REMOUNT, nullptr) == 0);
    else
        QFile::remove(made.filler);
    store.save(newQueue);
    BulkQueueStore::flushAll();
    QCOMPARE(store.load().items, newQueue);
    QTRY_COMPARE(queueTold.size(), 2);
    QCOMPARE(queueTold.last(), QString());
    // The next settings write also stores what the failed one could not.
    settings::setValue(QStringLiteral("mainUseProxy"), false);
    settings::flush();
    QVERIFY(settings::lastWriteSucceeded());
    QVERIFY(readFile(settings::fileName()).contains("bulkDownloadOutputPath=" + newValue.toUtf8() + '\n'));
    QTRY_COMPARE(settingsTold.size(), 2);
    QCOMPARE(settingsTold.last(), QString());
}

void TestFullDisk::runFiles_data()
{
    QTest::addColumn<int>("size");
    // Past the page the record's first line took, which holds room still.
    QTest::newRow("under 16 KB") << 5000;
    QTest::newRow("over 16 KB") << 40000;
}

// A download's private files: the journal of what it creates and the copy
// of the cookies it is given.
void TestFullDisk::runFiles()
{
    QFETCH(int, size);
    const QString temp = FileManagerHelper().tempFolderPath;
    QVERIFY(QDir().mkpath(temp));
    auto journal = std::make_unique<DownloadJournal>(temp, home() + QStringLiteral("/Downloads"));
    QVERIFY(journal->add({QStringLiteral("before.mp4")}).ok());
    const QString filler = fillDisk(home());

    QStringList names;
    for (int n = 0; names.join(QString()).size() < size; ++n)
        names << QStringLiteral("clip %1 ").arg(n) + QString(60, QLatin1Char('x')) + QStringLiteral(".mp4");
    const file_writer::Written added = journal->add(names);
    QCOMPARE(added.errnoValue, ENOSPC);
    QVERIFY(added.error() == Error::storage(StorageError::writeOutOfSpace));
    // What the journal says afterwards can only be wrong: it says nothing.
    QFile::remove(filler);
    QCOMPARE(journal->add({QStringLiteral("after.mp4")}).errnoValue, ENOSPC);
    journal.reset();
    QCOMPARE(QDir(temp).entryList(QDir::Files | QDir::Hidden), QStringList{});
    // One made on the full disk is none at all.
    const QString full = fillDisk(home());
    journal = std::make_unique<DownloadJournal>(temp, home() + QStringLiteral("/Downloads"));
    QCOMPARE(journal->add({QStringLiteral("clip.mp4")}).errnoValue, ENOSPC);
    QCOMPARE(QDir(temp).entryList(QDir::Files | QDir::Hidden), QStringList{});
    journal.reset();
    QFile::remove(full);

    // A cookies copy that does not fit is no copy, and leaves no file.
    const QString filled = fillDisk(home());
    const CookiesCopy copy = makePrivateCookiesCopy(QByteArray(size, 'c'), temp);
    QVERIFY(copy.path.isEmpty());
    QCOMPARE(copy.errnoValue, ENOSPC);
    QCOMPARE(QDir(temp).entryList(QDir::Files | QDir::Hidden), QStringList{});
    QFile::remove(filled);
}

// A full disk keeps every row written before it, and the rows that could
// not be written wait for the room to come back.
void TestFullDisk::history()
{
    const QString path = home() + QStringLiteral("/.local/share/Vexlo/history.sqlite");
    const auto record = [](const QString &title) {
        DownloadRecord r;
        r.link = QStringLiteral("http://127.0.0.1/clip.mp4");
        r.title = title;
        r.ended = QDateTime::currentDateTimeUtc();
        return r;
    };
    const auto count = [](HistoryStore &store) {
        const std::optional<HistoryResults> found = QCoro::waitFor(store.search({}));
        return found ? found->ids.size() : -1;
    };
    HistoryStore store(path);
    for (int i = 0; i < 20; ++i)
        store.add(record(QStringLiteral("Before %1").arg(i)));
    QCOMPARE(count(store), 20);
    const QString filler = fillDisk(home());
    // Titles long enough to need new pages of the file.
    for (int i = 0; i < 5; ++i)
        store.add(record(QString(64 * 1024, u'x') + QString::number(i)));
    QCOMPARE(count(store), 20);
    QVERIFY2(store.problem().contains(QStringLiteral("could not be written")), qPrintable(store.problem()));
    QVERIFY(QFile::remove(filler));
    store.add(record(QStringLiteral("After")));
    QCOMPARE(count(store), 26);
    QVERIFY(store.problem().isEmpty());
}

// The test runs itself again in a user and mount namespace of its own, where
// it may mount; where that is refused, it runs as it is and skips.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet(namespaceVariable)) {
        QByteArray refusal;
        if (FILE *probe = ::popen("unshare -rm true 2>&1", "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, probe))
                refusal += buffer;
            if (::pclose(probe) != 0 && refusal.isEmpty())
                refusal = "unshare -rm failed";
        } else {
            refusal = "unshare cannot be run";
        }
        if (refusal.trimmed().isEmpty()) {
            ::setenv(namespaceVariable, "1", 1);
            std::vector<char *> arguments = {const_cast<char *>("unshare"), const_cast<char *>("-rm"),
                                             const_cast<char *>("--")};
            arguments.insert(arguments.end(), argv, argv + argc);
            arguments.push_back(nullptr);
            ::execvp("unshare", arguments.data());
            refusal = QByteArray("unshare: ") + std::strerror(errno);
        }
        ::setenv(refusedVariable, refusal.trimmed().constData(), 1);
    }
    Sandbox sandbox;
    QCoreApplication app(argc, argv);
    TestFullDisk tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}


// The runtime folder's disk is full: where a launch would have to write the
// lock, it says why it runs without the guard.
void TestFullDisk::handOverOnAFullRuntimeFolder_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no holder") << "none"
                               << "Starting without the single-instance guard: cannot write the lock at "
                                  "%1/vexlo.lock (is the disk of the runtime folder full?).";
    QTest::newRow("a hung holder") << "hung"
                                   << "Starting without the single-instance guard: cannot take the lock at "
                                      "%1/vexlo.lock (is the disk of the runtime folder full?).";
}

void TestFullDisk::handOverOnAFullRuntimeFolder()
{
    QFETCH(QString, holder);
    QFETCH(QString, expected);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QVERIFY(::mount("tmpfs", QFile::encodeName(runtime).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    "size=64k,mode=0700") == 0);
    const QString log = home() + QStringLiteral("/.local/share/Vexlo/Logs/debug.log");
    const auto logged = [&log](const QString &text) {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(text);
    };
    {
        QSettings offline(QStringLiteral("Kitra"), QStringLiteral("Vexlo"));
        for (const char *key : {"componentsPrimaryHostURL", "componentsBackupHostURL", "componentsReleaseServiceURL"})
            offline.setValue(QLatin1String(key), QStringLiteral("https://127.0.0.1:9"));
    }
    QLockFile hungLock(runtime + QStringLiteral("/vexlo.lock"));
    QLocalServer hung;
    if (holder == QLatin1String("hung")) {
        QVERIFY(hungLock.tryLock(0));
        QVERIFY(hung.listen(runtime + QStringLiteral("/vexlo.socket")));
    }
    const QString filler = fillDisk(runtime);

    QProcess next;
    next.setProcessChannelMode(QProcess::ForwardedChannels);
    next.start(QStringLiteral(VEXLO_APP_EXECUTABLE), QStringList{});
    QTRY_VERIFY_WITH_TIMEOUT(logged(expected.replace(QStringLiteral("%1"), runtime)), 30000);
    next.kill();
    next.waitForFinished(10000);
    QFile::remove(filler);
    hung.close();
    hungLock.unlock();
    ::umount2(QFile::encodeName(runtime).constData(), MNT_DETACH);
}

#include "tst_full_disk.moc"
