// Which cookies of a cookies.txt file go with a request: the picture of a
// link is fetched with the same cookies yt-dlp was given for the link.
#include "engine/netscape_cookies.h"
#include "support/hostile_files.h"
#include "support/test_sandbox.h"

#include <QDateTime>
#include <QNetworkCookieJar>
#include <QtTest/QtTest>

#include <QCoroTask>

#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// One row of a cookies file: seven fields with tabs between them and a newline at the end. The
// arguments go in as they are, so a tab inside one would shift the fields after it. The expiry is
// in seconds since the epoch.
QByteArray line(const char *domain, const char *subdomains, const char *path, const char *secure,
                qint64 expires, const char *name, const char *value)
{
    return QByteArray(domain) + '\t' + subdomains + '\t' + path + '\t' + secure + '\t'
        + QByteArray::number(expires) + '\t' + name + '\t' + value + '\n';
}

// "name=value; ..." as a request to `url` carries them.
QString sent(const QByteArray &file, const QString &url)
{
    // forHost is given the host alone, so the scheme and the path of the link can count only in
    // cookiesForUrl.
    const QUrl target(url);
    // The caller owns the jar that jarOf returns.
    std::unique_ptr<QNetworkCookieJar> jar(
        netscape_cookies::jarOf(netscape_cookies::forHost(file, target.host())));
    QStringList pairs;
    for (const QNetworkCookie &cookie : jar->cookiesForUrl(target))
        pairs << QString::fromUtf8(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
    // Sorting makes the result independent of the jar's order, so the expected strings list their
    // pairs alphabetically.
    pairs.sort();
    return pairs.join(QStringLiteral("; "));
}

const qint64 nextYear = QDateTime::currentSecsSinceEpoch() + 365 * 24 * 3600;

} // namespace

// Each matching row gives a file, a link and the pairs sent() must return for them, all in memory.
// The other tests go through readForHost and real paths on disk.
class NetscapeCookiesTest : public QObject
{
    Q_OBJECT

private slots:
    void matching_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");

        const QByteArray site = "# Netscape HTTP Cookie File\n"
            + line(".example.com", "TRUE", "/", "FALSE", nextYear, "shared", "s1")
            + line("img.example.com", "FALSE", "/", "FALSE", nextYear, "own", "o1")
            + line("example.org", "FALSE", "/", "FALSE", nextYear, "other", "x1")
            + line(".example.com", "TRUE", "/account", "FALSE", nextYear, "deep", "d1")
            + line(".example.com", "TRUE", "/", "TRUE", nextYear, "safe", "t1")
            + line(".example.com", "TRUE", "/", "FALSE", 1000, "old", "e1")
            + line(".example.com", "TRUE", "/", "FALSE", 0, "session", "n1")
            + "#HttpOnly_" + line(".example.com", "TRUE", "/", "FALSE", nextYear, "hidden", "h1");
        QTest::newRow("the host and its domain, not another site") << site << "http://img.example.com/a.jpg"
            << "hidden=h1; own=o1; session=n1; shared=s1";
        QTest::newRow("secure ones over https only") << site << "https://img.example.com/a.jpg"
            << "hidden=h1; own=o1; safe=t1; session=n1; shared=s1";
        // "own" has FALSE in its second field, so it goes to img.example.com and not to
        // cdn.example.com.
        QTest::newRow("a host's own stay with it") << site << "http://cdn.example.com/a.jpg"
            << "hidden=h1; session=n1; shared=s1";
        QTest::newRow("the path counts") << site << "http://example.com/account/pic.png"
            << "deep=d1; hidden=h1; session=n1; shared=s1";
        // badexample.com ends in the text "example.com", but no dot stands before it, so it is no
        // subdomain.
        QTest::newRow("no domain above a lookalike") << site << "http://badexample.com/a.jpg" << "";
        QTest::newRow("subdomains without the dot")
            << line("example.com", "TRUE", "/", "FALSE", nextYear, "a", "1") << "http://i.example.com/" << "a=1";
        QTest::newRow("an address, exactly")
            << line("127.0.0.1", "FALSE", "/", "FALSE", nextYear, "a", "1")
                   + line(".0.0.1", "TRUE", "/", "FALSE", nextYear, "b", "2")
            << "http://127.0.0.1:8080/t.png" << "a=1";
        // Only the line end goes: the blank before \r\n belongs to the value and is still there in
        // "v=one two ".
        QTest::newRow("windows line ends, blanks in the value")
            << QByteArray(".example.com\tTRUE\t/\tFALSE\t0\tv\tone two \r\n") << "http://example.com/"
            << "v=one two ";
        // In turn: no tabs, too few fields, an empty line, seven empty fields, and a value without
        // a name. The good row after them must still be read.
        QTest::newRow("lines that are no cookies")
            << QByteArray("not a cookie\n.example.com\tTRUE\t/\tFALSE\n\n\t\t\t\t\t\t\n"
                          ".example.com\tTRUE\t/\tFALSE\t0\t\tnameless\n")
                   + line(".example.com", "TRUE", "/", "FALSE", 0, "kept", "k")
            << "http://example.com/" << "kept=k";
    }

    void matching()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(sent(file, url), expected);
    }

    // Read with the bounded reader: a file that is no regular file gives
    // nothing, and at once.
    void readsOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("path");
        addHostileFileRows(Sandbox::current().makeFolder(QStringLiteral("hostile")));
    }

    void readsOnlyRegularFiles()
    {
        QFETCH(QString, path);
        QElapsedTimer clock;
        // The limit is 3000 milliseconds. It is checked once the read has ended, so it catches a
        // slow answer; an endless read would keep waitFor from returning.
        clock.start();
        const QList<QNetworkCookie> cookies =
            QCoro::waitFor(netscape_cookies::readForHost(path, QStringLiteral("example.com")));
        QVERIFY(cookies.isEmpty());
        QVERIFY(clock.elapsed() < 3000);
    }

    void readsAFile()
    {
        const QString path = Sandbox::current().makeFolder(QStringLiteral("cookies")) + QStringLiteral("/cookies.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(line(".example.com", "TRUE", "/", "FALSE", 0, "sid", "abc")
                   + line(".example.org", "TRUE", "/", "FALSE", 0, "no", "x"));
        // Closing writes out what QFile has buffered, so the reader below finds both rows.
        file.close();
        const QList<QNetworkCookie> cookies =
            QCoro::waitFor(netscape_cookies::readForHost(path, QStringLiteral("www.example.com")));
        // A failed QCOMPARE leaves the test function, so first() is not reached on an empty list.
        QCOMPARE(cookies.size(), 1);
        QCOMPARE(cookies.first().name(), QByteArray("sid"));
    }
};

VEXLO_TEST_MAIN(NetscapeCookiesTest)
#include "tst_netscape_cookies.moc"
