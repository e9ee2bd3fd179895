// The stored queue, the settings and the debug log under two faults: the
// writer killed at random moments, and two instances writing one data folder.
#include "fault_values.h"

#include "bulk/bulk_queue_store.h"
#include "platform/app_settings.h"
#include "storage/debug_logger.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>
#include <optional>

using namespace vexlo;
using namespace vexlo::test;

namespace {

constexpr int kills = 30;
const QString keptKey = QStringLiteral("untouched/value");
const QString keptValue = QStringLiteral("kept through every fault");

// The round of writer "a" that the store holds, or nothing when what it
// holds is not exactly one round's value.
std::optional<int> storedQueueRound(const QString &writer)
{
    const BulkQueueStore::Loaded loaded = BulkQueueStore().load();
    if (!loaded.present || !loaded.error.isEmpty())
        return std::nullopt;
    const std::optional<faults::Writer> found = faults::queueWriter(loaded.items);
    if (!found || found->name != writer)
        return std::nullopt;
    return found->round;
}

std::optional<int> storedChangedQueueRound(const QString &writer)
{
    const BulkQueueStore::Loaded loaded = BulkQueueStore().load();
    if (!loaded.present || !loaded.error.isEmpty())
        return std::nullopt;
    const std::optional<faults::Writer> found = faults::changedQueueWriter(loaded.items);
    if (!found || found->name != writer)
        return std::nullopt;
    return found->round;
}

std::optional<int> storedSettingsRound(const QString &writer)
{
    QSettings settings = appSettings();
    bool ok = false;
    const int round = settings.value(faults::roundKey(writer)).toInt(&ok);
    if (settings.status() != QSettings::NoError || !ok
        || settings.value(faults::payloadKey(writer)).toString() != faults::payloadFor(writer, round)
        || settings.value(keptKey).toString() != keptValue)
        return std::nullopt;
    return round;
}

QString logPath() { return DebugLogger::shared().logFilePath(); }

QStringList malformedLines(const QByteArray &log)
{
    QStringList malformed;
    for (const QByteArray &line : log.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (!line.isEmpty() && !faults::logLinePattern().match(text).hasMatch())
            malformed << text;
    }
    return malformed;
}

// How often each whole line's message appears in the log.
QHash<QString, int> logMessages(const QByteArray &log)
{
    QHash<QString, int> messages;
    const QByteArray marker = "] [" + faults::logCategory().toUtf8() + "] ";
    for (const QByteArray &line : log.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (faults::logLinePattern().match(text).hasMatch())
            ++messages[QString::fromUtf8(line.mid(line.indexOf(marker) + marker.size()))];
    }
    return messages;
}

bool logHoldsRound(const QHash<QString, int> &messages, const QString &writer, int round)
{
    for (int line = 0; line < faults::logLinesPerRound; ++line) {
        if (messages.value(faults::logMessage(writer, round, line)) != 1)
            return false;
    }
    return true;
}

QList<int> printedRounds(QProcess &child)
{
    QList<int> rounds;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            rounds << line.toInt();
    }
    return rounds;
}

void resetStores()
{
    BulkQueueStore::flushAll();
    QDir(Sandbox::current().productFolder()).removeRecursively();
    QDir().mkpath(Sandbox::current().productFolder() + QStringLiteral("/Logs"));
    QSettings settings = appSettings();
    settings.clear();
    settings.setValue(QStringLiteral("bulkDownloadOutputPath"), QStringLiteral("/srv/downloads"));
    settings.setValue(keptKey, keptValue);
    settings.setValue(faults::roundKey(QStringLiteral("a")), 0);
    settings.setValue(faults::payloadKey(QStringLiteral("a")), faults::payloadFor(QStringLiteral("a"), 0));
    settings.sync();
    BulkQueueStore().save(faults::queueFor(QStringLiteral("a"), 0));
    BulkQueueStore::flushAll();
}

QString settingsPath() { return appSettings().fileName(); }

// Files beside the stored state that are not part of it: what a killed or
// overlapping write left behind. A lock file left by a kill is handled when
// the settings are next used.
QStringList strayFiles()
{
    const QStringList kept = {BulkQueueStore::defaultFilePath(), logPath(),
                              DebugLogger::shared().backupFilePath(), settingsPath(),
                              settingsPath() + QStringLiteral(".lock")};
    QStringList stray;
    for (const QString &folder : {Sandbox::current().productFolder(), QFileInfo(settingsPath()).path()}) {
        QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (!kept.contains(path))
                stray << path;
        }
    }
    return stray;
}

// Makes the stray files look as old as those of an earlier run.
void ageStrayFiles()
{
    for (const QString &path : strayFiles()) {
        QFile file(path);
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime);
    }
}

} // namespace

class TestFaultWrites : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void killedWriterLeavesWholeState_data();
    void killedWriterLeavesWholeState();
    void killedLogWriterLogGoesOn();
    void twoInstancesOnOneDataFolder();

private:
    QRandomGenerator random;
};

void TestFaultWrites::initTestCase()
{
    // The moments are random; the printed seed repeats a failing run.
    bool given = false;
    quint32 seed = qEnvironmentVariableIntValue("VEXLO_FAULT_SEED", &given);
    if (!given)
        seed = QRandomGenerator::system()->generate();
    qInfo("fault seed: %u (set VEXLO_FAULT_SEED to repeat)", seed);
    random.seed(seed);
}

void TestFaultWrites::killedWriterLeavesWholeState_data()
{
    QTest::addColumn<QString>("store");
    QTest::newRow("queue") << "queue";
    QTest::newRow("queue changes") << "changes";
    QTest::newRow("settings") << "settings";
}

void TestFaultWrites::killedWriterLeavesWholeState()
{
    QFETCH(QString, store);
    const auto storedRound = store == QLatin1String("queue")     ? storedQueueRound
                             : store == QLatin1String("changes") ? storedChangedQueueRound
                                                                 : storedSettingsRound;
    resetStores();
    if (store == QLatin1String("changes")) {
        BulkQueueStore().save(faults::changedQueueFor(QStringLiteral("a"), 0));
        BulkQueueStore::flushAll();
    }
    int onDisk = 0;
    for (int kill = 0; kill < kills; ++kill) {
        QProcess child;
        child.start(VEXLO_FAULT_WRITER, {store, QStringLiteral("a"), QString::number(onDisk + 1)});
        QVERIFY(child.waitForReadyRead(20000));
        QThread::usleep(random.bounded(25000));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        // The last round reported written, or the one being written.
        const QList<int> printed = printedRounds(child);
        QVERIFY(!printed.isEmpty());
        const std::optional<int> found = storedRound(QStringLiteral("a"));
        QVERIFY2(found, qPrintable(QStringLiteral("damaged after kill %1").arg(kill)));
        QVERIFY2(*found == printed.last() || *found == printed.last() + 1,
                 qPrintable(QStringLiteral("kill %1: round %2 stored, %3 reported written")
                                .arg(kill).arg(*found).arg(printed.last())));
        onDisk = *found;
    }

    // The next start reads the last whole value, writes on and clears away
    // the copies that killed writes left.
    ageStrayFiles();
    QProcess restart;
    restart.start(VEXLO_FAULT_WRITER, {store, QStringLiteral("a"), QString::number(onDisk + 1), QStringLiteral("1")});
    QVERIFY(restart.waitForFinished(20000));
    QCOMPARE(restart.exitCode(), 0);
    QCOMPARE(storedRound(QStringLiteral("a")), std::optional<int>(onDisk + 1));
    QCOMPARE(strayFiles(), QStringList{});
}

void TestFaultWrites::killedLogWriterLogGoesOn()
{
    resetStores();
    QByteArray before;
    int next = 1;
    for (int kill = 0; kill < kills; ++kill) {
        QProcess child;
        child.start(VEXLO_FAULT_WRITER, {QStringLiteral("log"), QStringLiteral("a"), QString::number(next)});
        QVERIFY(child.waitForReadyRead(20000));
        QThread::usleep(random.bounded(25000));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(20000));

        // Later lines are appended to what was there (or, once the log has
        // grown too large, what was there is the backup); every round
        // reported written is there whole.
        const QByteArray log = readFile(logPath());
        const QByteArray backup = readFile(DebugLogger::shared().backupFilePath());
        QVERIFY2(log.startsWith(before) || backup.startsWith(before),
                 qPrintable(QStringLiteral("kill %1").arg(kill)));
        const QList<int> printed = printedRounds(child);
        QVERIFY(!printed.isEmpty());
        // Two files: the backup's last line may be one a kill cut short.
        const QHash<QString, int> messages = logMessages(backup + '\n' + log);
        for (int round : printed)
            QVERIFY2(logHoldsRound(messages, QStringLiteral("a"), round), qPrintable(QString::number(round)));
        before = log;
        next = printed.last() + 2;
    }

    // A normal run afterwards: its lines follow, and each kill cost at most
    // the one line it cut short.
    QProcess last;
    last.start(VEXLO_FAULT_WRITER, {QStringLiteral("log"), QStringLiteral("z"), QStringLiteral("1"), QStringLiteral("1")});
    QVERIFY(last.waitForFinished(20000));
    QCOMPARE(last.exitCode(), 0);
    // When this run took the log past its size limit, what was there is
    // the backup now, as in the rounds above.
    const QByteArray log = readFile(logPath());
    const QByteArray backup = readFile(DebugLogger::shared().backupFilePath());
    QVERIFY(log.startsWith(before) || backup.startsWith(before));
    QVERIFY(log.endsWith("] [Fault] " + faults::logMessage(QStringLiteral("z"), 1, faults::logLinesPerRound - 1).toUtf8() + "\n"));
    QVERIFY(logHoldsRound(logMessages(log), QStringLiteral("z"), 1));
    const QStringList malformed = malformedLines(backup + '\n' + log);
    QVERIFY2(malformed.size() <= kills, qPrintable(malformed.join(QLatin1Char('\n'))));
}

void TestFaultWrites::twoInstancesOnOneDataFolder()
{
    // Both write the queue, the settings and the log at once, as two copies
    // of the application would if the single-instance guard were bypassed.
    resetStores();
    constexpr int rounds = 120;
    QProcess instances[2];
    const QString names[2] = {QStringLiteral("a"), QStringLiteral("b")};
    for (int i = 0; i < 2; ++i)
        instances[i].start(VEXLO_FAULT_WRITER, {QStringLiteral("all"), names[i], QStringLiteral("1"), QString::number(rounds)});
    for (QProcess &instance : instances) {
        QVERIFY(instance.waitForFinished(120000));
        QCOMPARE(instance.exitStatus(), QProcess::NormalExit);
        QCOMPARE(instance.exitCode(), 0);
        QCOMPARE(printedRounds(instance).size(), rounds);
    }

    // The queue is the last whole queue of one of them.
    const BulkQueueStore::Loaded loaded = BulkQueueStore().load();
    QVERIFY(loaded.error.isEmpty());
    const std::optional<faults::Writer> writer = faults::queueWriter(loaded.items);
    QVERIFY(writer);
    QCOMPARE(writer->round, rounds);
    // Each one's settings landed whole and neither lost the other's.
    for (const QString &name : names)
        QCOMPARE(storedSettingsRound(name), std::optional<int>(rounds));
    QCOMPARE(appSettings().value(QStringLiteral("bulkDownloadOutputPath")).toString(), QStringLiteral("/srv/downloads"));
    // Every line of both is in the log once and whole.
    const QByteArray log = readFile(logPath());
    QCOMPARE(malformedLines(log), QStringList{});
    const QHash<QString, int> messages = logMessages(log);
    for (const QString &name : names) {
        for (int round = 1; round <= rounds; ++round)
            QVERIFY2(logHoldsRound(messages, name, round), qPrintable(name + QString::number(round)));
    }
    QCOMPARE(strayFiles(), QStringList{});
}

VEXLO_TEST_MAIN(TestFaultWrites)
#include "tst_fault_writes.moc"
