#include "platform/line_stream.h"
#include "support/collecting_stream.h"
#include "engine/run_secrets.h"
#include "engine/ytdlp_manager.h"
#include "storage/debug_logger.h"
#include "storage/process_output_collector.h"
#include "support/test_sandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextBoundaryFinder>
#include <QtTest/QtTest>

#include <algorithm>

#include <cmath>



using namespace vexlo;

namespace {

QByteArray readData(const QString &name)
{
    QFile file(QStringLiteral(VEXLO_ENGINE_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", qPrintable(name));
    return file.readAll();
}

QString debugLogText()
{
    DebugLogger::shared().waitUntilWritten();
    QFile file(DebugLogger::shared().logFilePath());
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// What the engine's handlers receive for the pieces of one run's output.
struct Received
{
    QList<double> values;
    QStringList lines;
    DownloadOutputState state;
};

void handle(YtdlpManager &engine, const QString &text, Received &received)
{
    engine.handleDownloadOutput(
        text, received.state, [&](double v) { received.values << v; },
        [&](const QString &line) { received.lines << line; });
}

} // namespace

class TestYtdlpOutput : public QObject
{
    Q_OBJECT

private slots:
    void progressValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("usual line") << "[download]  45.2% of   10.00MiB at    1.00MiB/s ETA 00:05"
                                    << QList<double>{45.2};
        QTest::newRow("whole percent") << "[download] 100% of  117.47KiB in 00:00:00"
                                       << QList<double>{100};
        QTest::newRow("estimated size") << "[download]  50.0% of ~   1.58KiB at 291.21KiB/s (frag 0/2)"
                                        << QList<double>{50.0};
        QTest::newRow("capital marker") << "[DOWNLOAD]  45.2% of 10.00MiB" << QList<double>{};
        QTest::newRow("no marker") << "[info] 45.2% done" << QList<double>{};
        QTest::newRow("tilde number") << "[download] ~45% of 1MiB" << QList<double>{};
        QTest::newRow("first readable piece") << "[download] abc% 12.5% 30%" << QList<double>{12.5};
        QTest::newRow("not a number skipped") << "[download] nan% inf% 20.0%" << QList<double>{20.0};
        QTest::newRow("unicode spaces") << QString::fromUtf8("[download]\t7.5%\u00a0of 1MiB")
                                        << QList<double>{7.5};
        QTest::newRow("lines in order")
            << "[download]  1.0% of 1MiB\r\n[info] x\n[download]  2.0% of 1MiB\u2028[download] 3% of"
            << QList<double>{1.0, 2.0, 3.0};
        QTest::newRow("only white space") << " \n\t\r\n " << QList<double>{};
    }

    void progressValues()
    {
        QFETCH(QString, text);
        QFETCH(QList<double>, values);
        QCOMPARE(YtdlpManager::progressValues(text), values);
    }

    void statusMessage_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        const QString none;
        QTest::newRow("empty") << "   \t " << none;
        QTest::newRow("progress") << "[download]  45.2% of 10.00MiB" << none;
        QTest::newRow("capital progress") << "[DOWNLOAD]  45.2% of 10.00MiB" << none;
        QTest::newRow("download destination") << "[download] Destination: clip.mp4" << none;
        QTest::newRow("extraction destination") << "[ExtractAudio] Destination: clip.mp3"
                                                << "Preparing output file...";
        QTest::newRow("merger") << "[Merger] Merging formats into \"manifest.mp4\""
                                << "Processing media...";
        QTest::newRow("extracting audio") << "[ExtractAudio] Extracting audio" << "Processing media...";
        QTest::newRow("post-process") << "WARNING: Post-Processor arguments given without specifying name."
                                      << "Processing media...";
        QTest::newRow("thumbnail") << "[EmbedThumbnail] There aren't any thumbnails to embed"
                                   << "Adding media details...";
        QTest::newRow("embedding") << "[EmbedSubtitle] Embedding subtitles" << "Adding media details...";
        QTest::newRow("already") << "[download] clip.mp4 has already been downloaded" << none;
        QTest::newRow("in the archive")
            << "[download] Night Train has already been recorded in the archive"
            << "Already downloaded: Night Train";
        QTest::newRow("in the archive, by id")
            << "[youtube] dQw4w9WgXcQ: has already been recorded in the archive"
            << "Already downloaded: dQw4w9WgXcQ";
        QTest::newRow("already, no marker") << "clip.mp4 has already been downloaded"
                                            << "This item is already downloaded.";
        QTest::newRow("cookies info") << "[info] Extracting cookies from the file"
                                      << "This item needs account access. Add a cookies.txt file and try again.";
        QTest::newRow("reading a browser's store") << "[Cookies] Extracting cookies from firefox"
                                                   << "Reading the browser's cookies...";
        QTest::newRow("read a browser's store") << "Extracted 3 cookies from chrome (1 could not be decrypted)"
                                                << "Reading the browser's cookies...";
        QTest::newRow("sign in") << "ERROR: Sign in to confirm your age"
                                 << "This item needs account access. Add a cookies.txt file and try again.";
        QTest::newRow("proxy") << "ERROR: Unable to connect to proxy"
                               << "Proxy connection failed. Please check the proxy address and try again.";
        QTest::newRow("private") << "ERROR: [youtube] abc: Private video"
                                 << "This media is unavailable.";
        QTest::newRow("unsupported") << "ERROR: Unsupported URL: http://example.invalid/"
                                     << "This link is not supported.";
        QTest::newRow("connection") << "ERROR: Unable to download webpage: <urlopen error [Errno 111] Connection refused>"
                                    << "Network connection failed. Please check your connection and try again.";
        QTest::newRow("unable to") << "WARNING: unable to extract title"
                                   << "The download could not continue. Please check the link and try again.";
        QTest::newRow("other error") << "ERROR: [generic] None: 'not a link' is not a valid URL."
                                     << "The download could not continue. Please check the link and try again.";
        QTest::newRow("plain") << "[generic] clip: Downloading webpage" << none;
    }

    void statusMessage()
    {
        QFETCH(QString, line);
        QFETCH(QString, message);
        QCOMPARE(YtdlpManager::statusMessage(line).value_or(QString()), message);
    }

    void errorLineMessage_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("unsupported first") << "ERROR: Unsupported URL, video unavailable"
                                           << "This link is not supported.";
        QTest::newRow("unavailable") << "ERROR: Video unavailable" << "This media is unavailable.";
        QTest::newRow("timed out") << "ERROR: The read operation timed out"
                                   << "Network connection failed. Please check your connection and try again.";
        QTest::newRow("network") << "error: NETWORK is unreachable"
                                 << "Network connection failed. Please check your connection and try again.";
        QTest::newRow("other") << "ERROR: something else"
                               << "The download could not continue. Please check the link and try again.";
        // The disk, not the link: said as the failure will say it.
        QTest::newRow("disk full") << "ERROR: unable to write data: [Errno 28] No space left on device"
                                   << "There is not enough free disk space to save this file.";
        QTest::newRow("name too long") << "ERROR: unable to open for writing: [Errno 36] File name too long: 'x.mp4.part'"
                                       << "The file name is too long for the save folder.";
    }

    void errorLineMessage()
    {
        QFETCH(QString, line);
        QFETCH(QString, message);
        QCOMPARE(YtdlpManager::errorLineMessage(line), message);
    }

    void progressLines_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<int>>("logged");
        QTest::newRow("one value") << QList<double>{45.2} << QList<int>{45};
        QTest::newRow("same whole percent") << QList<double>{45.2, 45.9} << QList<int>{45};
        QTest::newRow("above 98") << QList<double>{97.0, 98.5, 99.1, 99.9, 100} << QList<int>{99, 100};
        QTest::newRow("between steps") << QList<double>{45.2, 47.5} << QList<int>{45};
        QTest::newRow("from zero") << QList<double>{0, 1.5, 4.9, 5.0, 10.2} << QList<int>{0, 5, 10};
        QTest::newRow("never twice in a row") << QList<double>{50, 50.5, 55, 55.2} << QList<int>{50, 55};
    }

    // A percent that drops (a new fragment, a new stream counted from 0)
    // does not take the shown one back; a second stream continues it.
    void progressNeverGoesBack()
    {
        YtdlpManager engine;
        Received received;
        handle(engine,
               QStringLiteral("[info] x: Downloading 1 format(s): 137+140\n"
                              "[download] Destination: x.f137.mp4\n[download]  50.0% of 1MiB\n"
                              "[download]  10.0% of 1MiB\n[download] 100.0% of 1MiB\n"
                              "[download] Destination: x.f140.m4a\n[download]   0.0% of 1MiB\n"
                              "[download]  50.0% of 1MiB\n[download] 100.0% of 1MiB\n"),
               received);
        QCOMPARE(received.values, (QList<double>{25, 25, 50, 50, 75, 100}));
        QCOMPARE(received.lines, (QStringList{"Downloading... 25%", "Downloading... 50%",
                                              "Downloading... 75%", "Downloading... 100%"}));
    }

    void progressLines()
    {
        QFETCH(QList<double>, values);
        QFETCH(QList<int>, logged);
        YtdlpManager engine;
        Received received;
        for (double v : values)
            handle(engine, QStringLiteral("[download] %1% of 1.00MiB\n").arg(v), received);
        QCOMPARE(received.values, values);
        QStringList expected;
        for (int n : logged)
            expected << QStringLiteral("Downloading... %1%").arg(n);
        QCOMPARE(received.lines, expected);
    }

    // Whatever the downloader prints, a view gets a percent in 0..100; a
    // value far beyond the int range is no undefined conversion.
    void valuesAreBounded_data()
    {
        QTest::addColumn<QString>("printed");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("line");
        QTest::newRow("huge") << "1e300" << 100.0 << "Downloading... 100%";
        QTest::newRow("past int") << "2147483648.5" << 100.0 << "Downloading... 100%";
        QTest::newRow("above") << "150.5" << 100.0 << "Downloading... 100%";
        QTest::newRow("negative") << "-5" << 0.0 << "Downloading... 0%";
        QTest::newRow("far negative") << "-1e300" << 0.0 << "Downloading... 0%";
    }

    void valuesAreBounded()
    {
        QFETCH(QString, printed);
        QFETCH(double, value);
        QFETCH(QString, line);
        YtdlpManager engine;
        Received received;
        handle(engine, QStringLiteral("[download] %1% of 1.00MiB\n").arg(printed), received);
        QCOMPARE(received.values, QList<double>{value});
        QCOMPARE(received.lines, QStringList{line});
    }

    // Two runs' states are apart: one run's progress line does not hold
    // back the same line of another.
    void statesAreSeparate()
    {
        YtdlpManager engine;
        Received first;
        Received second;
        handle(engine, QStringLiteral("[download]  45.0% of 1MiB\n"), first);
        handle(engine, QStringLiteral("[download]  45.5% of 1MiB\n"), second);
        handle(engine, QStringLiteral("[download]  45.9% of 1MiB\n"), first);
        QCOMPARE(first.lines, QStringList{QStringLiteral("Downloading... 45%")});
        QCOMPARE(second.lines, QStringList{QStringLiteral("Downloading... 45%")});
    }

    void pieceReportsValuesBeforeStatusLines()
    {
        YtdlpManager engine;
        Received received;
        handle(engine,
               QStringLiteral("[Merger] Merging formats into \"a.mp4\"\n[download]  5.0% of 1MiB\n"),
               received);
        QCOMPARE(received.values, QList<double>{5.0});
        QCOMPARE(received.lines,
                 (QStringList{QStringLiteral("Downloading... 5%"), QStringLiteral("Processing media...")}));
    }

    // Output recorded from the real yt-dlp on loopback media, handed over line
    // by line as it arrives.
    void recordedOutput_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("valueCount");
        QTest::addColumn<QStringList>("lines");
        const auto dl = [](int n) { return QStringLiteral("Downloading... %1%").arg(n); };
        // The video and the audio stream make one percent that never goes
        // back (yt-dlp counts each stream, and each fragment, from 0 again).
        QTest::newRow("dash stdout")
            << "dash-mp4.stdout" << 32
            << QStringList{dl(25), dl(50), dl(75), dl(90), dl(99), dl(100),
                           QStringLiteral("Processing media...")};
        QTest::newRow("dash stderr") << "dash-mp4.stderr" << 0
                                     << QStringList{QStringLiteral("Processing media...")};
        // The thumbnail lines before the download are no news yet.
        const QStringList audio{dl(0), dl(100), QStringLiteral("Preparing output file..."),
                                QStringLiteral("Adding media details...")};
        QTest::newRow("mp3") << "progressive-mp3.stdout" << 8 << audio;
        QTest::newRow("m4a") << "progressive-m4a.stdout" << 8 << audio;
        const QString generic =
            QStringLiteral("The download could not continue. Please check the link and try again.");
        QTest::newRow("404") << "not-found.stderr" << 0 << QStringList{generic};
        QTest::newRow("not a link") << "not-a-link.stderr" << 0 << QStringList{generic};
        QTest::newRow("proxy refused")
            << "proxy-refused.stderr" << 0
            << QStringList{QStringLiteral(
                   "Network connection failed. Please check your connection and try again.")};
    }

    void recordedOutput()
    {
        QFETCH(QString, file);
        QFETCH(int, valueCount);
        QFETCH(QStringList, lines);
        const QString text = QString::fromUtf8(readData(file));
        YtdlpManager engine;
        Received received;
        for (const QString &line : text.split(u'\n'))
            handle(engine, line + u'\n', received);
        QCOMPARE(received.values.size(), valueCount);
        if (valueCount)
            QCOMPARE(received.values.last(), 100.0);
        QVERIFY(std::is_sorted(received.values.cbegin(), received.values.cend()));
        QCOMPARE(received.lines.join(u'|'), lines.join(u'|'));
    }

    // However the bytes are cut into chunks, the stream hands on the same
    // lines, so the values and the status lines stay the same.
    void chunkBoundaries_data()
    {
        QTest::addColumn<int>("chunkSize");
        for (int size : {1, 2, 3, 7, 64, 100000})
            QTest::addRow("%d bytes", size) << size;
    }

    void chunkBoundaries()
    {
        QFETCH(int, chunkSize);
        QByteArray bytes = readData(QStringLiteral("progressive-mp3.stdout"));
        bytes.replace("clip.mp3", "cl\xc3\xadp\xf0\x9f\x8e\xb5.mp3");
        ProcessOutputCollector collector(QStringLiteral("Test"), 60000);
        test::CollectingStream stream(collector);
        QStringList pieces;
        for (qsizetype i = 0; i < bytes.size(); i += chunkSize)
            pieces += stream.feed(QByteArrayView(bytes).sliced(i, qMin<qsizetype>(chunkSize, bytes.size() - i)));
        pieces += stream.finish();
        QCOMPARE(pieces.join(QString()), QString::fromUtf8(bytes));
        QCOMPARE(collector.output(), QString::fromUtf8(bytes));
        QList<double> values;
        QStringList messages;
        for (const QString &piece : pieces) {
            QVERIFY(piece.endsWith(u'\n'));
            values += YtdlpManager::progressValues(piece);
            messages += YtdlpManager::statusMessages(piece);
        }
        QCOMPARE(values, YtdlpManager::progressValues(QString::fromUtf8(bytes)));
        QCOMPARE(messages, YtdlpManager::statusMessages(QString::fromUtf8(bytes)));
    }

    void lastLineWithoutBreak()
    {
        ProcessOutputCollector collector(QStringLiteral("Test"), 60000);
        test::CollectingStream stream(collector);
        QCOMPARE(stream.feed("[download]  4"), QStringList{});
        QCOMPARE(stream.feed("5.2% of 1MiB\r\n[download] 9"), QStringList{"[download]  45.2% of 1MiB\r\n"});
        QCOMPARE(stream.feed("9.0% of"), QStringList{});
        QCOMPARE(stream.finish(), QStringList{"[download] 99.0% of"});
        QCOMPARE(stream.finish(), QStringList{});
    }

    void invalidUtf8IsKept()
    {
        ProcessOutputCollector collector(QStringLiteral("Test"), 60000);
        test::CollectingStream stream(collector);
        const QStringList pieces = stream.feed("\xff\xfe[download] 10.0% of \xc3\n");
        QCOMPARE(pieces.size(), 1);
        QCOMPARE(YtdlpManager::progressValues(pieces.first()), QList<double>{10.0});
        QVERIFY(pieces.first().contains(QChar::ReplacementCharacter));
    }

    // A flood without a line break stays bounded: pieces of at most 64 KiB
    // and a collector of at most its bound.
    void floodWithoutLineBreak()
    {
        ProcessOutputCollector collector(QStringLiteral("Test"), 60000);
        test::CollectingStream stream(collector);
        YtdlpManager engine;
        Received received;
        QByteArray block(4096, 'x');
        block[100] = '\xe2'; // a character cut by the piece bound now and then
        block[101] = '\x82';
        block[102] = '\xac';
        qsizetype total = 0;
        for (int i = 0; i < 1024; ++i) {
            for (const QString &piece : stream.feed(block)) {
                QVERIFY(piece.size() <= LineStream::maxLineLength);
                total += piece.size();
                handle(engine, piece, received);
            }
            QVERIFY(collector.characterCount() <= 60000);
        }
        for (const QString &piece : stream.finish())
            total += piece.size();
        QCOMPARE(total, qsizetype(1024) * (4096 - 2));
        QVERIFY(received.values.isEmpty());
        QVERIFY(received.lines.isEmpty());
    }

    void redactionsNeverReachTheLog()
    {
        const QString secret = QStringLiteral("http://user:pw@10.9.8.7:3128");
        const QString path = QStringLiteral("/home/someone/private cookies.txt");
        ProcessOutputCollector collector(QStringLiteral("DownloadOutput"), 60000);
        test::CollectingStream stream(collector, {QStringLiteral("user:pw@10.9.8.7:3128"), secret, path});
        QStringList pieces = stream.feed(
            QStringLiteral("[debug] Proxy map: {'all': '%1'}\n[debug] cookies %2 loa").arg(secret, path).toUtf8());
        pieces += stream.feed("ded\n");
        const QString all = pieces.join(QString());
        QVERIFY(!all.contains(QLatin1String("10.9.8.7")));
        QVERIFY(!all.contains(path));
        QCOMPARE(all.count(QLatin1String("<redacted>")), 2);
        QVERIFY(!collector.output().contains(QLatin1String("10.9.8.7")));
        const QString log = debugLogText();
        QVERIFY(log.contains(QLatin1String("[DownloadOutput] [debug] Proxy map: {'all': '<redacted>'}")));
        QVERIFY(!log.contains(QLatin1String("10.9.8.7")));
        QVERIFY(!log.contains(path));
    }

    // A line longer than the piece bound is cut, but never inside a secret,
    // wherever the secret falls and however the chunks arrive; and a short
    // secret's longer mark never takes a piece past the bound.
    void redactionSurvivesLongLines_data()
    {
        QTest::addColumn<qsizetype>("secretAt");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<bool>("ended");
        const qsizetype bound = LineStream::maxLineLength;
        for (const qsizetype offset : {qsizetype(-20), qsizetype(-1), qsizetype(0), qsizetype(-10)}) {
            for (const int chunk : {4096, 1 << 20}) {
                for (const bool ended : {true, false}) {
                    const QByteArray name = "secret at bound" + QByteArray::number(offset) + ", chunks of "
                        + QByteArray::number(chunk) + (ended ? ", line ended" : ", unended");
                    QTest::newRow(name.constData()) << bound + offset << chunk << ended;
                }
            }
        }
    }

    void redactionSurvivesLongLines()
    {
        QFETCH(qsizetype, secretAt);
        QFETCH(int, chunk);
        QFETCH(bool, ended);
        const QString secret = QStringLiteral("http://u:p4ssw0rd@10.9.8.7:3128");
        QString line(secretAt, u'x');
        line += secret + QString(3 * LineStream::maxLineLength, u'y');
        if (ended)
            line += u'\n';
        const QByteArray bytes = line.toUtf8();
        LineStream stream({secret});
        QStringList pieces;
        for (qsizetype at = 0; at < bytes.size(); at += chunk)
            pieces += stream.feed(bytes.mid(at, chunk));
        pieces += stream.finish();
        const QString all = pieces.join(QString());
        QVERIFY(!all.contains(QLatin1String("p4ssw0rd")));
        QCOMPARE(all.count(QLatin1String("<redacted>")), 1);
        for (const QString &piece : pieces)
            QVERIFY(!piece.contains(QLatin1String("10.9.8.7")) && !piece.contains(QLatin1String("u:p4")));
        QCOMPARE(all.size(), line.size() - secret.size() + 10);
    }

    void shortSecretsKeepPiecesInBounds()
    {
        // "<redacted>" is longer than what it replaces.
        const QString secret = QStringLiteral("pw");
        QString line;
        while (line.size() < 2 * LineStream::maxLineLength)
            line += secret + u' ';
        LineStream stream({secret});
        QStringList pieces = stream.feed(line.toUtf8());
        pieces += stream.finish();
        for (const QString &piece : pieces)
            QVERIFY2(piece.size() <= LineStream::maxLineLength, qPrintable(QString::number(piece.size())));
        const QString all = pieces.join(QString());
        QVERIFY(!all.contains(QLatin1String("pw ")));
        QCOMPARE(all.count(QLatin1String("<redacted>")), line.count(secret));
    }

    // The collector's cluster counting, which the output path leans on, agrees
    // with a plain boundary walk over the whole text.
    void collectorCountsClusters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("combining after ascii") << QString::fromUtf8("abe\u0301xy");
        QTest::newRow("crlf") << QStringLiteral("a\r\nb\r\r\n\n");
        QTest::newRow("keycap") << QString::fromUtf8("x#\uFE0F\u20E3 y");
        QTest::newRow("flags") << QString::fromUtf8("a\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7\U0001F1EAb");
        QTest::newRow("zwj family") << QString::fromUtf8("[\U0001F469\u200D\U0001F469\u200D\U0001F467] z");
        QTest::newRow("conjunct") << QString::fromUtf8("t \u0915\u094D\u0937 caf\u00e9 ok");
    }

    void collectorCountsClusters()
    {
        QFETCH(QString, text);
        QList<qsizetype> boundaries;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype position = 0;
        while ((position = finder.toNextBoundary()) != -1)
            boundaries << position;
        QCOMPARE(graphemes::count(text), int(boundaries.size()));
        for (int k = 1; k <= boundaries.size(); ++k)
            QCOMPARE(graphemes::offsetAfter(text, k), boundaries.at(k - 1));
        QCOMPARE(graphemes::offsetAfter(text, int(boundaries.size()) + 3), text.size());
    }

    void redactedArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("text");
        QTest::newRow("proxy and cookies")
            << QStringList{"-o", "%(title)s.%(ext)s", "--proxy", "http://1.2.3.4:8080", "--cookies",
                           "/tmp/c.txt", "--", "https://example.invalid/v"}
            << "-o %(title)s.%(ext)s --proxy <redacted> --cookies <redacted> -- https://example.invalid/v";
        QTest::newRow("marker after marker")
            << QStringList{"--proxy", "--cookies", "--cookies", "x"}
            << "--proxy <redacted> --cookies <redacted>";
        QTest::newRow("marker at the end") << QStringList{"-f", "best", "--proxy"} << "-f best --proxy";
        QTest::newRow("nothing secret") << QStringList{"--newline", "--", "-x"} << "--newline -- -x";
    }

    void redactedArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, text);
        QCOMPARE(run_secrets::redactedArguments(arguments), text);
    }
};

VEXLO_TEST_MAIN(TestYtdlpOutput)
#include "tst_ytdlp_output.moc"
