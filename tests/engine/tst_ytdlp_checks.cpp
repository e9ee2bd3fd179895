// The engine's checks and process handling, with small scripts standing in
// for yt-dlp so that every path is quick and certain.
#include "engine/prepared_run.h"
#include "engine/ytdlp_manager.h"
#include "engine_test_support.h"
#include "platform/process_launcher.h"
#include "storage/file_manager_helper.h"
#include "support/hostile_files.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QtTest/QtTest>

#include <sys/stat.h>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Writes each argument and the working folder into "args.txt" in the
// working folder, then exits with $VEXLO_EXIT or 0.
const QByteArray echoArguments =
    "pwd > args.txt\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> args.txt; done\n"
    "printf '[download]  50.0%% of 1.00MiB\\n'\nexit 0";

// All three programs are written even where a test cares about yt-dlp alone, since a download is
// refused when ffmpeg or ffprobe is missing. A second call replaces the scripts, which
// startFailureCarriesItsErrno uses to repair the engine's tools.
void installFakeTools(const FileManagerHelper &helper, const QByteArray &ytDlpBody)
{
    writeExecutable(helper.ytDlpPath, fakeTool(ytDlpBody));
    writeExecutable(helper.ffmpegPath, fakeTool("exit 0"));
    writeExecutable(helper.ffprobePath, fakeTool("exit 0"));
}

// Gives an empty list for a missing file, so callers can take value(0) and get an empty text. The
// part after the last line break is dropped: "a\nb\n" gives "a" and "b", and an empty file gives
// no lines.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The link has blanks and a line break around it on purpose: preflight expects it trimmed among
// the arguments. The scripts make no requests, so nothing is ever fetched from it.
DownloadRequest requestFor(const QString &folder)
{
    DownloadRequest request;
    request.url = QStringLiteral("  http://127.0.0.1:9/clip.mp4 \n");
    request.outputPath = folder;
    return request;
}

// Root may write into folders whose write permission is off, so the cases built on such folders
// prove nothing for root and are left out.
bool runningAsRoot() { return ::geteuid() == 0; }

} // namespace

// A test usually puts scripts in place of the tools, runs one download through runDownload, which
// gathers what the handlers receive and returns the error if there was one, and then reads what
// the script wrote into its working folder. The debug log grows across tests, so its length is
// noted before a run and only the text after that point is examined.
class TestYtdlpChecks : public QObject
{
    Q_OBJECT

private slots:
    // Some rows break two things at once, and the error they expect fixes the order of the checks:
    // programs first, then the folder, then the proxy. The words between percent signs stand for
    // paths that are known only once the engine exists, and preflight fills them in.
    void preflight_data()
    {
        QTest::addColumn<QString>("missing");      // "yt-dlp", "ffmpeg", "ffprobe" or ""
        QTest::addColumn<QString>("folder");       // "new", "file", "readonly", "ok"
        QTest::addColumn<bool>("useProxy");
        QTest::addColumn<QString>("proxyURL");
        QTest::addColumn<bool>("useCookies");
        QTest::addColumn<QString>("cookies");      // "" / "spaces" / "nothing" / "folder" / "file"
        QTest::addColumn<int>("error");            // a YtdlpError, or -1 for none
        QTest::addColumn<QString>("logLine");

        const int none = -1;
        // The output path is a plain file here, which is an error as well, yet the missing yt-dlp
        // is what gets reported.
        QTest::newRow("yt-dlp first") << "yt-dlp" << "file" << false << "" << false << ""
                                      << int(YtdlpError::ytDlpNotFound)
                                      << "Download component missing at %ytdlp%.";
        // A missing ffprobe and a missing ffmpeg share one error, and the log line gives both
        // paths whichever of them is absent.
        QTest::newRow("ffprobe missing") << "ffprobe" << "ok" << false << "" << false << ""
                                         << int(YtdlpError::ffmpegNotFound)
                                         << "Media components missing. ffmpeg: %ffmpeg%, ffprobe: %ffprobe%.";
        QTest::newRow("ffmpeg missing") << "ffmpeg" << "ok" << false << "" << false << ""
                                        << int(YtdlpError::ffmpegNotFound)
                                        << "Media components missing. ffmpeg: %ffmpeg%, ffprobe: %ffprobe%.";
        // The proxy text ",," would be refused too, so this row shows that the folder is looked at
        // before the proxy.
        QTest::newRow("folder is a file") << "" << "file" << true << ",," << false << ""
                                          << int(YtdlpError::outputFolderUnavailable)
                                          << "Output folder is unavailable: %folder%";
        QTest::newRow("read-only folder") << "" << "readonly" << false << "" << false << ""
                                          << int(YtdlpError::outputFolderNotWritable)
                                          << "Output folder is not writable: %folder%";
        QTest::newRow("new folder is made") << "" << "new" << false << "" << false << "" << none << "";
        // Commas, blanks and line breaks alone leave no address in the list. That is an error with
        // the proxy on and of no interest with it off, as the next row shows.
        QTest::newRow("no proxy address") << "" << "ok" << true << " , ,\n" << false << ""
                                          << int(YtdlpError::proxyRequired) << "";
        QTest::newRow("proxy text ignored when off") << "" << "ok" << false << " , " << false << ""
                                                     << none << "";
        QTest::newRow("cookies empty") << "" << "ok" << false << "" << true << ""
                                       << int(YtdlpError::cookiesFileNotFound) << "";
        QTest::newRow("cookies spaces") << "" << "ok" << false << "" << true << "spaces"
                                        << int(YtdlpError::cookiesFileNotFound) << "";
        QTest::newRow("cookies nothing") << "" << "ok" << false << "" << true << "nothing"
                                         << int(YtdlpError::cookiesFileNotFound) << "";
        QTest::newRow("cookies trailing space") << "" << "ok" << false << "" << true << "trailing"
                                                << none << "";
        // Neither we nor yt-dlp may wait on these for good.
        for (const auto &[name, path] : makeHostileFiles(Sandbox::current().makeFolder("hostile")))
            QTest::newRow(qPrintable(QStringLiteral("cookies ") + QLatin1String(name)))
                << "" << "ok" << false << "" << true << path
                << int(YtdlpError::cookiesFileNotFound) << "";
    }

    void preflight()
    {
        QFETCH(QString, missing);
        QFETCH(QString, folder);
        QFETCH(bool, useProxy);
        QFETCH(QString, proxyURL);
        QFETCH(bool, useCookies);
        QFETCH(QString, cookies);
        QFETCH(int, error);
        QFETCH(QString, logLine);
        // Skips before the engine and its folders are made, so nothing is left to undo.
        if (folder == QLatin1String("readonly") && runningAsRoot())
            QSKIP("root may write anywhere");

        YtdlpManager engine;
        const FileManagerHelper &helper = engine.fileManager;
        installFakeTools(helper, echoArguments);
        // Deletes one program after all three were installed, so the other two are known to be
        // present and the error can only be about this one.
        const QString toRemove = missing == QLatin1String("yt-dlp") ? helper.ytDlpPath
            : missing == QLatin1String("ffmpeg")                    ? helper.ffmpegPath
            : missing == QLatin1String("ffprobe")                   ? helper.ffprobePath
                                                                    : QString();
        if (!toRemove.isEmpty())
            QFile::remove(toRemove);

        const QString work = Sandbox::current().makeFolder(QStringLiteral("preflight"));
        QString output = work + QStringLiteral("/out");
        if (folder == QLatin1String("new")) {
            // None of the three levels is made here: the download has to create them, and the
            // script then has to find itself in the innermost one.
            output = work + QStringLiteral("/new/nested/out");
        } else if (folder == QLatin1String("file")) {
            QFile file(output);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        } else {
            QVERIFY(QDir().mkpath(output));
            // Reading and entering stay allowed and only writing is taken away, so the folder
            // still passes as an existing folder and fails on the write test alone.
            if (folder == QLatin1String("readonly"))
                QFile::setPermissions(output, QFile::ReadOwner | QFile::ExeOwner);
        }
        const QString cookiesFile = work + QStringLiteral("/cookies.txt");
        // The file is there in each row, but a request names it only in the row with the trailing
        // blank. In the row "nothing" the path leads to another name that does not exist.
        QFile(cookiesFile).open(QIODevice::WriteOnly);

        DownloadRequest request = requestFor(output);
        request.useProxy = useProxy;
        request.proxyURL = proxyURL;
        request.useCookies = useCookies;
        if (cookies == QLatin1String("spaces"))
            request.cookiesFilePath = QStringLiteral("   ");
        else if (cookies == QLatin1String("nothing"))
            request.cookiesFilePath = work + QStringLiteral("/none.txt");
        else if (cookies == QLatin1String("trailing"))
            request.cookiesFilePath = cookiesFile + QStringLiteral(" ");
        else if (cookies.startsWith(u'/'))
            request.cookiesFilePath = cookies;

        // Taken just before the run, so log lines of earlier rows cannot satisfy the checks or
        // spoil them.
        const qsizetype logStart = debugLogText().size();
        Received received;
        const std::optional<Error> result = runDownload(engine, request, received);
        const QString log = debugLogSince(logStart);

        if (error < 0) {
            // The description is asked for only when an error is present, because result is empty
            // after a success.
            QVERIFY2(!result, result ? qPrintable(result->description()) : "");
            QVERIFY(QFileInfo(output).isDir());
            const QStringList args = readLines(output + QStringLiteral("/args.txt"));
            QVERIFY(!args.isEmpty());
            // The script writes its working folder as the first line, so this shows that yt-dlp
            // was started inside the output folder.
            QCOMPARE(args.first(), output);
            // The link comes last, trimmed, after the end of the options.
            QCOMPARE(args.mid(args.size() - 2),
                     (QStringList{QStringLiteral("--"), QStringLiteral("http://127.0.0.1:9/clip.mp4")}));
            // A cookies path that exists only once trimmed passes the check
            // but is not handed on.
            QVERIFY(!args.contains(QStringLiteral("--cookies")));
            // The script prints one progress line of 50.0%, which has to arrive once as a number
            // and once as text for the user.
            QCOMPARE(received.values, QList<double>{50.0});
            QCOMPARE(received.lines, QStringList{QStringLiteral("Downloading... 50%")});
            QVERIFY(log.contains(QStringLiteral("[Download] Starting download ")));
            QVERIFY(log.contains(QStringLiteral(". Output folder: ") + output));
            QVERIFY(log.contains(QLatin1String(" completed successfully.")));
            return;
        }
        QVERIFY(result);
        QVERIFY2(isError(*result, YtdlpError(error)), qPrintable(result->description()));
        // Three signs together show that nothing was started: the handlers heard nothing, the log
        // has no start line, and the script left no args.txt.
        QVERIFY(received.values.isEmpty() && received.lines.isEmpty());
        QVERIFY(!log.contains(QLatin1String("Starting download")));
        QVERIFY(!QFile::exists(output + QStringLiteral("/args.txt")));
        if (missing == QLatin1String("yt-dlp"))
            QVERIFY(QFileInfo(output).isFile()); // the folder is not touched
        if (!logLine.isEmpty()) {
            // The paths go in only now, since they depend on this row's engine and folder. The
            // line break in the comparison below pins the end of the entry, so a longer message
            // would not match.
            logLine.replace(QLatin1String("%ytdlp%"), helper.ytDlpPath)
                .replace(QLatin1String("%ffmpeg%"), helper.ffmpegPath)
                .replace(QLatin1String("%ffprobe%"), helper.ffprobePath)
                .replace(QLatin1String("%folder%"), output);
            QVERIFY2(log.contains(QStringLiteral("[Download] ") + logLine + u'\n'), qPrintable(log));
        }
    }

    // The two cases fail for different reasons and must give different codes: below a plain file
    // no folder can exist at all, while in a locked folder the permission is what is missing.
    void folderCreationFailure()
    {
        const QString work = Sandbox::current().makeFolder(QStringLiteral("folders"));
        QFile blocker(work + QStringLiteral("/blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        // The file need not hold anything. It only has to exist as something other than a folder,
        // so that "/blocker/inside" cannot be made.
        blocker.close();
        try {
            validateOutputFolder(work + QStringLiteral("/blocker/inside"));
            QFAIL("a folder inside a file was accepted");
        } catch (const Error &error) {
            QCOMPARE(error.domain(), ErrorDomain::Storage);
            QCOMPARE(error.code(), StorageError::writeUnknown);
        }
        // Returns without a skip because the first half has already been tested, and root would be
        // able to create the folder in the second.
        if (runningAsRoot())
            return;
        const QString locked = work + QStringLiteral("/locked");
        QVERIFY(QDir().mkpath(locked));
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        try {
            // Two missing levels, so the failure comes from creating "a" inside the locked folder
            // and not from testing a folder that exists.
            validateOutputFolder(locked + QStringLiteral("/a/b"));
            QFAIL("a folder in a read-only folder was made");
        } catch (const Error &error) {
            QCOMPARE(error.domain(), ErrorDomain::Storage);
            QCOMPARE(error.code(), StorageError::writeNoPermission);
        }
    }

    // The real values reach the process; the log shows them redacted, in the
    // argument line and in the output alike.
    void secretsStayOutOfTheLog()
    {
        YtdlpManager engine;
        // The script walks through its arguments, keeps the values after --config-locations and
        // --cookies, and prints what it was really given: the settings file's text and mode on
        // standard output, the cookies path on standard error. A redaction that spoiled the real
        // values would show up here.
        installFakeTools(engine.fileManager,
                         "while [ $# -gt 0 ]; do case \"$1\" in --config-locations) conf=\"$2\";;"
                         " --cookies) cookies=\"$2\";; esac; shift; done\n"
                         "printf 'proxy in use: %s\\n' \"$(cat \"$conf\")\"\n"
                         "printf 'settings mode %s\\n' \"$(stat -c %a \"$conf\")\"\n"
                         "printf 'cookies at %s\\n' \"$cookies\" >&2\n"
                         "printf 'pieces: 10.1.2.3:3128 /x\\n'\nexit 3");
        const QString work = Sandbox::current().makeFolder(QStringLiteral("secrets"));
        // The name contains a blank, so the path is hidden completely only if it is treated as one
        // value and not cut at the blank.
        const QString cookies = work + QStringLiteral("/my cookies.txt");
        QFile file(cookies);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("# Netscape HTTP Cookie File\n");
        file.close();

        DownloadRequest request = requestFor(work);
        request.useProxy = true;
        request.proxyURL = QStringLiteral("10.1.2.3:3128");
        request.useCookies = true;
        request.cookiesFilePath = cookies;
        const qsizetype logStart = debugLogText().size();
        Received received;
        const auto result = runDownload(engine, request, received);
        // The exit status of 3 makes the download fail on purpose, so that the failure line, which
        // repeats the last output, is checked for secrets as well.
        QVERIFY(result && isError(*result, YtdlpError::downloadFailed));
        const QString log = debugLogSince(logStart);
        // Three texts must be absent: the proxy's address, the path the user chose, and the path
        // of the private cookies copy in the temporary folder.
        QVERIFY(!log.contains(QLatin1String("10.1.2.3")));
        QVERIFY(!log.contains(cookies));
        QVERIFY(!log.contains(engine.fileManager.tempFolderPath + QStringLiteral("/cookies-")));
        QVERIFY2(log.contains(QLatin1String("--newline --no-playlist --cookies <redacted>")), qPrintable(log));
        // The proxy travels in a settings file and not as an argument. Other processes can usually
        // read a command line, but a file of mode 600 is open to its owner alone.
        QVERIFY(log.contains(QLatin1String(" --config-locations <redacted> ")));
        QVERIFY(!log.contains(QLatin1String(" --proxy <redacted>")));
        // (Lines that arrive in one read are logged as one entry.)
        QVERIFY(log.contains(QLatin1String("proxy in use: --proxy '<redacted>'")));
        QVERIFY(log.contains(QLatin1String("settings mode 600")));
        // The settings file holds the address in plain text, so it has to be gone when the call
        // returns, after a failure too.
        QVERIFY(QDir(engine.fileManager.tempFolderPath).entryList({QStringLiteral("proxy-*")}).isEmpty());
        QVERIFY(log.contains(QLatin1String("[DownloadOutput] cookies at <redacted>")));
        QVERIFY(log.contains(QLatin1String("failed with status 3. Last output: ")));
        // Only the address is cut out: the words around it, down to "/x", stay in the log so that
        // the output remains of use.
        QVERIFY(log.contains(QLatin1String("pieces: <redacted> /x")));
    }

    // yt-dlp writes cookies back into the file it is given: it gets a
    // private copy, which is gone when the download ends.
    // A proxy's password, or a cookie's value, printed on its own.
    void secretsPrintedAloneAreRedacted()
    {
        YtdlpManager engine;
        // The password is printed in two forms. The address carries it as p%40ss:w0rd-x, where %40
        // stands for "@", and the first line prints it decoded as p@ss:w0rd-x. Both have to be
        // recognised, without the rest of the address next to them.
        installFakeTools(engine.fileManager,
                         "printf 'auth with p@ss:w0rd-x for bob\\n'\nprintf '%s\\n' 'user bob:p%40ss:w0rd-x'\n"
                         "printf 'value Zx81SessionValue42 sent\\n' >&2\nexit 3");
        const QString work = Sandbox::current().makeFolder(QStringLiteral("alone"));
        const QString cookies = work + QStringLiteral("/cookies.txt");
        QFile file(cookies);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file also holds the very short value "en". The text "value <redacted> sent" expected
        // below contains those letters in "sent", so hiding "en" wherever it occurs would break
        // the log and this test.
        file.write("# Netscape HTTP Cookie File\n"
                   ".example.com\tTRUE\t/\tTRUE\t0\tSID\tZx81SessionValue42\n"
                   ".example.com\tTRUE\t/\tFALSE\t0\tlang\ten\n");
        file.close();
        DownloadRequest request = requestFor(work);
        request.useProxy = true;
        request.proxyURL = QStringLiteral("http://bob:p%40ss:w0rd-x@10.1.2.3:3128");
        request.useCookies = true;
        request.cookiesFilePath = cookies;
        const qsizetype logStart = debugLogText().size();
        Received received;
        QVERIFY(runDownload(engine, request, received));
        const QString log = debugLogSince(logStart);
        QVERIFY2(log.contains(QLatin1String("[DownloadOutput] auth with <redacted> for bob")), qPrintable(log));
        // Here the name and the password are hidden together as they stand in the address, while
        // "bob" alone is left readable in the line checked above.
        QVERIFY2(log.contains(QLatin1String("user <redacted>\n")), qPrintable(log));
        QVERIFY(log.contains(QLatin1String("[DownloadOutput] value <redacted> sent")));
        // Searches for a piece of each secret, not the whole. The password contains "@" and ":",
        // and a redaction that stopped at one of them would leave "w0rd-x" behind.
        QVERIFY(!log.contains(QLatin1String("w0rd")));
        QVERIFY(!log.contains(QLatin1String("Zx81")));
    }

    void cookiesFileIsLeftAlone()
    {
        YtdlpManager engine;
        // Notes the mode, the path and the content of the cookies file it is given and then
        // overwrites it, as yt-dlp would. The notes go into the working folder, which is the
        // download's output folder.
        installFakeTools(engine.fileManager,
                         "while [ $# -gt 0 ]; do [ \"$1\" = --cookies ] && c=\"$2\"; shift; done\n"
                         "stat -c %a \"$c\" > mode.txt\nprintf '%s\\n' \"$c\" > path.txt\n"
                         "cat \"$c\" > seen.txt\nprintf 'rewritten\\n' > \"$c\"\nexit ${VEXLO_EXIT:-0}");
        const QString work = Sandbox::current().makeFolder(QStringLiteral("cookies"));
        const QString cookies = work + QStringLiteral("/cookies.txt");
        // The last value is a euro sign written as its three UTF-8 bytes, so a copy that went
        // through another text encoding would differ from the original.
        const QByteArray content = "# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\t\xe2\x82\xac\n";
        QFile file(cookies);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        // Runs once with success and once with failure, since the original must stay as it was and
        // the copy must go away on both ways out.
        for (const bool fail : {false, true}) {
            // The script inherits this variable from the test's own environment and exits with its
            // value.
            qputenv("VEXLO_EXIT", fail ? "1" : "0");
            DownloadRequest request = requestFor(work);
            request.useCookies = true;
            request.cookiesFilePath = cookies;
            Received received;
            const auto result = runDownload(engine, request, received);
            QCOMPARE(bool(result), fail);
            // The same QFile object wrote the original before the loop. It is closed after each
            // reading so that the next pass can open it again.
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content);
            file.close();
            QFile seen(work + QStringLiteral("/seen.txt"));
            QVERIFY(seen.open(QIODevice::ReadOnly));
            QCOMPARE(seen.readAll(), content);
            const QString passed = readLines(work + QStringLiteral("/path.txt")).value(0);
            // The path handed to the script has to lie in the engine's temporary folder. Together
            // with the unchanged original this shows that the overwriting hit a copy.
            QVERIFY(passed.startsWith(engine.fileManager.tempFolderPath + u'/'));
            QCOMPARE(readLines(work + QStringLiteral("/mode.txt")).value(0), QStringLiteral("600"));
            QVERIFY(!QFile::exists(passed));
            // Checks the whole folder and not just the known path, so anything else left behind by
            // the run is noticed too.
            QVERIFY(QDir(engine.fileManager.tempFolderPath).isEmpty());
        }
        // Keeps the second pass's exit status out of the programs that later tests start.
        qunsetenv("VEXLO_EXIT");
    }

    // The errno of the failed start itself, not a guess made afterwards.
    void startFailureCarriesItsErrno_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<int>("errnoCode");
        // Executable, big enough, but no program the system can run.
        QTest::newRow("not a program") << QByteArray(2048, '\x01') << ENOEXEC;
        // The script itself exists, but the system cannot find the interpreter its first line
        // names and reports ENOENT. A check that the file is there and executable would not
        // foresee this. The padding brings it to the size of the other row's program.
        QTest::newRow("missing interpreter")
            << QByteArray("#!/nonexistent/interpreter\n" + QByteArray(2048, '#') + "\n") << ENOENT;
    }

    void startFailureCarriesItsErrno()
    {
        QFETCH(QByteArray, program);
        QFETCH(int, errnoCode);
        YtdlpManager engine;
        installFakeTools(engine.fileManager, "exit 0");
        // Only yt-dlp is replaced by the broken program. ffmpeg and ffprobe stay valid, so the
        // checks before the download pass and the failure comes from the start itself.
        writeExecutable(engine.fileManager.ytDlpPath, program);
        const QString work = Sandbox::current().makeFolder(QStringLiteral("start"));
        const qsizetype logStart = debugLogText().size();
        Received received;
        const auto result = runDownload(engine, requestFor(work), received);
        QVERIFY(result);
        // The error is a system error with the errno as its code, not one of the engine's own, so
        // the user can be told the true cause.
        QCOMPARE(result->domain(), ErrorDomain::Posix);
        QCOMPARE(result->code(), errnoCode);
        QVERIFY(debugLogSince(logStart).contains(
            QStringLiteral(" failed to start: ") + result->description() + u'\n'));
        // The engine is idle again and serves the next download.
        installFakeTools(engine.fileManager, echoArguments);
        // Uses the same engine object, which shows that the failed start left no download marked
        // as running.
        QVERIFY(!runDownload(engine, requestFor(work), received));
    }

    // Every line reaches the handlers before the call returns, also a last
    // line without a line break and lines on standard error.
    void everythingArrivesBeforeReturn()
    {
        YtdlpManager engine;
        // The shell divides whole numbers, so i / 3 gives each step three times: 0.5, 0.5, 0.5,
        // 1.5 and so on to 99.5. These 300 lines and the last one, 100% without a line break, make
        // the 301 values expected below. The error line goes to standard error while the script
        // still exits with 0.
        installFakeTools(engine.fileManager,
                         "i=0\nwhile [ $i -lt 300 ]; do printf '[download] %d.5%% of 1MiB\\n' $((i / 3)); "
                         "i=$((i+1)); done\nprintf 'ERROR: Private video\\n' >&2\n"
                         "printf '[download] 100%% of 1MiB'");
        const QString work = Sandbox::current().makeFolder(QStringLiteral("all"));
        Received received;
        QVERIFY(!runDownload(engine, requestFor(work), received));
        QCOMPARE(received.values.size(), 301);
        QCOMPARE(received.values.last(), 100.0);
        // The numbers must come in the order in which they were printed, so lines may not overtake
        // each other on their way to the handler.
        QVERIFY(std::is_sorted(received.values.cbegin(), received.values.cend()));
        // An error line is passed on in the user's words even though the download as a whole
        // succeeds.
        QVERIFY(received.lines.contains(QStringLiteral("This media is unavailable.")));
        QCOMPARE(received.lines.count(QStringLiteral("Downloading... 100%")), 1);
        // The numbers are all reported, repeats included, but a status text equal to the one
        // before is not sent again, so this appears once.
        QCOMPARE(received.lines.count(QStringLiteral("Downloading... 95%")), 1);
        // A copy of what had arrived when the call returned. The event loop then runs for 200 ms,
        // and a line delivered late would make the two differ.
        const Received atReturn = received;
        QTest::qWait(200);
        QCOMPARE(received.values, atReturn.values);
        QCOMPARE(received.lines, atReturn.lines);
    }

    // Stopping reaches yt-dlp and what it started (its own group), and ends
    // the call with downloadStopped; a process the test started itself under
    // the same name keeps running.
    void cancelStopsTheGroupOnly()
    {
        const QString work = Sandbox::current().makeFolder(QStringLiteral("cancel"));
        // The outsider carries the name yt-dlp, so stopping processes by name would end it as
        // well. It is started directly through QProcess and is not in the launcher's records.
        const QString outsider = work + QStringLiteral("/yt-dlp");
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), outsider));
        QFile::setPermissions(outsider, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess outside;
        outside.start(outsider, {QStringLiteral("600")});
        QVERIFY(outside.waitForStarted());

        YtdlpManager engine;
        // The script starts a child of its own and writes down its pid before it prints progress,
        // so the file is filled by the time the progress handler runs. Ending the script alone
        // would leave that child asleep for ten minutes.
        installFakeTools(engine.fileManager,
                         "sleep 600 &\necho $! > child.txt\n"
                         "printf '[download]   1.0%% of 1MiB\\n'\nwait");
        QList<pid_t> groups;
        DownloadRequest request = requestFor(work);
        bool cancelled = false;
        const auto task = [&]() -> QCoro::Task<std::optional<Error>> {
            QCoro::Task<DownloadResult> download = engine.downloadVideo(
                request,
                [&](double) {
                    // Read while the download is running, because the record is empty once it has
                    // ended. The groups are used at the end to look for processes left behind.
                    groups = ProcessLauncher::recordedGroups(ChildTool::YtDlp);
                    // Wait until the script has started its child.
                    QTimer::singleShot(300, &engine, [&] {
                        cancelled = true;
                        engine.cancelActiveDownloads();
                    });
                },
                [](const QString &) {});
            // The error comes out of the coroutine as an exception, and captureError turns it into
            // a value that the test can compare.
            co_return co_await captureError(std::move(download));
        };
        const qsizetype logStart = debugLogText().size();
        // waitFor runs the event loop until the task is done, which is what lets the output arrive
        // and the timer fire.
        const std::optional<Error> result = QCoro::waitFor(task());
        QVERIFY(cancelled);
        QVERIFY(result && isError(*result, YtdlpError::downloadStopped));
        QVERIFY(debugLogSince(logStart).contains(
            QLatin1String("[Download] Cancelling active download processes.\n")));
        QVERIFY(!groups.isEmpty());
        const pid_t child = readLines(work + QStringLiteral("/child.txt")).value(0).toInt();
        QVERIFY(child > 0);
        // Tried repeatedly because a process may take a moment to vanish after it was told to end.
        QTRY_VERIFY(!isAlive(child));
        QVERIFY(ProcessLauncher::recordedGroups(ChildTool::YtDlp).isEmpty());

        // The process with the same name must have survived. It is ended by hand afterwards, or it
        // would outlive the test.
        QVERIFY(isAlive(pid_t(outside.processId())));
        outside.kill();
        outside.waitForFinished();
        QTRY_VERIFY(leftoverProcesses(groups).isEmpty());
    }

    // A Stop in one window ends that window's download only: another
    // engine's download runs on until its own Stop.
    void cancelLeavesOtherEnginesAlone()
    {
        const QByteArray script = "sleep 600 &\necho $! > child.txt\n"
                                  "printf '[download]   1.0%% of 1MiB\\n'\nwait";
        YtdlpManager stopped;
        YtdlpManager other;
        // Installed through one engine only, although both run it: their file managers lead to the
        // same tools folder.
        installFakeTools(stopped.fileManager, script);
        const QString stoppedWork = Sandbox::current().makeFolder(QStringLiteral("stopped-window"));
        const QString otherWork = Sandbox::current().makeFolder(QStringLiteral("other-window"));
        std::optional<Error> stoppedResult;
        std::optional<Error> otherResult;
        bool stoppedEnded = false;
        bool otherEnded = false;
        bool otherStarted = false;
        // The request is taken by value because the coroutine goes on after the calling line is
        // over, when the temporary from requestFor is gone. The flags and results are references
        // to locals of the test, which have to outlive both downloads.
        const auto runOn = [](YtdlpManager &engine, DownloadRequest request, bool &started,
                              std::optional<Error> &result, bool &ended) -> QCoro::Task<void> {
            QCoro::Task<DownloadResult> download = engine.downloadVideo(
                request, [&started](double) { started = true; }, [](const QString &) {});
            result = co_await captureError(std::move(download));
            ended = true;
        };
        bool stoppedStarted = false;
        QCoro::Task<void> first = runOn(stopped, requestFor(stoppedWork), stoppedStarted,
                                        stoppedResult, stoppedEnded);
        QCoro::Task<void> second = runOn(other, requestFor(otherWork), otherStarted, otherResult,
                                         otherEnded);
        // Waits until each download has printed progress, so that the stop below meets two that
        // are truly running.
        QTRY_VERIFY(stoppedStarted && otherStarted);
        QTRY_VERIFY(QFile::exists(otherWork + QStringLiteral("/child.txt")));
        QTRY_VERIFY(!readLines(otherWork + QStringLiteral("/child.txt")).value(0).isEmpty());
        // The pid is read after the file has a first line, since toInt() on an empty text would
        // give 0.
        const pid_t otherChild = readLines(otherWork + QStringLiteral("/child.txt")).value(0).toInt();

        stopped.cancelActiveDownloads();
        QTRY_VERIFY(stoppedEnded);
        QVERIFY(stoppedResult && isError(*stoppedResult, YtdlpError::downloadStopped));
        // Gives a stop that reached too far some time to show, before the other download and its
        // child are checked.
        QTest::qWait(300);
        QVERIFY(!otherEnded);
        QVERIFY(isAlive(otherChild));

        // The second stop proves that the other engine can still be stopped after the first stop,
        // and it clears away that engine's processes too.
        other.cancelActiveDownloads();
        QTRY_VERIFY(otherEnded);
        QVERIFY(otherResult && isError(*otherResult, YtdlpError::downloadStopped));
        QTRY_VERIFY(!isAlive(otherChild));
    }

    // With nothing running the call must do no harm and still leave its line in the log.
    void cancelWhenIdleStillLogs()
    {
        YtdlpManager engine;
        const qsizetype logStart = debugLogText().size();
        engine.cancelActiveDownloads();
        QVERIFY(debugLogSince(logStart).contains(QLatin1String("Cancelling active download processes.")));
    }

    // The owner may go away while the download waits: the child group is
    // ended, the call ends, and the handlers hear nothing more.
    void engineDestroyedWhileWaiting()
    {
        // Made on the heap because it is deleted in the middle of its own download. The pointer is
        // set to null there, which the check after the wait uses to be sure it happened.
        auto *engine = new YtdlpManager;
        installFakeTools(engine->fileManager,
                         // The pid file is written before the line that
                         // leads to the engine's end.
                         "sleep 600 &\necho $! > child.txt\nprintf '[download]   5.0%% of 1MiB\\n'\nwait\n"
                         "printf '[download]  10.0%% of 1MiB\\n'");
        const QString work = Sandbox::current().makeFolder(QStringLiteral("destroyed"));
        Received received;
        const auto task = [&]() -> QCoro::Task<std::optional<Error>> {
            QCoro::Task<DownloadResult> download = engine->downloadVideo(
                requestFor(work),
                [&](double v) {
                    received.values << v;
                    // The deletion comes from the event loop and not from inside the handler, so
                    // the engine is not destroyed while its own code is calling out. The timer has
                    // no context object, unlike the one in cancelStopsTheGroupOnly.
                    QTimer::singleShot(300, [&] {
                        delete engine;
                        engine = nullptr;
                    });
                },
                [&](const QString &line) { received.lines << line; });
            co_return co_await captureError(std::move(download));
        };
        // The waiting coroutine outlives the engine and must still come to an end. The test would
        // hang here if the deletion left it suspended.
        const std::optional<Error> result = QCoro::waitFor(task());
        QVERIFY(!engine);
        QVERIFY(result && isError(*result, YtdlpError::downloadStopped));
        // After its child is gone the script would print 10%. Neither that nor anything else may
        // reach the handlers once the engine has been deleted, so 5.0 remains the only value.
        QCOMPARE(received.values, QList<double>{5.0});
        const pid_t child = readLines(work + QStringLiteral("/child.txt")).value(0).toInt();
        QVERIFY(child > 0);
        QTRY_VERIFY(!isAlive(child));
    }
};

VEXLO_TEST_MAIN(TestYtdlpChecks)
#include "tst_ytdlp_checks.moc"
