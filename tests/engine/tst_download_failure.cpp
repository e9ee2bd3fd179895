// What yt-dlp printed decides the user's sentence and next step: one row per
// case, from yt-dlp's own message texts and from the real yt-dlp failing
// against loopback servers.
#include "engine/download_failure.h"
#include "engine/ytdlp_error.h"
#include "engine/ytdlp_manager.h"
#include "engine_test_support.h"
#include "support/https_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QCoreApplication>
#include <QSet>
#include <QtTest/QtTest>

using namespace vexlo;
using namespace vexlo::test;

// Both enums are columns of the tables below and pass through QVariant, so they need a metatype,
// declared outside any namespace.
Q_DECLARE_METATYPE(vexlo::DownloadFailureKind)
Q_DECLARE_METATYPE(vexlo::DownloadNextStep)

namespace {

using K = DownloadFailureKind;

// The start of an error line, without a newline: rows append the reason to it, so that both are on
// one line as yt-dlp prints them.
const QString youtube = QStringLiteral("ERROR: [youtube] dQw4w9WgXcQ: ");
// Ends with a newline, so that the next warning or error added after it starts a line of its own.
const QString nChallenge = QStringLiteral(
    "WARNING: [youtube] dQw4w9WgXcQ: n challenge solving failed: Some formats may be missing. Ensure you have a "
    "supported JavaScript runtime and challenge solver script distribution installed. Review any warnings presented "
    "before this message. For more details, refer to  https://github.com/yt-dlp/yt-dlp/wiki/EJS\n");
// A generic error line. On its own this wording counts as a broken extractor; the rows below use
// it to show that a warning naming the cause goes before it.
const QString noFormats = QStringLiteral(
    "ERROR: [youtube] dQw4w9WgXcQ: Requested format is not available. Use --list-formats for a list of available formats");
// yt-dlp appends this hint to several different errors. It mentions cookies many times, yet the
// rows that use it expect a bot check, a sign-in or a private video, so the word "cookies" alone
// must not decide the kind.
const QString cookiesHint = QStringLiteral(
    "Use --cookies-from-browser or --cookies for the authentication. See  "
    "https://github.com/yt-dlp/yt-dlp/wiki/FAQ#how-do-i-pass-cookies-to-yt-dlp  for how to "
    "manually pass cookies. Also see  https://github.com/yt-dlp/yt-dlp/wiki/Extractors#exporting-youtube-cookies"
    "  for tips on effectively exporting YouTube cookies");

} // namespace

// Tests the table of failures from two sides: classify() feeds fixed texts to
// classifyDownloadFailure, and realYtDlp() lets two yt-dlp programs fail against a local server
// and follows the result through the engine. The slot between them walks the table itself and
// relies on the kinds that classify() has collected, so the order of the slots matters.
class TestDownloadFailure : public QObject
{
    Q_OBJECT

private:
    // Made in initTestCase() and kept for all rows, so the installed tools carry over from one row
    // to the next.
    std::unique_ptr<YtdlpManager> engine;
    // Serves the four paths that realYtDlp() asks for.
    std::unique_ptr<HttpsServer> site;
    // The kinds classify() got back, read afterwards by everyRowIsTestedAndDistinct() to find
    // table rows without a test.
    QSet<DownloadFailureKind> classified;

    // Runs a download that is meant to fail and hands back its error. QVERIFY cannot be used here,
    // as it returns without a value, so an unexpected success ends the whole test program through
    // qFatal.
    Error failedDownload(const QString &url)
    {
        DownloadRequest request;
        request.url = url;
        request.format = QStringLiteral("MP4");
        request.outputPath = Sandbox::current().makeFolder(QStringLiteral("out"));
        Received received;
        const std::optional<Error> error = runDownload(*engine, request, received);
        if (!error)
            qFatal("the download of %s did not fail", qPrintable(url));
        return *error;
    }

private slots:
    void classify_data()
    {
        // The output column is the whole text yt-dlp printed, which may have several lines; kind
        // and nextStep are what the table must make of it.
        QTest::addColumn<QString>("output");
        QTest::addColumn<DownloadFailureKind>("kind");
        QTest::addColumn<DownloadNextStep>("nextStep");
        using N = DownloadNextStep;

        // YouTube's reasons as yt-dlp passes them on (with YouTube's
        // typographic apostrophe), and yt-dlp's own texts.
        QTest::newRow("bot check") << youtube + QStringLiteral("Sign in to confirm you\u2019re not a bot. ") + cookiesHint
                                   << K::botCheck << N::useBrowserCookies;
        QTest::newRow("bot check, plain apostrophe") << youtube + QStringLiteral("Sign in to confirm you're not a bot. ") + cookiesHint
                                                     << K::botCheck << N::useBrowserCookies;
        // Opens with "Video unavailable." just like the removed videos below, so those two words
        // cannot be what decides.
        QTest::newRow("captcha") << youtube + QStringLiteral("Video unavailable. YouTube is requiring a captcha challenge before playback")
                                 << K::botCheck << N::useBrowserCookies;
        // Shares "Sign in to confirm" with the bot check but is another kind, so a pattern has to
        // reach further than these words.
        QTest::newRow("age") << youtube + QStringLiteral("Sign in to confirm your age. This video may be inappropriate for some users. ") + cookiesHint
                             << K::signInRequired << N::useBrowserCookies;
        // Comes from another site's extractor: the reason decides, not the name in the brackets.
        QTest::newRow("registered users") << QStringLiteral("ERROR: [vimeo] 123: This video is only available for registered users. Use --cookies, --cookies-from-browser, --username and --password")
                                          << K::signInRequired << N::useBrowserCookies;
        // Mentions signing in as well, but a private video has its own kind and must not end up as
        // signInRequired.
        QTest::newRow("private") << youtube + QStringLiteral("Private video. Sign in if you've been granted access to this video. ") + cookiesHint
                                 << K::privateVideo << N::useBrowserCookies;
        QTest::newRow("members-only") << youtube + QStringLiteral("Join this channel to get access to members-only content like this video, and other exclusive perks.")
                                      << K::membersOnly << N::useBrowserCookies;
        QTest::newRow("removed by uploader") << youtube + QStringLiteral("Video unavailable. This video has been removed by the uploader")
                                             << K::removed << N::chooseAnotherItem;
        QTest::newRow("account terminated") << youtube + QStringLiteral("Video unavailable. This video is no longer available because the YouTube account associated with this video has been terminated.")
                                            << K::removed << N::chooseAnotherItem;
        // The way out differs from the sign-in kinds: a proxy is suggested, not cookies.
        QTest::newRow("region") << youtube + QStringLiteral("The uploader has not made this video available in your country")
                                << K::regionBlocked << N::useProxy;
        QTest::newRow("geo restriction") << QStringLiteral("ERROR: [generic] x: This video is not available from your location due to geo restriction")
                                         << K::regionBlocked << N::useProxy;
        // The status is in the middle of a longer line, after text about the page that could not
        // be loaded.
        QTest::newRow("rate limit 429") << QStringLiteral("ERROR: [youtube] x: Unable to download API page: HTTP Error 429: Too Many Requests")
                                        << K::rateLimited << N::waitForRateLimit;
        // "Video unavailable" and "isn't available" sound like a removed video. The rate limit at
        // the end of the line is the real reason, and the advice is to wait rather than to choose
        // something else.
        QTest::newRow("session rate-limited") << youtube + QStringLiteral("Video unavailable. This content isn\u2019t available, try again later. The current session has been rate-limited by YouTube for up to an hour.")
                                              << K::rateLimited << N::waitForRateLimit;
        QTest::newRow("live not started") << youtube + QStringLiteral("This live event will begin in 3 hours.")
                                          << K::liveNotStarted << N::waitForStart;
        QTest::newRow("premiere") << youtube + QStringLiteral("Premieres in 2 hours")
                                  << K::liveNotStarted << N::waitForStart;
        QTest::newRow("DRM") << youtube + QStringLiteral("This video is DRM protected")
                             << K::drmProtected << N::chooseAnotherItem;
        // The second wording concerns a whole site and has no video id, but leads to the same kind
        // and step.
        QTest::newRow("DRM site") << QStringLiteral("ERROR: [DRM] The requested site is known to use DRM protection. It will NOT be supported.")
                                  << K::drmProtected << N::chooseAnotherItem;
        QTest::newRow("unsupported") << QStringLiteral("ERROR: Unsupported URL: https://example.org/")
                                     << K::unsupportedUrl << N::checkLinkAndConnection;
        // A text that is no link at all gets the same kind as a link that yt-dlp cannot handle.
        QTest::newRow("not a URL") << QStringLiteral("ERROR: 'abc' is not a valid URL. Set --default-search \"ytsearch\" (or run  yt-dlp \"ytsearch:abc\" ) to search YouTube")
                                   << K::unsupportedUrl << N::checkLinkAndConnection;
        QTest::newRow("no space") << QStringLiteral("ERROR: unable to write data: [Errno 28] No space left on device")
                                  << K::noSpaceLeft << N::freeSpace;
        // A full quota is treated like a full disk. The message comes from the work after the
        // download, so the step that failed makes no difference.
        QTest::newRow("quota") << QStringLiteral("ERROR: Postprocessing: Disk quota exceeded")
                               << K::noSpaceLeft << N::freeSpace;
        // Also an error while writing, but freeing space would not help, so it has a kind and a
        // step of its own.
        QTest::newRow("name too long") << QStringLiteral("ERROR: unable to open for writing: [Errno 36] File name too long: 'aaaa.mp4.part'")
                                       << K::fileNameTooLong << N::shortenFileName;
        QTest::newRow("403 on the media") << QStringLiteral("ERROR: unable to download video data: HTTP Error 403: Forbidden")
                                          << K::mediaForbidden << N::useBrowserCookies;
        // A 403 counts the same for the page as for the media file in the row above.
        QTest::newRow("403 on the page") << QStringLiteral("ERROR: [vimeo] 123: Unable to download webpage: HTTP Error 403: Forbidden (caused by <HTTPError 403: Forbidden>)")
                                         << K::mediaForbidden << N::useBrowserCookies;
        QTest::newRow("format not available") << QStringLiteral("ERROR: [youtube] x: Requested format is not available. Use --list-formats for a list of available formats")
                                              << K::brokenExtractor << N::updateComponent;
        QTest::newRow("unable to extract") << QStringLiteral("ERROR: [youtube] x: Unable to extract uploader id; please report this issue on  https://github.com/yt-dlp/yt-dlp/issues?q= , filling out the appropriate issue template.")
                                           << K::brokenExtractor << N::updateComponent;
        // Both lines point to the same kind here. The rows further down add a warning that names a
        // more exact cause and expect that one instead.
        QTest::newRow("n challenge, then no formats")
            << QStringLiteral("WARNING: [youtube] x: n challenge solving failed: Some formats may be missing. Ensure you have a supported JavaScript runtime\n"
                              "ERROR: [youtube] x: Requested format is not available. Use --list-formats for a list of available formats")
            << K::brokenExtractor << N::updateComponent;
        // "no formats" matches no row by itself, so the warning before it has to decide.
        QTest::newRow("signature warning") << QStringLiteral("WARNING: [youtube] x: Signature extraction failed: Some formats may be missing\nERROR: [youtube] x: no formats")
                                           << K::brokenExtractor << N::updateComponent;
        // Again the error line says nothing the table knows, and the kind comes from the warning.
        QTest::newRow("only images") << QStringLiteral("WARNING: Only images are available for download. use --list-formats to see them\nERROR: [youtube] x: something else")
                                     << K::brokenExtractor << N::updateComponent;
        // yt-dlp's warnings that name why YouTube gave no formats; each decides
        // over the generic error line after it.
        QTest::newRow("no JavaScript runtime")
            << QStringLiteral("WARNING: [youtube] No supported JavaScript runtime could be found. Only deno is enabled by default; to use another runtime add  --js-runtimes RUNTIME[:PATH]  to your command/config. YouTube extraction without a JS runtime has been deprecated, and some formats may be missing. See  https://github.com/yt-dlp/yt-dlp/wiki/EJS  for details on installing one\n") + nChallenge
                   + QStringLiteral("WARNING: Only images are available for download. use --list-formats to see them\n") + noFormats
            << K::jsRuntimeMissing << N::checkComponents;
        // Three texts follow each other. The challenge warning and the missing format both mean a
        // broken extractor when alone, but the skipped scripts are the cause and win.
        QTest::newRow("solver scripts skipped")
            << QStringLiteral("WARNING: [youtube] [jsc] Remote components challenge solver script (deno) and NPM package (deno) were skipped. These may be required to solve JS challenges. You can enable these downloads with  --remote-components ejs:github  (recommended) or  --remote-components ejs:npm , respectively. For more information and alternatives, refer to  https://github.com/yt-dlp/yt-dlp/wiki/EJS\n") + nChallenge + noFormats
            << K::solverScriptsMissing << N::updateComponent;
        // The error line alone would be mediaForbidden, with browser cookies as advice. The
        // warning about the script version explains the 403, so the advice is to update the
        // component.
        QTest::newRow("solver scripts of another version")
            << QStringLiteral("WARNING: [youtube] [jsc:deno] Challenge solver lib script version 0.7.0 is not supported (source: python package, variant: ScriptVariant.MINIFIED, supported version: 0.8.0)\n") + nChallenge
                   + QStringLiteral("ERROR: unable to download video data: HTTP Error 403: Forbidden")
            << K::solverScriptsMissing << N::updateComponent;
        // The next step is the readiness view, not an update as for the generic format error at
        // the end of this text.
        QTest::newRow("SABR only")
            << QStringLiteral("WARNING: [youtube] dQw4w9WgXcQ: Some web client https formats have been skipped as they are missing a url. YouTube is forcing SABR streaming for this client. See  https://github.com/yt-dlp/yt-dlp/issues/12482  for more details\n") + noFormats
            << K::sabrOnly << N::openReadiness;
        // A second wording of the same cause, which also goes before a 403.
        QTest::newRow("SABR experiment, then 403")
            << QStringLiteral("WARNING: [youtube] dQw4w9WgXcQ: Some tv client https formats have been skipped as they are missing a url. YouTube may have enabled the SABR-only streaming experiment for the current session. See  https://github.com/yt-dlp/yt-dlp/issues/12482  for more details\n"
                              "ERROR: unable to download video data: HTTP Error 403: Forbidden")
            << K::sabrOnly << N::openReadiness;
        // The limit of that rule: a cause warning goes before a 403 or a missing format, but not
        // before an error that names its own reason. The missing runtime would give
        // jsRuntimeMissing; the bot check is what stopped the download.
        QTest::newRow("a cause warning yields to a particular error")
            << QStringLiteral("WARNING: [youtube] No supported JavaScript runtime could be found.\n") + youtube
                   + QStringLiteral("Sign in to confirm you\u2019re not a bot. ") + cookiesHint
            << K::botCheck << N::useBrowserCookies;
        QTest::newRow("firefox store missing") << QStringLiteral("Extracting cookies from firefox\nERROR: could not find firefox cookies database in '/home/u/.mozilla/firefox'")
                                               << K::cookiesUnreadable << N::chooseOtherCookies;
        QTest::newRow("damaged store") << QStringLiteral("Extracting cookies from firefox\nERROR: file is not a database")
                                       << K::cookiesUnreadable << N::chooseOtherCookies;
        // There is no line starting with "ERROR:" here. The last line of the Python traceback has
        // to be recognised by its own text.
        QTest::newRow("damaged store, older yt-dlp's traceback")
            << QStringLiteral("[Cookies] Extracting cookies from firefox\nTraceback (most recent call last):\n"
                              "  File \"/usr/lib/python3/dist-packages/yt_dlp/cookies.py\", line 173, in _extract_firefox_cookies\n"
                              "    cursor.execute('SELECT host, name, value, path, expiry, isSecure FROM moz_cookies')\n"
                              "sqlite3.DatabaseError: database disk image is malformed")
            << K::cookiesUnreadable << N::chooseOtherCookies;
        // A store that is locked by another program gets the same kind as a damaged one; in both
        // cases other cookies are the way on.
        QTest::newRow("locked store") << QStringLiteral("Extracting cookies from chrome\nERROR: database is locked")
                                      << K::cookiesUnreadable << N::chooseOtherCookies;
        QTest::newRow("keyring") << QStringLiteral("ERROR: failed to read from keyring\nERROR: failed to load cookies")
                                 << K::cookiesUnreadable << N::chooseOtherCookies;

        // What decides when several texts are present, and what never does.
        QTest::newRow("an error line decides before a warning")
            << QStringLiteral("WARNING: [youtube] x: n challenge solving failed: Some formats may be missing\n") + youtube
                   + QStringLiteral("Private video. Sign in if you've been granted access to this video")
            << K::privateVideo << N::useBrowserCookies;
        // The file name contains "HTTP Error 403", but its line is neither an error nor a warning,
        // so it must not be read as mediaForbidden. The time-out that did end the download has no
        // row.
        QTest::newRow("a title is no error line")
            << QStringLiteral("[download] Destination: HTTP Error 403 explained.mp4\nERROR: unable to download video data: <urlopen error timed out>")
            << K::unknown << N::checkLinkAndConnection;
        // "Unable to extract" in an error line means a broken extractor, as in a row above. In
        // this warning about metadata it must not count, and the 404 itself has no row.
        QTest::newRow("an unrelated warning decides nothing")
            << QStringLiteral("WARNING: Unable to extract metadata: x\nERROR: [generic] x: Unable to download webpage: HTTP Error 404: Not Found")
            << K::unknown << N::checkLinkAndConnection;
        QTest::newRow("nothing printed") << QString() << K::unknown << N::checkLinkAndConnection;
    }

    void classify()
    {
        QFETCH(QString, output);
        QFETCH(DownloadFailureKind, kind);
        QFETCH(DownloadNextStep, nextStep);
        const DownloadFailure failure = classifyDownloadFailure(output);
        // Stored before the comparisons, because a failed QCOMPARE leaves the slot. It is the kind
        // that came back, not the expected one, so the later check sees what the classifier really
        // produced.
        classified << failure.kind;
        // Compares the names rather than the enum values, so that a failure prints readable words.
        QCOMPARE(downloadFailureKindName(failure.kind), downloadFailureKindName(kind));
        QCOMPARE(int(failure.nextStep), int(nextStep));
        if (kind == K::unknown) {
            // Without a row the user gets the engine's general sentence, and there is no line to
            // point to.
            QCOMPARE(failure.userText(), description(YtdlpError::downloadFailed));
            QVERIFY(failure.matchedLine.isEmpty());
        } else {
            QVERIFY(!failure.matchedLine.isEmpty());
            // The matched line must be a literal piece of the output, not a reworded or joined
            // text.
            QVERIFY(output.contains(failure.matchedLine));
        }
    }

    // Every row has a case above, its own words, and an error that says
    // which row it came from.
    void everyRowIsTestedAndDistinct()
    {
        // Collects the user texts seen so far, to find two rows that would read the same to the
        // user.
        QSet<QString> texts;
        for (const DownloadFailureRow &row : downloadFailureRows()) {
            QVERIFY(!row.sentence.isEmpty() && !row.advice.isEmpty());
            // classify() ran before (slots run in order) unless one slot was picked.
            if (!classified.isEmpty())
                QVERIFY2(classified.contains(row.kind), qPrintable(downloadFailureKindName(row.kind)));
            // Built by hand from the row, without the classifier. nextStep and showsReadiness are
            // left unset on purpose: when they come back right further down, they were taken from
            // the table and not from this object.
            DownloadFailure failure;
            failure.kind = row.kind;
            failure.sentence = row.sentence;
            failure.advice = row.advice;
            const QString text = failure.userText();
            QVERIFY2(!texts.contains(text), qPrintable(text));
            texts << text;
            const Error error = failure.toError();
            QVERIFY(isError(error, YtdlpError::downloadFailed));
            // An error with a row's own text still equals the plain downloadFailed error, so code
            // that compares with makeError also recognises these failures.
            QVERIFY(error == makeError(YtdlpError::downloadFailed));
            // The way back: from the error alone the kind, the next step and the readiness offer
            // must be found again.
            const std::optional<DownloadFailure> back = downloadFailureOf(error);
            QVERIFY(back);
            QCOMPARE(downloadFailureKindName(back->kind), downloadFailureKindName(row.kind));
            QCOMPARE(int(back->nextStep), int(row.nextStep));
            // The windows' offer of the readiness view rides along too.
            QCOMPARE(back->showsReadiness, row.showsReadiness);
            QCOMPARE(suggestsReadiness(error), row.showsReadiness);
        }
        // The engine's own text stands for "no row".
        const std::optional<DownloadFailure> plain = downloadFailureOf(makeError(YtdlpError::downloadFailed));
        QVERIFY(plain && plain->kind == K::unknown);
        // An error of another sort gives no failure at all, which differs from the plain
        // downloadFailed above, where a failure of kind unknown comes back.
        QVERIFY(!downloadFailureOf(makeError(YtdlpError::proxyRequired)));
        QVERIFY(!isError(makeError(YtdlpError::proxyRequired), YtdlpError::downloadFailed));
    }

    // The real yt-dlp, failing against loopback: what it prints reaches the
    // table and the table's text reaches the caller.
    void realYtDlp_data()
    {
        QTest::addColumn<QString>("ytDlp");
        QTest::addColumn<QString>("path");
        QTest::addColumn<DownloadFailureKind>("kind");
        // Two programs times four paths make eight rows. The program is the outer loop, so rows
        // that use the same one follow each other.
        for (const auto &[name, program] : {std::pair{"Debian 12", ytDlpProgram()},
                                            std::pair{"current", currentYtDlpProgram()}}) {
            QTest::addRow("%s: unsupported page", name) << program << QStringLiteral("/page.html") << K::unsupportedUrl;
            QTest::addRow("%s: 403", name) << program << QStringLiteral("/forbidden.mp4") << K::mediaForbidden;
            QTest::addRow("%s: 429", name) << program << QStringLiteral("/limited.mp4") << K::rateLimited;
            // Even a real failure may have no row; the kind is then unknown, as with the 404 text
            // in classify().
            QTest::addRow("%s: 404 has no row", name) << program << QStringLiteral("/missing.mp4") << K::unknown;
        }
    }

    void realYtDlp()
    {
        QFETCH(QString, ytDlp);
        QFETCH(QString, path);
        QFETCH(DownloadFailureKind, kind);
        // Compares the contents of the installed program with the one the row wants and replaces
        // it if they differ, so rows that share a program do not install it again.
        if (readFile(engine->fileManager.ytDlpPath) != readFile(ytDlp))
            installTools(engine->fileManager, ytDlp);
        // The log keeps growing over the rows. Remembering its length now makes the last check
        // read what this download wrote, and not a matching line from an earlier row.
        const qsizetype logStart = debugLogText().size();

        const Error error = failedDownload(site->url(path).toString());

        QVERIFY(isError(error, YtdlpError::downloadFailed));
        const std::optional<DownloadFailure> failure = downloadFailureOf(error);
        // Has to come before the dereference below: on an empty optional it leaves the slot and
        // shows the error's description.
        QVERIFY2(failure, qPrintable(error.description()));
        QCOMPARE(downloadFailureKindName(failure->kind), downloadFailureKindName(kind));
        // The kind must also be named in the debug log, not just in the error handed to the
        // caller.
        QVERIFY2(debugLogSince(logStart).contains(QStringLiteral(" failure: ") + downloadFailureKindName(kind)),
                 qPrintable(debugLogSince(logStart)));
    }

    // Qt Test calls this slot by its name before the first test, although it is declared last.
    void initTestCase()
    {
        // The engine comes first, because installing the tools needs its file manager for the
        // target paths.
        engine = std::make_unique<YtdlpManager>();
        installTools(engine->fileManager);
        site = std::make_unique<HttpsServer>(nullptr);
        // The page loads without an error but has no media in it, so yt-dlp fails over its content
        // and calls the URL unsupported. The other three paths fail by their HTTP status.
        site->setResponse(QStringLiteral("/page.html"),
                          HttpsResponse::ok("<html><head><title>No video</title></head><body>Just text.</body></html>"));
        site->setResponse(QStringLiteral("/forbidden.mp4"), HttpsResponse::withStatus(403, "Forbidden"));
        site->setResponse(QStringLiteral("/limited.mp4"), HttpsResponse::withStatus(429, "Too Many Requests"));
        site->setResponse(QStringLiteral("/missing.mp4"), HttpsResponse::withStatus(404, "Not Found"));
    }
};

VEXLO_TEST_MAIN(TestDownloadFailure)
#include "tst_download_failure.moc"
