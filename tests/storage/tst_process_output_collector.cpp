/*
 * Checks that ProcessOutputCollector keeps the newest text up to a bound, copies chunks to the
 * debug log, and stays consistent when several threads append. The bound counts characters as a
 * reader sees them, not UTF-16 units, so each table row compares both the kept text and
 * characterCount(). The log is shared by the whole process, so the log tests look for one entry or
 * compare the file before and after.
 */
#include "storage/debug_logger.h"
#include "storage/process_output_collector.h"
#include "support/test_sandbox.h"

#include <QCoreApplication>
#include <QFile>

#include <thread>
#include <vector>

using namespace vexlo;

namespace {
QByteArray logText()
{
    // Pending entries have to reach the file first; reading at once could miss the chunk just
    // appended.
    DebugLogger::shared().waitUntilWritten();
    QFile file(DebugLogger::shared().logFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
} // namespace

class TestProcessOutputCollector : public QObject
{
    Q_OBJECT
private slots:
    void keepsTheNewestCharacters_data();
    void keepsTheNewestCharacters();
    void lastCharacters();
    void chunksAreCopiedToTheLog();
    void blankAndEmptyChunks();
    void concurrentAppendsStayBounded();
};

void TestProcessOutputCollector::keepsTheNewestCharacters_data()
{
    QTest::addColumn<int>("bound");
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("count");

    // 6 + 7 = 13 characters are 3 over the bound, so "abc" is dropped from the front.
    QTest::newRow("6 then 7 into 10") << 10 << QStringList{"abcdef", "ghijklm"} << "defghijklm" << 10;
    QTest::newRow("under the bound") << 10 << QStringList{"abc", "de"} << "abcde" << 5;
    QTest::newRow("combining marks count once")
        << 3 << QStringList{u"ae\u0301"_qs, u"o\u0301u"_qs} << u"e\u0301o\u0301u"_qs << 3;
    // The accent joins the e of the chunk before it, giving three characters of which x is
    // dropped; counting each chunk alone would give four.
    QTest::newRow("mark split across chunks")
        << 2 << QStringList{"xe", u"\u0301"_qs, "y"} << u"e\u0301y"_qs << 2;
    // CR LF is one character even when it arrives in two chunks, so a, CR LF and b make three and
    // a goes.
    QTest::newRow("CR LF split across chunks") << 2 << QStringList{"a\r", "\nb"} << "\r\nb" << 2;
    QTest::newRow("flags are one character each")
        << 1 << QStringList{u"\U0001F1E9\U0001F1EA"_qs, u"\U0001F1EB\U0001F1F7"_qs}
        << u"\U0001F1EB\U0001F1F7"_qs << 1;
    QTest::newRow("surrogate pairs") << 2 << QStringList{u"\U0001F600\U0001F601\U0001F602"_qs}
                                     << u"\U0001F601\U0001F602"_qs << 2;
    QTest::newRow("one huge chunk") << 5 << QStringList{QString(100000, 'z') + "12345"} << "12345" << 5;
}

void TestProcessOutputCollector::keepsTheNewestCharacters()
{
    QFETCH(int, bound);
    QFETCH(QStringList, chunks);
    QFETCH(QString, kept);
    QFETCH(int, count);
    ProcessOutputCollector collector("DownloadOutput", bound);
    for (const QString &chunk : chunks)
        collector.append(chunk);
    QCOMPARE(collector.output(), kept);
    QCOMPARE(collector.characterCount(), count);
}

void TestProcessOutputCollector::lastCharacters()
{
    ProcessOutputCollector collector("DownloadOutput", 60000);
    // Six characters in seven units: the second accented e is a letter plus a combining mark, so
    // the last three characters span four units.
    collector.append(u"abc\u00e9e\u0301f"_qs);
    QCOMPARE(collector.lastCharacters(3), u"\u00e9e\u0301f"_qs);
    QCOMPARE(collector.lastCharacters(4000), u"abc\u00e9e\u0301f"_qs);
    QCOMPARE(collector.lastCharacters(0), QString());
}

void TestProcessOutputCollector::chunksAreCopiedToTheLog()
{
    ProcessOutputCollector collector("MediaCutterOutput", 40000);
    // The log copy loses the blanks at both ends, while the double space inside stays.
    collector.append("  frame=  10 time=00:00:01.00 \n");
    const QByteArray log = logText();
    QVERIFY(log.contains("] [MediaCutterOutput] frame=  10 time=00:00:01.00\n"));
}

void TestProcessOutputCollector::blankAndEmptyChunks()
{
    ProcessOutputCollector collector("DownloadOutput", 100);
    const QByteArray before = logText();
    // Whitespace alone is kept in output() but adds no log line; an empty chunk changes neither.
    collector.append(" \n\t \r\n");
    QCOMPARE(collector.output(), QString(" \n\t \r\n"));
    collector.append(QString());
    QCOMPARE(collector.output(), QString(" \n\t \r\n"));
    QCOMPARE(logText(), before);
}

void TestProcessOutputCollector::concurrentAppendsStayBounded()
{
    ProcessOutputCollector collector("DownloadOutput", 1000);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&collector, t] {
            // 97 letters, the accented e and a newline are 99 characters of one unit each, so
            // characterCount() and size() must agree. The threads append 4 * 300 * 99 = 118800
            // characters, well past the bound of 1000.
            const QString chunk = QString(97, QChar('a' + t)) + u"\u00e9\n"_qs;
            for (int i = 0; i < 300; ++i)
                collector.append(chunk);
        });
    }
    for (auto &w : writers)
        w.join();
    QCOMPARE(collector.characterCount(), 1000);
    QCOMPARE(collector.output().size(), 1000);
    // Whichever thread comes last, its whole chunk ends the text, so the newline is final unless
    // appends interleave.
    QVERIFY(collector.output().endsWith('\n'));
}

VEXLO_TEST_MAIN(TestProcessOutputCollector)
#include "tst_process_output_collector.moc"
