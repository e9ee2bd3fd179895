// The readiness check runs the real current yt-dlp once, verbose and
// simulated, with a download's options (cookies, a proxy that refuses on
// loopback, the runtime, the plugins folder), reads its rows, stops on
// request and copies a report with the secrets redacted.
#include "engine/youtube_readiness_model.h"
#include "components/component_files.h"
#include "engine/youtube_record.h"
#include "platform/process_launcher.h"
#include "platform/settings.h"
#include "storage/file_manager_helper.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <sys/stat.h>

using namespace vexlo;
using namespace vexlo::test;

// The pluginsLevel column of rowsFromRealYtdlp_data stores this type in a QVariant. The macro has
// to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(vexlo::ReadinessLevel)

namespace {

// Kept apart from the proxy address so that reportRedactsSecrets can look for the password by
// itself, wherever it might turn up.
const QString secretPassword = QStringLiteral("pw-Sekrit-4711");
// Nothing listens there: yt-dlp's requests end at once on loopback.
const QString refusingProxy = QStringLiteral("http://someone:") + secretPassword + QStringLiteral("@127.0.0.1:9");
const QString sessionCookie = QStringLiteral("AbCdEfGhIjKlMnOpQr-session");

// Returns a copy, and a default-made row when the kind is absent, so a missing row shows up as a
// failed comparison in the caller.
ReadinessRow rowOf(const YoutubeReadinessModel &model, ReadinessRow::Kind kind)
{
    for (const ReadinessRow &row : model.rows()) {
        if (row.kind == kind)
            return row;
    }
    return {};
}

// QFile::copy does not overwrite, so the folder must not hold the script yet. makePlugins sees to
// that by clearing the plugins folder first.
void writeProviderAt(const QString &folder)
{
    QDir().mkpath(folder);
    QVERIFY(QFile::copy(QStringLiteral(VEXLO_ENGINE_DATA_DIR "/plugins/getpot_loopback.py"),
                        folder + QStringLiteral("/getpot_loopback.py")));
}

} // namespace

// Each test makes its own model, gives it a link and options, starts check() and waits for
// checkEnded before it reads status, rows or report. The tools, the cookies file and the plugins
// folder are shared, so initTestCase has to run first, and the tests that fill the plugins folder
// empty it again at the end.
class TestYoutubeReadinessModel : public QObject
{
    Q_OBJECT

private:
    FileManagerHelper helper;
    // Written once by initTestCase and then handed to each check by options().
    QString cookiesFile;

    // The cookies path is filled in either way and useCookies alone decides. The rows that expect
    // "no cookies" therefore also show that a path left in the options is not used.
    DownloadOptions options(bool withCookies) const
    {
        DownloadOptions o;
        o.format = QStringLiteral("MP4");
        o.videoQuality = QStringLiteral("1080p");
        o.audioQuality = QStringLiteral("192k");
        o.outputPath = Sandbox::current().downloadsFolder();
        o.useProxy = true;
        o.proxyURL = refusingProxy;
        o.useCookies = withCookies;
        o.cookiesFilePath = cookiesFile;
        return o;
    }

    // The plugins folder as the row asks: a provider in place, one a level
    // too high, or a FIFO where the folder should be.
    void makePlugins(const QString &kind)
    {
        const QString path = helper.pluginsFolderPath;
        // A link to a folder is not emptied, which would delete files elsewhere: it falls through
        // to QFile::remove below, which takes away the link itself. That call also clears a FIFO
        // left by an earlier row.
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        QFile::remove(path);
        // Opening a FIFO for reading normally waits until somebody writes to it, so a check that
        // tried to read this path as a file could hang. The early return keeps mkpath from running
        // on it.
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            return;
        }
        // Other words, such as the "empty" used for cleaning up, end here with a bare folder.
        QDir().mkpath(path);
        if (kind == QLatin1String("provider"))
            writeProviderAt(path + QStringLiteral("/loopback-provider/yt_dlp_plugins/extractor"));
        else if (kind == QLatin1String("misplaced"))
            writeProviderAt(path + QStringLiteral("/yt_dlp_plugins/extractor"));
    }

    bool runCheck(YoutubeReadinessModel &model, bool thenReport = false)
    {
        // The spy is connected before the check starts. wait() counts only signals that arrive
        // while it waits, so checkEnded has to come later from the event loop, not from inside
        // check(). Two minutes leave room for a real yt-dlp on a slow machine.
        QSignalSpy ended(&model, &YoutubeReadinessModel::checkEnded);
        model.check(thenReport);
        return ended.wait(120000);
    }

private slots:
    void initTestCase()
    {
        installTools(helper, currentYtDlpProgram());
        // yt-dlp takes the tools folder's Deno by path once both are proved.
        for (const QString &tool : {helper.ytDlpPath, helper.denoPath})
            settings::setValue(QStringLiteral("componentValidation.") + QFileInfo(tool).fileName(),
                               *component_files::componentFingerprint(tool));
        settings::setValue(QStringLiteral("componentVersion.yt-dlp"), currentYtDlpVersion());
        cookiesFile = Sandbox::current().makeFolder(QStringLiteral("cookies")) + QStringLiteral("/cookies.txt");
        QFile file(cookiesFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Seven fields separated by tabs, as the Netscape format asks. The fifth is the expiry in
        // Unix seconds, and 1900000000 falls in March 2030. The first cookie's value is what the
        // report is searched for later.
        file.write("# Netscape HTTP Cookie File\n"
                   ".youtube.com\tTRUE\t/\tTRUE\t1900000000\tLOGIN_INFO\t" + sessionCookie.toUtf8() + "\n"
                   ".youtube.com\tTRUE\t/\tTRUE\t1900000000\tSAPISID\tsapisid-value-0123456789\n");
    }

    void aLinkIsNeeded()
    {
        // Removes what an earlier download may have stored, so the new model starts without a
        // link.
        settings::remove(QStringLiteral("youtubeLastLink"));
        YoutubeReadinessModel model;
        QVERIFY(model.link().isEmpty());
        QSignalSpy checking(&model, &YoutubeReadinessModel::isCheckingChanged);
        model.check();
        // Without a link check() must return with nothing begun. Both are asked at once, with no
        // turn of the event loop, and the spy shows that the state did not even change for a
        // moment.
        QVERIFY(!model.isChecking());
        QCOMPARE(checking.count(), 0);
        // The last YouTube link a download used is the one offered.
        youtube_record::noteLink(QStringLiteral("https://example.com/v.mp4"));
        // This is noted second and is the YouTube one of the two. A model made afterwards has to
        // offer it, so it cannot come from the memory of the first model.
        youtube_record::noteLink(QStringLiteral("https://youtu.be/BaW_jenozKc"));
        QCOMPARE(YoutubeReadinessModel().link(), QStringLiteral("https://youtu.be/BaW_jenozKc"));
    }

    void rowsFromRealYtdlp_data()
    {
        QTest::addColumn<QString>("plugins");
        QTest::addColumn<bool>("cookies");
        QTest::addColumn<QString>("providers"); // the PO-token row's value
        QTest::addColumn<ReadinessLevel>("pluginsLevel");
        QTest::addColumn<QString>("cookiesValue");
        // The three rows keep the PO token and plugins rows apart: a provider in the wrong place
        // and a folder that is none both load nothing and are both red.
        QTest::newRow("a provider in place, signed in")
            << "provider" << true << "loopback 1.0.0" << ReadinessLevel::green << "the cookies file, signed in";
        QTest::newRow("a provider a level too high")
            << "misplaced" << false << "none loaded" << ReadinessLevel::red << "no cookies, signed out";
        QTest::newRow("the plugins folder is a FIFO")
            << "fifo" << false << "none loaded" << ReadinessLevel::red << "no cookies, signed out";
    }

    void rowsFromRealYtdlp()
    {
        QFETCH(QString, plugins);
        QFETCH(bool, cookies);
        QFETCH(QString, providers);
        QFETCH(ReadinessLevel, pluginsLevel);
        QFETCH(QString, cookiesValue);
        // The folder has to be in its state before the check, because yt-dlp looks for plugins as
        // it starts.
        makePlugins(plugins);

        YoutubeReadinessModel model;
        model.setLink(YoutubeReadinessModel::neutralLink());
        model.setOptions(options(cookies));
        QVERIFY(runCheck(model));
        QVERIFY2(model.status().startsWith(QLatin1String("Checked with")), qPrintable(model.status()));
        QCOMPARE(model.rows().size(), 8);
        const ReadinessRow version = rowOf(model, ReadinessRow::Kind::version);
        QVERIFY2(version.value.startsWith(currentYtDlpVersion()), qPrintable(version.value));
        QCOMPARE(rowOf(model, ReadinessRow::Kind::jsRuntime).value, QStringLiteral("deno ") + denoVersion());
        QCOMPARE(rowOf(model, ReadinessRow::Kind::jsRuntime).level, ReadinessLevel::green);
        QCOMPARE(rowOf(model, ReadinessRow::Kind::poTokenProviders).value, providers);
        QCOMPARE(rowOf(model, ReadinessRow::Kind::pluginsFolder).level, pluginsLevel);
        QCOMPARE(rowOf(model, ReadinessRow::Kind::cookies).value, cookiesValue);
        // When the plugins path is no folder at all, the advice has to say which path is meant.
        if (plugins == QLatin1String("fifo"))
            QVERIFY(rowOf(model, ReadinessRow::Kind::pluginsFolder).advice.contains(helper.pluginsFolderPath));
        makePlugins(QStringLiteral("empty"));
    }

    void reportRedactsSecrets()
    {
        makePlugins(QStringLiteral("provider"));
        YoutubeReadinessModel model;
        model.setLink(YoutubeReadinessModel::neutralLink());
        model.setOptions(options(true));
        // There is no report before the first check, so the text compared below comes from this
        // run.
        QVERIFY(model.report().isEmpty());
        QSignalSpy ready(&model, &YoutubeReadinessModel::reportReady);
        QVERIFY(runCheck(model, true));
        // Asked for right after checkEnded, so the report has to be ready by then, and once only.
        QCOMPARE(ready.count(), 1);
        const QString report = ready.constFirst().constFirst().toString();
        QCOMPARE(report, model.report());
        // The wanted pieces come first for a reason: a report that was empty or cut short would
        // hold no secrets either and would pass the second loop.
        for (const QString &wanted :
             {QStringLiteral("Link: ") + YoutubeReadinessModel::neutralLink(),
              QStringLiteral("yt-dlp: ") + currentYtDlpVersion() + QStringLiteral(", channel: stable"),
              QStringLiteral("[debug] Command-line config:"), QStringLiteral("PO Token Providers: loopback-1.0.0"),
              QStringLiteral("-v --simulate --"), QStringLiteral("--plugin-dirs ") + helper.pluginsFolderPath})
            QVERIFY2(report.contains(wanted), qPrintable(wanted + QStringLiteral("\n") + report));
        for (const QString &secret : {secretPassword, cookiesFile, sessionCookie})
            QVERIFY2(!report.contains(secret), qPrintable(secret));
        makePlugins(QStringLiteral("empty"));
    }

    void stopEndsTheRun_data()
    {
        QTest::addColumn<int>("after");
        // With 0 the event loop gets no turn between check() and cancel(), so the stop meets the
        // run before yt-dlp can have printed anything. The 400 ms of the next row let it get
        // further.
        QTest::newRow("while it prepares") << 0;
        QTest::newRow("while yt-dlp runs") << 400;
    }

    void stopEndsTheRun()
    {
        QFETCH(int, after);
        YoutubeReadinessModel model;
        model.setLink(YoutubeReadinessModel::neutralLink());
        model.setOptions(options(true));
        QSignalSpy ended(&model, &YoutubeReadinessModel::checkEnded);
        model.check();
        QVERIFY(model.isChecking());
        if (after > 0)
            QTest::qWait(after);
        QElapsedTimer clock;
        clock.start();
        model.cancel();
        // cancel() only asks for the end. The run finishes from the event loop and has ten seconds
        // for it.
        QVERIFY(ended.wait(10000));
        QVERIFY(!model.isChecking());
        QCOMPARE(model.status(), QStringLiteral("The check was stopped."));
        // Output read before the stop must not be turned into rows, which would look like the
        // result of a full check.
        QVERIFY(model.rows().isEmpty());
        // No yt-dlp of the check is left.
        QTRY_VERIFY_WITH_TIMEOUT(ProcessLauncher::recordedGroups(ChildTool::YtDlp).isEmpty(), 5000);
        // The time is printed for information and not held against a limit.
        qInfo("stopped after %lld ms", clock.elapsed());
    }
};

VEXLO_TEST_MAIN(TestYoutubeReadinessModel)
#include "tst_youtube_readiness_model.moc"
