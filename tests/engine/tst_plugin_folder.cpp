// The plugins folder: what lies there in which layout, which folder yt-dlp
// is given, and that the real yt-dlp loads a provider in the right layout
// (and ignores one in a wrong layout, which the readiness rows then name).
#include "components/component_files.h"
#include "engine/plugin_folder.h"
#include "engine/ytdlp_manager.h"
#include "engine_test_support.h"
#include "platform/settings.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "engine/youtube_readiness.h"
#include "engine/ytdlp_preamble.h"
#include "platform/child_run.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QDir>
#include <QFile>
#include <QtTest/QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace vexlo;
using namespace vexlo::test;

// Lets Layout travel through a QVariant, which the test data columns need. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(vexlo::PluginEntry::Layout)

namespace {

using Layout = PluginEntry::Layout;

const QString provider = QStringLiteral(VEXLO_ENGINE_DATA_DIR "/plugins/getpot_loopback.py");
// yt-dlp's own test video; its requests meet a closed loopback port.
const QString youtubeLink = QStringLiteral("https://www.youtube.com/watch?v=BaW_jenozKc");

// Puts the provider file into the given folder, creating the folders above it as needed.
// QFile::copy does not overwrite, so an earlier copy is removed first. A failed QVERIFY here
// returns from this helper only: the test is marked as failed, but its caller goes on.
void writeProviderAt(const QString &folder)
{
    QDir().mkpath(folder);
    QFile::remove(folder + QStringLiteral("/getpot_loopback.py"));
    QVERIFY(QFile::copy(provider, folder + QStringLiteral("/getpot_loopback.py")));
}

// What a verbose simulated YouTube run of the current yt-dlp prints with
// these arguments (through a proxy that refuses: nothing leaves loopback).
QString verboseRun(const QStringList &arguments)
{
    // With the proxy refusing and no retries, the run soon gives up on the link. The exit code is
    // therefore not looked at; only a run that did not exit by itself ends the whole test program.
    // The "--" keeps the link from being read as an option.
    ChildRun run;
    run.program = currentYtDlpProgram();
    run.arguments = QStringList{QStringLiteral("--ignore-config"), QStringLiteral("-v"), QStringLiteral("--simulate"),
                                QStringLiteral("--proxy"), QStringLiteral("http://127.0.0.1:9"),
                                QStringLiteral("--retries"), QStringLiteral("0"),
                                QStringLiteral("--extractor-retries"), QStringLiteral("0")}
        + arguments + QStringList{QStringLiteral("--"), youtubeLink};
    // yt-dlp writes its verbose lines to standard error, so they reach the output only when
    // merged.
    run.mergeStandardError = true;
    QString output;
    run.onStandardOutput = [&output](const QString &piece) { output += piece; };
    const ChildEnding ending = QCoro::waitFor(runChild(std::move(run)));
    if (ending.kind != ChildEnding::Kind::Exited)
        qFatal("yt-dlp did not run");
    return output;
}

// Gives the first row of that kind, or a default-made row when there is none, so a missing row
// shows up in the callers' comparisons of its fields.
ReadinessRow rowOf(const QList<ReadinessRow> &rows, ReadinessRow::Kind kind)
{
    for (const ReadinessRow &row : rows) {
        if (row.kind == kind)
            return row;
    }
    return {};
}

} // namespace

// The tests go from the folder alone to the whole program: the layout scan, the arguments and
// readiness rows made from it, a download through the engine, and a verbose run of the real
// yt-dlp. Most build their own folder per data row. Where a folder is locked with mode 0, its mode
// is given back before the test ends, so that it can be cleared away.
class TestPluginFolder : public QObject
{
    Q_OBJECT

private slots:
    // Whatever lies where the plugins folder should be, a download runs;
    // yt-dlp gets the folder only when it can take it.
    void downloadRunsWithAnyPluginsFolder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("passed");
        QTest::newRow("a folder with a provider") << "provider" << true;
        QTest::newRow("a FIFO") << "fifo" << false;
        QTest::newRow("a symlink loop") << "loop" << false;
        QTest::newRow("unreadable") << "locked" << false;
    }

    void downloadRunsWithAnyPluginsFolder()
    {
        QFETCH(QString, kind);
        QFETCH(bool, passed);
        // Permission bits do not stop root, so the locked folder would be readable and the row
        // would prove nothing.
        if (kind == QLatin1String("locked") && ::geteuid() == 0)
            QSKIP("root reads every folder");
        MediaServer server;
        server.serveFile(QStringLiteral("/clip.mp4"), media::progressiveMp4());
        YtdlpManager engine;
        installTools(engine.fileManager, currentYtDlpProgram());
        // Both tools get their fingerprint stored under their file name, and yt-dlp its version,
        // before the download starts. This has to follow installTools, which puts the files in
        // place.
        for (const QString &tool : {engine.fileManager.ytDlpPath, engine.fileManager.denoPath})
            settings::setValue(QStringLiteral("componentValidation.") + QFileInfo(tool).fileName(),
                               *component_files::componentFingerprint(tool));
        settings::setValue(QStringLiteral("componentVersion.yt-dlp"), currentYtDlpVersion());
        // An earlier row may have left something at this path. A folder with mode 0 cannot be
        // listed, so it is opened up before it is cleared; the result is ignored because there may
        // be nothing there.
        const QString path = engine.fileManager.pluginsFolderPath;
        ::chmod(QFile::encodeName(path).constData(), 0700);
        // isDir follows links, so the link check keeps the recursive removal off a link's target.
        // The remove after it takes a FIFO, a file or the link itself.
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        QFile::remove(path);
        // Linking the path to itself makes a loop that no open can resolve. The last branch serves
        // both "provider" and "locked", which differ only in the mode set afterwards.
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("loop"))
            QVERIFY(QFile::link(path, path));
        else
            writeProviderAt(path + QStringLiteral("/loopback/yt_dlp_plugins/extractor"));
        // The mode goes to 0 only after the provider is written, as nothing could be created
        // inside afterwards.
        if (kind == QLatin1String("locked"))
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0), 0);

        DownloadRequest request;
        request.url = server.url(QStringLiteral("/clip.mp4"));
        request.format = QStringLiteral("MP4");
        request.videoQuality = QStringLiteral("Best");
        request.audioQuality = QStringLiteral("192k");
        // Each kind has its own output folder, so a clip.mp4 from another row cannot satisfy the
        // check below.
        request.outputPath = Sandbox::current().makeFolder(QStringLiteral("out-") + kind);
        // Remembers how long the log is now, so that only this download's part is searched.
        const qsizetype logStart = debugLogText().size();
        Received received;
        // The mode is given back right after the run and before the checks, because a failed check
        // returns at once and would leave the folder locked.
        const std::optional<Error> failure = runDownload(engine, request, received);
        ::chmod(QFile::encodeName(path).constData(), 0700);
        const QString log = debugLogSince(logStart);
        QVERIFY2(!failure, qPrintable(log));
        QVERIFY(QFileInfo::exists(request.outputPath + QStringLiteral("/clip.mp4")));
        // The blanks on both sides make the match a whole argument, so a longer path that merely
        // starts with this one does not count. For the other kinds the option must be absent.
        QCOMPARE(log.contains(QStringLiteral(" --plugin-dirs ") + path + QLatin1Char(' ')), passed);
        settings::remove(QStringLiteral("componentVersion.yt-dlp"));
    }

    // The names are entries that layouts() builds side by side in one folder; each row looks at
    // one of them.
    void layouts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Layout>("layout");
        QTest::newRow("a provider in its own folder") << "good" << Layout::plugin;
        QTest::newRow("a zip") << "archive.zip" << Layout::plugin;
        QTest::newRow("the package one level too high") << "yt_dlp_plugins" << Layout::packageHere;
        QTest::newRow("its files put in directly") << "flat" << Layout::noPackage;
        QTest::newRow("a loose file") << "getpot_loose.py" << Layout::looseFile;
        QTest::newRow("a FIFO") << "fifo" << Layout::unusable;
        QTest::newRow("a symlink loop") << "loop" << Layout::unusable;
        QTest::newRow("an unreadable folder") << "locked" << Layout::unusable;
    }

    void layouts()
    {
        QFETCH(QString, name);
        QFETCH(Layout, layout);
        if (name == QLatin1String("locked") && ::geteuid() == 0)
            QSKIP("root reads every folder");
        // Every row builds the full set again and needs an empty folder for it, since mkfifo, link
        // and copy fail where the name is taken.
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("layouts"));
        writeProviderAt(folder + QStringLiteral("/good/yt_dlp_plugins/extractor"));
        writeProviderAt(folder + QStringLiteral("/yt_dlp_plugins/extractor"));
        writeProviderAt(folder + QStringLiteral("/flat/extractor"));
        QVERIFY(QFile::copy(provider, folder + QStringLiteral("/getpot_loose.py")));
        writeZip(folder + QStringLiteral("/archive.zip"),
                 {{QStringLiteral("yt_dlp_plugins/extractor/getpot_zipped.py"), readFile(provider)}});
        QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("/fifo")).constData(), 0600), 0);
        QVERIFY(QFile::link(folder + QStringLiteral("/loop"), folder + QStringLiteral("/loop")));
        // The package folder inside would be the right layout, but with mode 0 nobody can look, so
        // the entry must come out as unusable and not as a guess.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/locked/yt_dlp_plugins")));
        QCOMPARE(::chmod(QFile::encodeName(folder + QStringLiteral("/locked")).constData(), 0), 0);
        // A hidden file is not an entry: the scan must count 8, the visible names made above.
        QFile(folder + QStringLiteral("/.hidden")).open(QIODevice::WriteOnly);

        const PluginFolderScan scan = scanPluginFolder(folder);
        ::chmod(QFile::encodeName(folder + QStringLiteral("/locked")).constData(), 0700);
        // Entries that cannot be used do not make the folder itself unusable.
        QVERIFY(scan.usable);
        QCOMPARE(scan.entries.size(), 8);
        const auto entry = std::find_if(scan.entries.begin(), scan.entries.end(),
                                        [&name](const PluginEntry &e) { return e.name == name; });
        QVERIFY(entry != scan.entries.end());
        QCOMPARE(entry->layout, layout);
        // Everything but the right layout counts as misplaced, the unusable entries included, and
        // the advice must then name the entry.
        QCOMPARE(entry->misplaced(), layout != Layout::plugin);
        if (entry->misplaced())
            QVERIFY2(pluginLayoutAdvice(*entry).contains(name), qPrintable(pluginLayoutAdvice(*entry)));
        if (layout == Layout::unusable)
            QVERIFY(!entry->problem.isEmpty());
    }

    // A plugins folder yt-dlp cannot take (it stops with "Invalid plugin
    // directory") is not given to it, and says why.
    void unusableFolder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("a symlink loop") << "loop";
        QTest::newRow("a file") << "file";
        QTest::newRow("unreadable") << "locked";
        QTest::newRow("a folder") << "folder";
    }

    void unusableFolder()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("locked") && ::geteuid() == 0)
            QSKIP("root reads every folder");
        const QString base = Sandbox::current().makeFolder(QStringLiteral("unusable-") + kind);
        const QString path = base + QStringLiteral("/plugins");
        // Opening for writing is enough to create the empty file. "locked" takes the last branch
        // along with "folder" and loses its permissions after that.
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("loop"))
            QVERIFY(QFile::link(path, path));
        else if (kind == QLatin1String("file"))
            QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        else
            QVERIFY(QDir().mkpath(path));
        if (kind == QLatin1String("locked"))
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0), 0);

        // Only the plain folder is usable, and it is empty: no plugin is needed for it to be given
        // to yt-dlp. Arguments and problem exclude each other, so exactly one of the two is empty.
        const bool usable = kind == QLatin1String("folder");
        QCOMPARE(pluginFolderArguments(path).isEmpty(), !usable);
        QCOMPARE(pluginFolderProblem(path).isEmpty(), usable);
        const PluginFolderScan scan = scanPluginFolder(path);
        // Something lies there in every row. A symlink loop has to count as well, although
        // QFileInfo::exists says no to a link that cannot be resolved.
        QVERIFY(scan.exists);
        QCOMPARE(scan.usable, usable);
        if (!usable) {
            // Only the scan is filled in; the other inputs keep their defaults, as the plugins row
            // alone is looked at.
            ReadinessInputs inputs;
            inputs.plugins = scan;
            const ReadinessRow row = rowOf(youtubeReadinessRows(inputs), ReadinessRow::Kind::pluginsFolder);
            QCOMPARE(row.level, ReadinessLevel::red);
            QVERIFY2(row.advice.contains(path) && row.advice.contains(scan.problem), qPrintable(row.advice));
        }
        ::chmod(QFile::encodeName(path).constData(), 0700);
    }

    // The real yt-dlp lists the provider of the right layout and passes
    // over the same file in each wrong one, which the rows then name.
    void realYtdlpLoadsProvider_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("right layout") << "vexlo-test/yt_dlp_plugins/extractor" << true;
        QTest::newRow("package one level too high") << "yt_dlp_plugins/extractor" << false;
        QTest::newRow("no package folder") << "vexlo-test/extractor" << false;
    }

    void realYtdlpLoadsProvider()
    {
        QFETCH(QString, place);
        QFETCH(bool, loaded);
        // The place contains slashes, so its hash serves as a folder name and keeps the rows
        // apart.
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("real-") + QString::number(qHash(place)));
        writeProviderAt(folder + QLatin1Char('/') + place);
        const QStringList arguments = pluginFolderArguments(folder);
        QCOMPARE(arguments, (QStringList{QStringLiteral("--plugin-dirs"), folder}));

        const YtdlpPreamble preamble = parseYtdlpPreamble(verboseRun(arguments));
        // The line on providers must have been read even where ours is absent; otherwise a missing
        // "loopback" could just mean that nothing was parsed.
        QVERIFY2(preamble.poTokenProviders.read, qPrintable(preamble.poTokenProviders.line));
        const PreambleItem *ours = preamble.poTokenProviders.find(QStringLiteral("loopback"));
        QCOMPARE(ours != nullptr, loaded);

        ReadinessInputs inputs;
        inputs.preamble = preamble;
        // Taking the version's own date as today makes yt-dlp zero days old, so the rows do not
        // depend on the day the test runs.
        inputs.today = preamble.versionDate;
        inputs.plugins = scanPluginFolder(folder);
        const QList<ReadinessRow> rows = youtubeReadinessRows(inputs);
        const ReadinessRow providers = rowOf(rows, ReadinessRow::Kind::poTokenProviders);
        const ReadinessRow plugins = rowOf(rows, ReadinessRow::Kind::pluginsFolder);
        // The pointer is null when the provider was not listed. The comparison with loaded has
        // already passed here, so it can be used in this branch.
        if (loaded) {
            QCOMPARE(ours->version, QStringLiteral("1.0.0"));
            QCOMPARE(providers.level, ReadinessLevel::green);
            QCOMPARE(providers.value, QStringLiteral("loopback 1.0.0"));
            QCOMPARE(plugins.level, ReadinessLevel::green);
        } else {
            QCOMPARE(providers.level, ReadinessLevel::red);
            QCOMPARE(plugins.level, ReadinessLevel::red);
            // The first part of the place is the entry the user sees in the plugins folder:
            // "yt_dlp_plugins/extractor" gives "yt_dlp_plugins", and "vexlo-test/extractor" gives
            // "vexlo-test". The advice has to show it in quotes.
            const QString misplaced = place.section(QLatin1Char('/'), 0, 0);
            QVERIFY2(plugins.advice.contains(QLatin1Char('"') + misplaced + QLatin1Char('"')),
                     qPrintable(plugins.advice));
        }
    }
};

// The class is defined in a .cpp file, so the moc output is included below; without it the
// meta-object that finds the test slots would be missing.
VEXLO_TEST_MAIN(TestPluginFolder)
#include "tst_plugin_folder.moc"
