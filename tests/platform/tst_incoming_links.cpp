// Links from outside the text fields (command line, a later launch, the
// "vexlo:" scheme, drops, the clipboard) and the hand-over message between
// two launches.
#include "platform/handoff_message.h"
#include "platform/incoming_links.h"
#include "platform/peer_credentials.h"
#include "support/test_sandbox.h"

#include <QtTest/QtTest>

#include <sys/socket.h>
#include <unistd.h>

using namespace vexlo;

class IncomingLinksTest : public QObject
{
    Q_OBJECT

private slots:
    void check_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("link"); // empty: refused
        const QString watch = QStringLiteral("https://www.youtube.com/watch?v=aqz-KE-bpKQ");
        QTest::newRow("https") << watch << watch;
        QTest::newRow("http, padded") << QStringLiteral("  http://youtu.be/x \t") << QStringLiteral("http://youtu.be/x");
        QTest::newRow("vexlo wrapping") << QStringLiteral("vexlo:") + watch << watch;
        QTest::newRow("vexlo, upper case") << QStringLiteral("VEXLO:") + watch << watch;
        QTest::newRow("vexlo, encoded inside")
            << QStringLiteral("vexlo:https%3A%2F%2Fwww.youtube.com%2Fwatch%3Fv%3Dx")
            << QStringLiteral("https://www.youtube.com/watch?v=x");
        QTest::newRow("any site") << QStringLiteral("https://127.0.0.1:8080/v.mp4") << QStringLiteral("https://127.0.0.1:8080/v.mp4");
        QTest::newRow("javascript") << QStringLiteral("vexlo:javascript:alert(document.cookie)") << QString();
        QTest::newRow("file") << QStringLiteral("vexlo:file:///etc/passwd") << QString();
        QTest::newRow("bare file") << QStringLiteral("file:///etc/passwd") << QString();
        QTest::newRow("data") << QStringLiteral("vexlo:data:text/html,<b>x</b>") << QString();
        QTest::newRow("vexlo twice") << QStringLiteral("vexlo:vexlo:") + watch << QString();
        QTest::newRow("ftp") << QStringLiteral("ftp://example.com/a") << QString();
        QTest::newRow("no host") << QStringLiteral("https:///path") << QString();
        QTest::newRow("no scheme") << QStringLiteral("www.youtube.com/watch?v=x") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("only the prefix") << QStringLiteral("vexlo:") << QString();
        QTest::newRow("control character") << QStringLiteral("https://a.example/\x01x") << QString();
        QTest::newRow("inner blank") << QStringLiteral("https://a.example/a b") << QString();
        QTest::newRow("line break") << QStringLiteral("https://a.example/a\nhttps://b.example/") << QString();
        QTest::newRow("too long")
            << QStringLiteral("https://a.example/") + QString(incoming_links::maximumLinkLength, u'a')
            << QString();
    }

    void check()
    {
        QFETCH(QString, text);
        QFETCH(QString, link);
        const incoming_links::Checked checked = incoming_links::check(text);
        QCOMPARE(checked.link, link);
        QCOMPARE(checked.refusal.isEmpty(), !link.isEmpty());
    }

    void refusalLineIsOneSafeLine()
    {
        const QString hostile = QStringLiteral("vexlo:javascript:\x1b[31m\r\nfake line") + QString(500, u'x');
        const QString line = incoming_links::refusalLine(hostile, incoming_links::check(hostile).refusal);
        QVERIFY(line.startsWith(QStringLiteral("Refused the link \"vexlo:javascript:")));
        QVERIFY(line.endsWith(QStringLiteral("\": it holds blanks or control characters.")));
        QVERIFY(!line.contains(u'\n') && !line.contains(u'\r') && !line.contains(QChar(0x1b)));
        QVERIFY(line.size() < 220);
    }

    void firstLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("link");
        QTest::newRow("one") << QStringLiteral("https://youtu.be/a") << QStringLiteral("https://youtu.be/a");
        QTest::newRow("after prose") << QStringLiteral("look at this\r\n  https://youtu.be/b  \nand https://youtu.be/c")
                                     << QStringLiteral("https://youtu.be/b");
        QTest::newRow("none") << QStringLiteral("javascript:x\nfile:///etc/passwd\nplain words") << QString();
        QTest::newRow("beyond the scanned start")
            << QString(70 * 1024, u'x') + QStringLiteral("\nhttps://youtu.be/late") << QString();
    }

    void firstLink()
    {
        QFETCH(QString, text);
        QFETCH(QString, link);
        QCOMPARE(incoming_links::firstLink(text), link);
    }

    void handoffRoundTrip_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("raise only") << int(HandoffMessage::Target::mainWindow) << QStringList();
        QTest::newRow("one link") << int(HandoffMessage::Target::mainWindow)
                                  << QStringList{QStringLiteral("https://youtu.be/a")};
        QTest::newRow("queue, odd text")
            << int(HandoffMessage::Target::queue)
            << QStringList{QStringLiteral("https://youtu.be/\"q\"\\"), QStringLiteral("vexlo:javascript:x"),
                           QStringLiteral("caf\u00e9\n\u2028")};
    }

    void handoffRoundTrip()
    {
        QFETCH(int, target);
        QFETCH(QStringList, links);
        HandoffMessage message{HandoffMessage::Target(target), links};
        const QByteArray line = message.encoded();
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(line.count('\n'), 1);
        const std::optional<HandoffMessage> decoded = HandoffMessage::decode(line);
        QVERIFY(decoded);
        QCOMPARE(*decoded, message);
    }

    void handoffStaysBounded()
    {
        HandoffMessage message{HandoffMessage::Target::queue, {}};
        for (int i = 0; i < 3000; ++i)
            message.links.append(QStringLiteral("https://www.youtube.com/watch?v=%1").arg(i, 40, 10, QLatin1Char('0')));
        qsizetype leftOut = 0;
        const QByteArray line = message.encoded(&leftOut);
        QVERIFY(line.size() <= HandoffMessage::maximumSize);
        QVERIFY(leftOut > 0);
        const std::optional<HandoffMessage> decoded = HandoffMessage::decode(line);
        QVERIFY(decoded);
        QCOMPARE(decoded->links.size() + leftOut, message.links.size());
        QCOMPARE(decoded->links, message.links.mid(0, decoded->links.size()));
    }

    void malformedHandoff_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("old raise request") << QByteArray("raise\n");
        QTest::newRow("no newline") << QByteArray("{\"vexlo\":1,\"target\":\"main\",\"links\":[]}");
        QTest::newRow("not json") << QByteArray("{vexlo:1}\n");
        QTest::newRow("array") << QByteArray("[1,2]\n");
        QTest::newRow("other version") << QByteArray("{\"vexlo\":2,\"target\":\"main\",\"links\":[]}" "\n");
        QTest::newRow("unknown target") << QByteArray("{\"vexlo\":1,\"target\":\"shell\",\"links\":[]}" "\n");
        QTest::newRow("link not text") << QByteArray("{\"vexlo\":1,\"target\":\"queue\",\"links\":[\"https://youtu.be/a\",7]}" "\n");
        QTest::newRow("links not a list") << QByteArray("{\"vexlo\":1,\"target\":\"main\",\"links\":\"https://youtu.be/a\"}" "\n");
        QTest::newRow("extra member") << QByteArray("{\"vexlo\":1,\"target\":\"main\",\"links\":[],\"run\":\"rm\"}" "\n");
        QTest::newRow("missing member") << QByteArray("{\"vexlo\":1,\"links\":[]}" "\n");
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{}\n", 6);
        QTest::newRow("too large")
            << QByteArray("{\"vexlo\":1,\"target\":\"main\",\"links\":[\"")
                   + QByteArray(HandoffMessage::maximumSize, 'a') + QByteArray("\"]}\n");
    }

    void malformedHandoff()
    {
        QFETCH(QByteArray, line);
        QVERIFY(!HandoffMessage::decode(line));
    }

    void peerOfOwnSocketIsSameUser()
    {
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        QVERIFY(isPeerSameUser(pair[0]));
        ::close(pair[0]);
        ::close(pair[1]);
        QVERIFY(!isPeerSameUser(-1));
    }
};

VEXLO_TEST_MAIN(IncomingLinksTest)
#include "tst_incoming_links.moc"
