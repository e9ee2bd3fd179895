// Cookies from a browser's own store, read by the real yt-dlp: profiles made
// at test time in the sandbox home, whose cookie for 127.0.0.1 must reach
// the loopback media server; and stores that cannot be used, which end the
// download with a clear line instead of a run without cookies.
#include "engine/download_failure.h"
#include "engine/media_details_fetcher.h"
#include "engine/ytdlp_manager.h"
#include "engine_test_support.h"
#include "support/browser_fixtures.h"
#include "support/media_fixtures.h"
#include "support/media_server.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest/QtTest>

#include <unistd.h>

using namespace vexlo;
using namespace vexlo::test;

namespace {

const QString cookieName = QStringLiteral("SID");
// Distinctive enough that finding it in a log or a handler's line can only mean that the cookie
// leaked there.
const QString cookieValue = QStringLiteral("c00k1e-v4lue-never-logged");

} // namespace

// All tests share one engine, one media server and one sandbox home. Each test picks its yt-dlp
// with useYtDlp, serves a clip, makes a profile and then downloads or probes, judging the outcome
// by the error, the log and what the server saw.
class TestBrowserCookies : public QObject
{
    Q_OBJECT

    std::unique_ptr<YtdlpManager> engine;
    std::unique_ptr<MediaServer> media;
    // Keeps names apart between rows, as both makeProfile and requestFor raise it. From 0, the
    // first row serves "/cookie0.mp4", makes "profile1" and saves to "out2"; the next row then
    // serves "/cookie2.mp4", so header and request lookups by path never mix two rows.
    int round = 0;

    QString home() const { return Sandbox::current().home(); }

    // A profile of `browser` in the sandbox home holding the one cookie.
    BrowserCookiesChoice makeProfile(const QString &browser, int metaVersion)
    {
        // `metaVersion` matters only for Chromium; the Firefox branch ignores it, which is why its
        // callers pass 0. Profiles of earlier rows stay in the same home, so the returned choice
        // names the exact profile folder.
        const QString folder = QStringLiteral("profile%1").arg(++round);
        if (browser == QLatin1String("firefox")) {
            const QString profile = writeFirefoxProfile(home() + QStringLiteral("/.mozilla/firefox"),
                                                        folder, folder);
            writeFirefoxCookie(profile, cookieName, cookieValue);
            return {browser, profile, QString()};
        }
        const QString root = home() + QStringLiteral("/.config/chromium");
        writeChromiumLocalState(root, {folder, folder});
        writeChromiumCookie(root + QLatin1Char('/') + folder, cookieName, cookieValue, metaVersion);
        // Naming the basictext keyring keeps yt-dlp from asking a desktop keyring service for the
        // key.
        return {browser, root + QLatin1Char('/') + folder, QStringLiteral("basictext")};
    }

    // Each call makes a new output folder and raises `round`, so a path that is built from `round`
    // has to be fixed before this is called.
    DownloadRequest requestFor(const QString &path, const BrowserCookiesChoice &choice)
    {
        DownloadRequest request;
        request.url = media->url(path);
        request.format = QStringLiteral("MP4");
        request.videoQuality = QStringLiteral("Best");
        request.outputPath = Sandbox::current().makeFolder(QStringLiteral("out%1").arg(++round));
        request.useBrowserCookies = true;
        request.browserCookies = choice;
        return request;
    }

    void useYtDlp(const QString &program)
    {
        // Compares the bytes of the installed tool with those of `program`, not their paths, so
        // tools are installed again only when a row switches to another release.
        if (readFile(engine->fileManager.ytDlpPath) != readFile(program))
            installTools(engine->fileManager, program);
    }

private slots:
    void initTestCase()
    {
        engine = std::make_unique<YtdlpManager>();
        installTools(engine->fileManager);
        media = std::make_unique<MediaServer>();
    }

    void cookieReachesTheServer_data()
    {
        QTest::addColumn<QString>("ytDlp");
        QTest::addColumn<QString>("browser");
        QTest::addColumn<int>("metaVersion");
        // Debian's yt-dlp predates the host hash Chromium puts before the
        // value from store version 24 on.
        if (runsAgainst(YtDlpRelease::debian)) {
            QTest::newRow("Debian 12, Firefox") << ytDlpProgram() << "firefox" << 0;
            QTest::newRow("Debian 12, Chromium v10") << ytDlpProgram() << "chromium" << 20;
        }
        if (runsAgainst(YtDlpRelease::current)) {
            QTest::newRow("current, Firefox") << currentYtDlpProgram() << "firefox" << 0;
            QTest::newRow("current, Chromium v10, hashed host") << currentYtDlpProgram() << "chromium" << 24;
        }
    }

    void cookieReachesTheServer()
    {
        QFETCH(QString, ytDlp);
        QFETCH(QString, browser);
        QFETCH(int, metaVersion);
        useYtDlp(ytDlp);
        const QString path = QStringLiteral("/cookie%1.mp4").arg(round);
        media->serveFile(path, media::progressiveMp4());
        const BrowserCookiesChoice choice = makeProfile(browser, metaVersion);
        // Taken just before the download, so the log checks below see this run alone and not what
        // earlier rows wrote.
        const qsizetype logStart = debugLogText().size();

        Received received;
        const std::optional<Error> error = runDownload(*engine, requestFor(path, choice), received);

        QVERIFY2(!error, error ? qPrintable(error->description()) : "");
        // Looks at the last request for this path and searches within the header, so further
        // cookies beside the expected "SID=..." pair would not fail the test.
        QVERIFY(media->lastHeader(path, "cookie").contains((cookieName + u'=' + cookieValue).toUtf8()));
        // Neither the cookie nor the profile (it names the user) is logged;
        // the window hears that cookies are read, not that any are missing.
        const QString log = debugLogSince(logStart);
        // Shows that the option was really given and logged with its value hidden. Without this
        // check, an empty log would satisfy the two searches that follow.
        QVERIFY(log.contains(QStringLiteral("--cookies-from-browser <redacted>")));
        QVERIFY2(!log.contains(cookieValue) && !log.contains(choice.profile), qPrintable(log));
        QVERIFY(!received.lines.join(u'\n').contains(cookieValue));
        QVERIFY2(!received.lines.join(u'\n').contains(QStringLiteral("Add a cookies.txt")),
                 qPrintable(received.lines.join(u'\n')));
    }

    // The details probe reads the same store.
    void probeSendsTheCookie()
    {
        // This test has a single row and no data function, so it skips itself when the run does
        // not cover Debian's release.
        if (!runsAgainst(YtDlpRelease::debian))
            QSKIP("runs with Debian 12's yt-dlp, in the other half");
        useYtDlp(ytDlpProgram());
        const QString path = QStringLiteral("/probe.mp4");
        media->serveFile(path, media::progressiveMp4());
        MediaDetailsFetcher fetcher;
        // The request serves as the probe's options: it carries the browser choice, while the
        // address is passed separately.
        const DownloadRequest request = requestFor(path, makeProfile(QStringLiteral("firefox"), 0));
        const MediaDetailsOutcome outcome = QCoro::waitFor(fetcher.fetchMediaDetails(request.url, request));
        QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
        QVERIFY(media->lastHeader(path, "cookie").contains(cookieValue.toUtf8()));
    }

    // A store that cannot be used: a clear line, and yt-dlp never runs
    // without the cookies the user chose.
    void unusableStore_data()
    {
        // In the expected lines %P stands for the profile folder and %R for the folder above it;
        // both are known only once the test has made the profile.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("line");
        // Root reads files whatever their permission bits say, so these two faults would not show
        // when the tests run as root.
        if (geteuid() != 0) {
            QTest::newRow("unreadable profile folder") << "folder" << "The Firefox profile folder %P cannot be read.";
            QTest::newRow("locked cookies.sqlite") << "locked" << "The cookies of the Firefox profile cannot be read (cookies.sqlite: Permission denied).";
        }
        QTest::newRow("damaged cookies.sqlite") << "damaged" << "The cookies of the Firefox profile are damaged (cookies.sqlite is no cookie database).";
        QTest::newRow("profile gone") << "gone" << "The Firefox profile folder %P is gone.";
        QTest::newRow("no store yet") << "empty" << "The Firefox profile in %P holds no cookies yet.";
        QTest::newRow("Local State not JSON") << "state" << "The Chromium profile list (%R/Local State) is damaged or cannot be read.";
    }

    void unusableStore()
    {
        QFETCH(QString, fault);
        QFETCH(QString, line);
        if (!runsAgainst(YtDlpRelease::debian))
            QSKIP("runs with Debian 12's yt-dlp, in the other half");
        useYtDlp(ytDlpProgram());
        const QString path = QStringLiteral("/unusable%1.mp4").arg(round);
        media->serveFile(path, media::progressiveMp4());
        // Only the "state" fault concerns Chromium; the other faults are done to a Firefox
        // profile. The version 20 therefore has an effect in that one row.
        BrowserCookiesChoice choice = makeProfile(fault == QLatin1String("state") ? QStringLiteral("chromium")
                                                                                  : QStringLiteral("firefox"),
                                                  20);
        const QString store = choice.profile + QStringLiteral("/cookies.sqlite");
        // Each row breaks one thing in a profile that was sound until then. Cutting the store to 8
        // bytes leaves less than the 16-byte string that opens an SQLite file. "Local State"
        // belongs to the folder above the profile: for ".config/chromium/profile7" it is
        // ".config/chromium/Local State", overwritten here with JSON that breaks off.
        if (fault == QLatin1String("folder"))
            QVERIFY(QFile::setPermissions(choice.profile, QFileDevice::Permissions()));
        else if (fault == QLatin1String("locked"))
            QVERIFY(QFile::setPermissions(store, QFileDevice::Permissions()));
        else if (fault == QLatin1String("damaged"))
            QVERIFY(QFile(store).resize(8));
        else if (fault == QLatin1String("gone"))
            QVERIFY(QDir(choice.profile).removeRecursively());
        else if (fault == QLatin1String("empty"))
            QVERIFY(QFile::remove(store));
        else
            writeText(QFileInfo(choice.profile).path() + QStringLiteral("/Local State"), "{\"profile\": ");
        const qsizetype logStart = debugLogText().size();

        Received received;
        const std::optional<Error> error = runDownload(*engine, requestFor(path, choice), received);
        // Gives the profile folder its access back before the checks, because a failing QVERIFY
        // leaves the function at once and the sandbox would keep a closed folder. The result is
        // ignored, as in the "gone" row there is no folder to change.
        QFile::setPermissions(choice.profile, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QVERIFY(error);
        QVERIFY(isError(*error, YtdlpError::browserCookiesUnreadable));
        // Works on a copy, since replace() changes the string in place. A Firefox row fills in %P,
        // the Chromium row %R.
        const QString expected = QString(line)
                                     .replace(QStringLiteral("%P"), choice.profile)
                                     .replace(QStringLiteral("%R"), QFileInfo(choice.profile).path());
        // The full text is compared: the line for this fault, a space, then the shared advice.
        QCOMPARE(error->description(), expected + u' ' + browserCookiesAdvice());
        const std::optional<DownloadFailure> failure = downloadFailureOf(*error);
        QVERIFY(failure && failure->kind == DownloadFailureKind::cookiesUnreadable);
        QVERIFY(suggestsBrowserCookies(*error));
        // No request at all for the clip proves that the download stopped before yt-dlp could
        // fetch it without cookies.
        QCOMPARE(media->requestCount(path), 0);
        QVERIFY(!debugLogSince(logStart).contains(choice.profile));
    }

    // A store whose header is sound but whose pages are not: yt-dlp itself
    // says so (the older one with a traceback), and the table turns it into
    // the same advice.
    void storeDamagedInside_data()
    {
        QTest::addColumn<QString>("ytDlp");
        if (runsAgainst(YtDlpRelease::debian))
            QTest::newRow("Debian 12") << ytDlpProgram();
        if (runsAgainst(YtDlpRelease::current))
            QTest::newRow("current") << currentYtDlpProgram();
    }

    void storeDamagedInside()
    {
        QFETCH(QString, ytDlp);
        useYtDlp(ytDlp);
        const QString path = QStringLiteral("/inside%1.mp4").arg(round);
        media->serveFile(path, media::progressiveMp4());
        const BrowserCookiesChoice choice = makeProfile(QStringLiteral("firefox"), 0);
        QFile store(choice.profile + QStringLiteral("/cookies.sqlite"));
        QVERIFY(store.open(QIODevice::ReadWrite));
        // An SQLite file starts with a 100-byte header. Everything after it is overwritten while
        // the length stays the same: of 8192 bytes, the last 8092 become 0xff. The header still
        // marks the file as a database, so the fault appears only when the pages are read.
        store.seek(100);
        store.write(QByteArray(int(store.size()) - 100, '\xff'));
        store.close();

        Received received;
        const std::optional<Error> error = runDownload(*engine, requestFor(path, choice), received);
        QVERIFY(error);
        const std::optional<DownloadFailure> failure = downloadFailureOf(*error);
        // Only the kind of failure is compared, not a full text as in unusableStore, because here
        // the complaint begins with yt-dlp and its wording differs between releases.
        QVERIFY2(failure && failure->kind == DownloadFailureKind::cookiesUnreadable,
                 qPrintable(error->description()));
        QCOMPARE(media->requestCount(path), 0);
    }

private:
    static void writeText(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        // A failing QVERIFY returns from this helper only; the calling test is marked as failed
        // but carries on.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
};

VEXLO_TEST_MAIN(TestBrowserCookies)
#include "tst_browser_cookies.moc"
