// The queue's values: the item and its stored JSON, the intake rules, the
// links file reader, the table model, the run's progress and the store's
// saves of changed entries.
#include "bulk/bulk_download_item.h"
#include "engine/media_details.h"
#include "bulk/bulk_download_table_model.h"
#include "bulk/bulk_queue_store.h"
#include "bulk/bulk_url_intake.h"
#include "bulk/run_progress.h"
#include "support/hostile_files.h"
#include "support/test_sandbox.h"
#include "support/tool_fixtures.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QtTest/QtTest>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Everything but link, status and progress is fixed, so tests can rely on 720p for video and 128k
// for audio. Two calls with the same link still give different entries, since make() draws a new
// id each time.
BulkDownloadItem sample(const QString &url, DownloadStatus status = DownloadStatus::pending,
                        double progress = 0)
{
    BulkDownloadItem item = BulkDownloadItem::make(url, QStringLiteral("MP4"),
                                                   QStringLiteral("720p"), QStringLiteral("128k"));
    item.status = status;
    item.progress = progress;
    return item;
}

// Serves twice: as the exact bytes the writer must produce, down to member order, upper-case id
// and escaped slashes, and as the sound entry that damagedData_data() spoils by text replacement.
// A replacement whose search text no longer occurs here changes nothing, so a change to this text
// has to be carried into those rows.
const QByteArray storedEntry = "{\"id\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\",\"url\":\"https:\\/\\/youtu.be\\/a\",\"status\":\"Pending\",\"progress\":0,\"format\":\"MP3\",\"videoQuality\":\"1080p\",\"audioQuality\":\"192k\"}";

} // namespace

// The tests run from single values up to the parts that work together: first the item and its JSON
// codec, then link intake and links files, then the table model, and last RunProgress and
// BulkQueueStore, which both work from a table's changes. No download is started. Most tests build
// entries with sample() and compare whole values; the store test compares the file's bytes with a
// fresh encoding of the expected list.
class BulkQueueValuesTest : public QObject
{
    Q_OBJECT

private slots:
    void statusTextsInOrder()
    {
        QStringList texts;
        for (DownloadStatus status : BulkDownloadItem::allStatuses())
            texts << BulkDownloadItem::statusText(status);
        QCOMPARE(texts, (QStringList{"Pending", "Downloading", "Completed", "Failed", "Cancelled", "Paused"}));
        // Stored files hold these texts, so each has to lead back to its own status. Matching is
        // by exact case: the lower-case form below gives no status at all.
        for (DownloadStatus status : BulkDownloadItem::allStatuses())
            QCOMPARE(BulkDownloadItem::statusFromText(BulkDownloadItem::statusText(status)), status);
        QVERIFY(!BulkDownloadItem::statusFromText(QStringLiteral("pending")));
    }

    void newEntryIsPendingWithAFreshId()
    {
        const BulkDownloadItem a = sample(QStringLiteral("https://youtu.be/a"));
        const BulkDownloadItem b = sample(QStringLiteral("https://youtu.be/a"));
        QCOMPARE(a.status, DownloadStatus::pending);
        QCOMPARE(a.progress, 0.0);
        QVERIFY(!a.id.isNull());
        // The link is the same in both, so identity rests on the id alone; the table, the run and
        // the store all tell entries apart by it.
        QVERIFY(a.id != b.id);
        QCOMPARE(a.shownQuality(), QStringLiteral("720p"));
    }

    void freshIdsAreDistinctRandomUuids()
    {
        QSet<QUuid> ids;
        for (int i = 0; i < 20000; ++i) {
            const QUuid id = sample(QStringLiteral("https://youtu.be/a")).id;
            // Version and variant are fixed bits inside the id, so a generator that merely filled
            // 16 random bytes would fail here for most ids, even with all 20000 distinct.
            QCOMPARE(id.version(), QUuid::Random);
            QCOMPARE(id.variant(), QUuid::DCE);
            ids.insert(id);
        }
        QCOMPARE(ids.size(), 20000);
    }

    void writerEmitsTheStoredForm()
    {
        // Built by hand because make() would give a random id, and the comparison below is byte
        // for byte. Status and progress are left at their defaults, which must come out as Pending
        // and 0.
        BulkDownloadItem item;
        item.id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
        item.url = QStringLiteral("https://youtu.be/a");
        item.format = QStringLiteral("MP3");
        item.videoQuality = QStringLiteral("1080p");
        item.audioQuality = QStringLiteral("192k");
        const auto encoded = bulk_queue_codec::encode({item});
        QVERIFY(encoded.error.isEmpty());
        QCOMPARE(encoded.data, QByteArray('[' + storedEntry + ']'));
        // An empty queue is still a valid document, an empty array, and not empty data, which is
        // what a failed encoding returns.
        QCOMPARE(bulk_queue_codec::encode({}).data, QByteArray("[]"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<double>("progress");
        QTest::newRow("plain") << QStringLiteral("https://www.youtube.com/watch?v=x&t=1") << 42.5;
        QTest::newRow("quotes and backslashes") << QStringLiteral("https://youtu.be/\"a\"\\b") << 0.1;
        QTest::newRow("control characters") << QStringLiteral("https://youtu.be/\x01\t\n") << 100.0;
        QTest::newRow("combining mark and right-to-left mark")
            << QStringLiteral("https://youtu.be/e\u0301\u200F") << 57.9;
        // The link needs a surrogate pair in UTF-16, and the progress of 1e-7 checks that a very
        // small number comes back exactly and isn't rounded to 0.
        QTest::newRow("beyond the basic plane") << QStringLiteral("https://youtu.be/\U0001F600") << 1e-7;
        QTest::newRow("lone high surrogate")
            << QStringLiteral("https://youtu.be/a") + QChar(0xD800) << 3.0;
        QTest::newRow("lone low surrogate before text")
            << QChar(0xDC00) + QStringLiteral("https://youtu.be/a") << 3.0;
        QTest::newRow("pair in the wrong order")
            << QStringLiteral("https://youtu.be/") + QChar(0xDE00) + QChar(0xD83D) << 3.0;
    }

    void roundTrip()
    {
        QFETCH(QString, url);
        QFETCH(double, progress);
        // The link under test is followed by two plain entries, so a badly escaped link that
        // swallowed what comes after it would show up as well.
        QList<BulkDownloadItem> items{sample(url, DownloadStatus::downloading, progress),
                                      sample(QStringLiteral("b"), DownloadStatus::cancelled),
                                      sample(QStringLiteral("c"), DownloadStatus::completed, 100)};
        const auto encoded = bulk_queue_codec::encode(items);
        // The stored form is a single line, even for the link that contains a line feed, which
        // therefore has to be escaped.
        QVERIFY(!encoded.data.contains('\n'));
        QCOMPARE(encoded.data.count("\\/"), encoded.data.count('/'));  // every slash escaped
        const auto decoded = bulk_queue_codec::decode(encoded.data);
        QVERIFY2(decoded.error.isEmpty(), qPrintable(decoded.error));
        QCOMPARE(decoded.items, items);
        // Any reader of JSON sees the same seven members.
        const QJsonObject first = QJsonDocument::fromJson(encoded.data).array().at(0).toObject();
        // Seven are the members that storedEntry shows. Title, yt-dlp's link and the track choice
        // are unset in these entries, and unset members are left out.
        QCOMPARE(first.keys().size(), 7);
        QCOMPARE(first.value(QStringLiteral("id")).toString(), items.first().idText());
        QCOMPARE(first.value(QStringLiteral("url")).toString(), url);
    }

    // yt-dlp's form of a playlist entry's link is kept beside the plain
    // link; a queue stored before holds it as the link and reads back plain.
    void ytDlpFormOfTheLink()
    {
        const QString plain = QStringLiteral("http://127.0.0.1/episodes/2.mp4");
        // The part from the # on is data yt-dlp attaches for itself. The window should show the
        // link without it, while yt-dlp must get it back unchanged, hence two members.
        const QString smuggled = plain + QStringLiteral("#__youtubedl_smuggle=%7B%22force_videoid%22%3A+%22item-2%22%7D");
        BulkDownloadItem item = sample(plain, DownloadStatus::pending);
        item.ytDlpURL = smuggled;
        const auto encoded = bulk_queue_codec::encode({item});
        const QJsonObject stored = QJsonDocument::fromJson(encoded.data).array().at(0).toObject();
        QCOMPARE(stored.value(QStringLiteral("url")).toString(), plain);
        QCOMPARE(stored.value(QStringLiteral("ytDlpURL")).toString(), smuggled);
        QCOMPARE(bulk_queue_codec::decode(encoded.data).items, QList<BulkDownloadItem>{item});

        // The whole smuggled link is put in url here, as a queue stored before would hold it.
        // Decoding cuts url back to the plain link, and ytDlpLink() still returns the full form.
        BulkDownloadItem earlier = sample(smuggled, DownloadStatus::pending);
        const auto decoded = bulk_queue_codec::decode(bulk_queue_codec::encode({earlier}).data);
        QCOMPARE(decoded.items.first().url, plain);
        QCOMPARE(decoded.items.first().ytDlpLink(), smuggled);
        // A fragment of the link's own stays in it.
        QCOMPARE(media_details::shownLink(plain + QStringLiteral("#t=30")), plain + QStringLiteral("#t=30"));
    }

    // The codec preference and audio language an entry was added with are
    // stored with it; a queue from before them reads back without.
    void trackChoiceIsStored()
    {
        BulkDownloadItem item = sample(QStringLiteral("http://127.0.0.1/a.mp4"), DownloadStatus::pending);
        item.codecPreference = QStringLiteral("Smallest (AV1/VP9/Opus where offered)");
        item.audioLanguage = QStringLiteral("pt-BR");
        const auto encoded = bulk_queue_codec::encode({item});
        const QJsonObject stored = QJsonDocument::fromJson(encoded.data).array().at(0).toObject();
        QCOMPARE(stored.value(QStringLiteral("codecPreference")).toString(), item.codecPreference);
        QCOMPARE(stored.value(QStringLiteral("audioLanguage")).toString(), item.audioLanguage);
        QCOMPARE(bulk_queue_codec::decode(encoded.data).items, QList<BulkDownloadItem>{item});

        const BulkDownloadItem earlier = sample(QStringLiteral("http://127.0.0.1/b.mp4"), DownloadStatus::pending);
        const QByteArray old = bulk_queue_codec::encode({earlier}).data;
        // The members are absent, not written as empty strings, so an entry without a track choice
        // has the same bytes as one stored before the choice existed.
        QVERIFY(!old.contains("codecPreference") && !old.contains("audioLanguage"));
        QCOMPARE(bulk_queue_codec::decode(old).items.first().codecPreference, QString());
    }

    void progressJsonCannotHoldIsAnEncodingError()
    {
        // JSON has no notation for NaN. The encoder gives up on the whole list and returns an
        // error with empty data, so a caller has to check the error before writing, or it would
        // replace a good file with nothing.
        const auto encoded = bulk_queue_codec::encode(
            {sample(QStringLiteral("a"), DownloadStatus::downloading, qQNaN())});
        QVERIFY(encoded.data.isEmpty());
        QVERIFY(!encoded.error.isEmpty());
    }

    void readerAcceptsAnyValidJson()
    {
        const QByteArray other = " [ { \"audioQuality\" : \"64k\", \"videoQuality\":\"Best\", \"format\":\"M4A\",\n            \"progress\": 4.25E1, \"status\":\"Downloading\", \"url\":\"https://you\\u0074u.be/a\", \"extra\": [1,2],\n            \"id\":\"0f8fad5b-d9cb-469f-a165-70867728950e\" } ] ";
        const auto decoded = bulk_queue_codec::decode(other);
        QVERIFY2(decoded.error.isEmpty(), qPrintable(decoded.error));
        QCOMPARE(decoded.items.size(), 1);
        const BulkDownloadItem &item = decoded.items.first();
        QCOMPARE(item.url, QStringLiteral("https://youtu.be/a"));
        QCOMPARE(item.progress, 42.5);
        QCOMPARE(item.status, DownloadStatus::downloading);
        QCOMPARE(item.idText(), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    }

    void damagedData_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("error");
        // replace() changes the array it is called on, so each row below works on a temporary copy
        // and this one stays whole for the next row.
        QByteArray entry = storedEntry;
        QTest::newRow("not JSON") << QByteArray("[{") << QStringLiteral("not valid JSON");
        QTest::newRow("not an array") << QByteArray("{}") << QStringLiteral("not a JSON array");
        QTest::newRow("element not an object") << QByteArray("[1]") << QStringLiteral("not an object");
        // A sound entry comes first and the damaged one second, so the message's "Entry 1" shows
        // that entries are counted from zero.
        QTest::newRow("missing videoQuality")
            << QByteArray('[' + entry + ',' + QByteArray(entry).replace(",\"videoQuality\":\"1080p\"", "") + ']')
            << QStringLiteral("Entry 1 has no member \"videoQuality\"");
        QTest::newRow("missing progress")
            << QByteArray('[' + QByteArray(entry).replace("\"progress\":0,", "") + ']')
            << QStringLiteral("no member \"progress\"");
        QTest::newRow("progress as text")
            << QByteArray('[' + QByteArray(entry).replace("\"progress\":0", "\"progress\":\"0\"") + ']')
            << QStringLiteral("\"progress\" is not a number");
        QTest::newRow("unknown status")
            << QByteArray('[' + QByteArray(entry).replace("Pending", "Waiting") + ']')
            << QStringLiteral("\"Waiting\" is not a download status");
        QTest::newRow("status in lower case")
            << QByteArray('[' + QByteArray(entry).replace("Pending", "pending") + ']')
            << QStringLiteral("is not a download status");
        QTest::newRow("bytes of a surrogate, which UTF-8 cannot hold")
            << QByteArray('[' + QByteArray(entry).replace("youtu.be\\/a", "youtu.be\\/\xed\xa0\x80") + ']')
            << QStringLiteral("invalid UTF8 string");
        // Without its first group the id has four groups instead of five. It is refused, not
        // replaced by a new id, which would break the link to anything kept under the old one.
        QTest::newRow("id not a UUID")
            << QByteArray('[' + QByteArray(entry).replace("0F8FAD5B-", "") + ']')
            << QStringLiteral("is not a UUID");
    }

    void damagedData()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, error);
        const auto decoded = bulk_queue_codec::decode(data);
        // One bad entry rejects the list as a whole, including sound entries before it, so a
        // caller never mistakes part of a queue for all of it.
        QVERIFY(decoded.items.isEmpty());
        QVERIFY2(decoded.error.contains(error), qPrintable(decoded.error));
    }

    void intake_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("accepted");
        const QString a = QStringLiteral("https://www.youtube.com/watch?v=a");
        const QString b = QStringLiteral("https://youtu.be/b");
        const QString c = QStringLiteral("http://m.youtube.com/watch?v=c");
        QTest::newRow("padded lines") << QStringLiteral(" \t") + a + QStringLiteral("  \n") + b
                                                 + QStringLiteral("\n") + c
                                      << QStringList{a, b, c};
        QTest::newRow("CRLF") << a + QStringLiteral("\r\n") + b + QStringLiteral("\r\n") << QStringList{a, b};
        // Line separator, next line and vertical tab end a piece just as a line feed does; text
        // pasted from other programs may contain them.
        QTest::newRow("other line separators")
            << a + QChar(0x2028) + b + QChar(0x85) + c + QChar(0x0B) << QStringList{a, b, c};
        QTest::newRow("no-break space and ideographic space trimmed")
            << QStringLiteral("\u00A0\u3000") + a + QStringLiteral("\u2003") << QStringList{a};
        // This row and the next each meet one of the two conditions, a scheme and a known domain;
        // a piece needs both.
        QTest::newRow("domain without scheme") << QStringLiteral("www.youtube.com/watch?v=a") << QStringList{};
        QTest::newRow("scheme without domain") << QStringLiteral("https://example.com/a") << QStringList{};
        // The comparison is case-sensitive, so a link typed in capitals is turned down even though
        // its host would resolve.
        QTest::newRow("capitals") << QStringLiteral("HTTPS://WWW.YOUTUBE.COM/WATCH?V=A") << QStringList{};
        // A piece is accepted for containing a scheme and a domain, not for being a well-formed
        // URL, and is passed on with its surrounding words. Code after this step can't assume that
        // an accepted piece parses.
        QTest::newRow("words around a link count")
            << QStringLiteral("see https://youtu.be/x now") << QStringList{QStringLiteral("see https://youtu.be/x now")};
        // The rules judge each piece by itself; telling repeats apart is the job of LinkSet,
        // tested further down.
        QTest::newRow("duplicates kept here") << a + QStringLiteral("\n") + a << QStringList{a, a};
        QTest::newRow("nothing acceptable") << QStringLiteral("\n\n  \nhello") << QStringList{};
    }

    void intake()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, accepted);
        QCOMPARE(UrlIntakeRules().acceptedPieces(text), accepted);
    }

    void domainsAreConfiguration()
    {
        UrlIntakeRules rules;
        // The assignment replaces the built-in list and doesn't add to it, which is why youtu.be
        // is refused afterwards. The port after the address does no harm to the match.
        rules.domains = {QStringLiteral("127.0.0.1")};
        QVERIFY(rules.accepts(QStringLiteral("http://127.0.0.1:8000/clip.mp4")));
        QVERIFY(!rules.accepts(QStringLiteral("https://youtu.be/a")));
    }

    void splitEndsAPieceAtEveryNewline()
    {
        // Carriage return and line feed each end a piece, so a CRLF leaves an empty piece between
        // a and b. The intake rules drop such pieces, as the CRLF row above shows.
        QCOMPARE(bulk_intake::splitAtNewlines(QStringLiteral("a\r\nb")),
                 (QStringList{"a", "", "b"}));
        QCOMPARE(bulk_intake::splitAtNewlines(QStringLiteral("one")), QStringList{"one"});
        // Empty text yields no pieces at all, whereas QString::split() would yield one empty
        // piece.
        QCOMPARE(bulk_intake::splitAtNewlines(QString()), QStringList{});
    }

    void duplicatesByCanonicalEquivalence()
    {
        // insert() returns whether the link was new. An é as one character and as e with a
        // combining accent are canonically equivalent, so the second insert is refused.
        bulk_intake::LinkSet links;
        QVERIFY(links.insert(QStringLiteral("https://youtu.be/caf\u00E9")));
        QVERIFY(!links.insert(QStringLiteral("https://youtu.be/cafe\u0301")));
        // From here on every link counts as new: a difference in case, a trailing slash, a query
        // or an invisible direction mark may lead to another address, so none of them is folded
        // away.
        QVERIFY(links.insert(QStringLiteral("https://youtu.be/CAF\u00C9")));
        QVERIFY(links.insert(QStringLiteral("https://youtu.be/caf\u00E9/")));
        QVERIFY(links.insert(QStringLiteral("https://youtu.be/caf\u00E9?t=1")));
        QVERIFY(links.insert(QStringLiteral("https://youtu.be/caf\u00E9\u200F")));
    }

    void linksFileEncodings_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("text");
        // The é is what tells the encodings apart, since plain ASCII has the same bytes in UTF-8
        // and Latin-1. In Latin-1 it is the single byte E9, which in UTF-8 would have to be
        // followed by two continuation bytes; a line feed follows instead, so the data can't be
        // UTF-8.
        const QString links = QStringLiteral("https://youtu.be/caf\u00E9\nhttps://youtu.be/b\n");
        const auto encoded = [&links](QStringConverter::Encoding encoding, bool mark) {
            QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom
                                                  : QStringConverter::Flag::Default);
            return QByteArray(encoder.encode(links));
        };
        QTest::newRow("UTF-8") << encoded(QStringConverter::Utf8, false) << links;
        QTest::newRow("UTF-8 with mark") << encoded(QStringConverter::Utf8, true) << links;
        QTest::newRow("UTF-16LE with mark") << encoded(QStringConverter::Utf16LE, true) << links;
        QTest::newRow("UTF-16BE with mark") << encoded(QStringConverter::Utf16BE, true) << links;
        // No mark names the encoding here. The data is mostly ASCII letters, each followed by a
        // zero byte, and reading it as UTF-8 would leave those zeros in the text.
        QTest::newRow("UTF-16LE without mark") << encoded(QStringConverter::Utf16LE, false) << links;
        QTest::newRow("Latin-1") << encoded(QStringConverter::Latin1, false) << links;
        QTest::newRow("empty") << QByteArray() << QString();
    }

    void linksFileEncodings()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, text);
        const auto file = bulk_intake::decodeLinksText(data);
        QVERIFY2(file.error.isEmpty(), qPrintable(file.error));
        QCOMPARE(file.text, text);
    }

    void unusableLinksFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("links-files"));
        QFile binary(folder + QStringLiteral("/binary.txt"));
        QVERIFY(binary.open(QIODevice::WriteOnly));
        QByteArray bytes;
        // 7919 is odd and so shares no factor with 256: every 256 steps run through all byte
        // values once, and 4096 bytes hold each value 16 times. The content is binary beyond doubt
        // and the same on every run.
        for (int i = 0; i < 4096; ++i)
            bytes.append(char((i * 7919) % 256));
        binary.write(bytes);
        binary.close();
        QFile huge(folder + QStringLiteral("/huge.txt"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // resize() sets the length without the test having to write 100 MB.
        QVERIFY(huge.resize(100LL * 1024 * 1024));
        huge.close();
        QTest::newRow("binary") << binary.fileName() << QStringLiteral("not a text file");
        QTest::newRow("100 MB") << huge.fileName() << QStringLiteral("larger than");
        QTest::newRow("gone") << folder + QStringLiteral("/gone.txt") << QStringLiteral("No such file");
        // The row leaves the wording open, as an empty text is contained in any message; the
        // test's separate check still demands that there is one.
        QTest::newRow("a folder") << folder << QString();
        for (const auto &[name, path] : makeHostileFiles(folder))
            QTest::newRow(name) << path << QStringLiteral("It is not a regular file.");
    }

    void unusableLinksFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        QElapsedTimer timer;
        timer.start();
        const auto file = bulk_intake::readLinksFile(path);
        QVERIFY(!file.error.isEmpty());
        QVERIFY2(file.error.contains(error), qPrintable(file.error));
        QVERIFY(file.text.isEmpty());
        // The background reader must refuse the same file for the same reason. waitFor() keeps the
        // event loop running until the coroutine has finished.
        const auto later = QCoro::waitFor(bulk_intake::readLinksFileInBackground(path));
        QCOMPARE(later.error, file.error);
    }

    void tableShowsTheEntries()
    {
        BulkDownloadTableModel table;
        // An audio format beside the default video one: the Quality column has to show 128k for
        // this entry and 720p for the other, though both hold both values.
        BulkDownloadItem audio = sample(QStringLiteral("https://youtu.be/a"), DownloadStatus::failed, 57.9);
        audio.format = QStringLiteral("M4A");
        audio.title = QStringLiteral("A Song");
        table.setItems({sample(QStringLiteral("https://youtu.be/v"), DownloadStatus::downloading, 57.9), audio});
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.columnCount(), 7);
        QStringList header;
        for (int c = 0; c < 7; ++c)
            header << table.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(header, (QStringList{"URL", "Title", "Format", "Quality", "Status", "Progress", "Details"}));
        const auto row = [&table](int r) {
            QStringList cells;
            for (int c = 0; c < 7; ++c)
                cells << table.index(r, c).data().toString();
            return cells;
        };
        // 57.9 is shown as 57%: the fraction is cut off, not rounded, so 100% can't appear before
        // an entry has really got there.
        QCOMPARE(row(0), (QStringList{"https://youtu.be/v", "", "MP4", "720p", "Downloading", "57%", ""}));
        QCOMPARE(row(1), (QStringList{"https://youtu.be/a", "A Song", "M4A", "128k", "Failed", "57%", ""}));
        // A failure's reason: in its column, and whole in every cell's tooltip.
        const QString reason = QStringLiteral("This video is private. Ask its owner for access, or "
                                              "sign in with an account that has it.");
        QVERIFY(table.setDetail(audio.id, reason));
        QCOMPARE(table.index(1, BulkDownloadTableModel::detailColumn).data().toString(), reason);
        for (int c = 0; c < BulkDownloadTableModel::columnCount_; ++c)
            QCOMPARE(table.index(1, c).data(Qt::ToolTipRole).toString(), reason);
        // The other entry has no detail, so its URL cell's tooltip gives the link.
        QCOMPARE(table.index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("https://youtu.be/v"));
        // The role hands out the exact number, for use where the cut-off text would be too coarse.
        QCOMPARE(table.index(0, BulkDownloadTableModel::progressColumn).data(BulkDownloadTableModel::progressRole).toDouble(), 57.9);
        QCOMPARE(BulkDownloadTableModel::progressText(100), QStringLiteral("100%"));
        QCOMPARE(BulkDownloadTableModel::progressText(0.99), QStringLiteral("0%"));
    }

    // A progress tick repaints the progress cell alone and is no change of
    // what the window enables; a status change repaints the row.
    void aChangeToOneEntryRepaintsOneRow()
    {
        BulkDownloadTableModel table;
        QList<BulkDownloadItem> items;
        for (int i = 0; i < 5; ++i)
            items << sample(QStringLiteral("https://youtu.be/%1").arg(i));
        table.setItems(items);
        QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&table, &QAbstractItemModel::modelReset);
        QSignalSpy itemsChanged(&table, &BulkDownloadTableModel::itemsChanged);
        QSignalSpy statusChanged(&table, &BulkDownloadTableModel::statusChanged);
        QSignalSpy progressChanged(&table, &BulkDownloadTableModel::progressChanged);
        const QUuid id = items.at(3).id;
        // Four changes that alternate between the two kinds: progress alone, then Pending to
        // Downloading at the same 12.5, then the same status with 50, then Completed. The second
        // and fourth change the status and repaint the row; the first and third repaint one cell,
        // although the third goes through setStatus().
        QVERIFY(table.setProgress(id, 12.5));
        QVERIFY(table.setStatus(id, DownloadStatus::downloading, 12.5));
        QVERIFY(table.setStatus(id, DownloadStatus::downloading, 50));
        QVERIFY(table.setStatus(id, DownloadStatus::completed, 100));
        // Arguments 0 and 1 of dataChanged are the top left and bottom right index, so the pair is
        // the first and last column repainted.
        const auto columns = [&changed](int i) {
            return QPair<int, int>(changed.at(i).at(0).toModelIndex().column(),
                                   changed.at(i).at(1).toModelIndex().column());
        };
        QCOMPARE(changed.size(), 4);
        const QPair<int, int> cell(BulkDownloadTableModel::progressColumn, BulkDownloadTableModel::progressColumn);
        const QPair<int, int> row(0, BulkDownloadTableModel::columnCount_ - 1);
        QCOMPARE(columns(0), cell);
        QCOMPARE(columns(1), row);
        QCOMPARE(columns(2), cell);
        QCOMPARE(columns(3), row);
        for (const auto &signal : changed) {
            QCOMPARE(signal.at(0).toModelIndex().row(), 3);
            QCOMPARE(signal.at(1).toModelIndex().row(), 3);
        }
        QCOMPARE(progressChanged.size(), 2);
        QCOMPARE(statusChanged.size(), 2);
        QCOMPARE(statusChanged.first().first().toUuid(), id);
        // itemsChanged comes with the two status changes and not with the two ticks. Work attached
        // to it therefore doesn't run for every bit of progress.
        QCOMPARE(itemsChanged.size(), 2);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(table.count(DownloadStatus::completed), 1);
        QCOMPARE(table.count(DownloadStatus::pending), 4);
        // An unknown id is answered with false, so a late tick for an entry already removed does
        // no harm.
        QVERIFY(!table.setProgress(QUuid::createUuid(), 1));
    }

    void removeKeepsOrderAndFindsByIdAfterwards()
    {
        BulkDownloadTableModel table;
        QList<BulkDownloadItem> items;
        for (int i = 0; i < 5; ++i)
            items << sample(QStringLiteral("https://youtu.be/%1").arg(i));
        table.setItems(items);
        table.remove({items.at(1).id, items.at(3).id});
        QCOMPARE(table.size(), 3);
        QCOMPARE(table.items().at(1).url, items.at(2).url);
        // Removing positions 1 and 3 moves the last entry from 4 to 2. A lookup by id that still
        // held the old positions would return the wrong row or one past the end.
        QCOMPARE(table.positionOf(items.at(4).id), 2);
        QCOMPARE(table.positionOf(items.at(1).id), -1);
    }

    // The run's fraction follows each status change and progress tick of
    // its own entries alone; an entry that left the queue counts as ended.
    void runProgressKeepsRunningTotals()
    {
        BulkDownloadTableModel table;
        QList<BulkDownloadItem> items;
        for (int i = 0; i < 5; ++i)
            items << sample(QStringLiteral("https://youtu.be/%1").arg(i));
        table.setItems(items);
        // Keeps following the table after construction, so the table has to outlive it; being
        // declared first, it does.
        RunProgress progress(&table);
        progress.start({items.at(0).id, items.at(1).id, items.at(2).id, items.at(3).id});
        QCOMPARE(progress.fraction(), 0.0);
        table.setStatus(items.at(0).id, DownloadStatus::downloading, 0);
        table.setProgress(items.at(0).id, 50);
        // Each of the four entries weighs a quarter, and the running one is half done: 0.5 / 4 =
        // 0.125.
        QCOMPARE(progress.fraction(), 0.5 / 4);
        table.setStatus(items.at(0).id, DownloadStatus::completed, 100);
        table.setStatus(items.at(1).id, DownloadStatus::failed, 0);
        table.setProgress(items.at(4).id, 70); // not in the run
        // Completed and Failed both count as a full entry, the failed one despite its progress of
        // 0. The first entry's earlier half is replaced by 1, not added to it, which gives 2 and
        // not 2.5.
        QCOMPARE(progress.fraction(), 2.0 / 4);
        QCOMPARE(progress.endedCount(), 2);
        table.remove({items.at(2).id});
        QCOMPARE(progress.fraction(), 3.0 / 4);
        // Start All puts unfinished entries back as one change.
        table.setStatusWhere([](const BulkDownloadItem &item) { return item.status == DownloadStatus::failed; },
                             DownloadStatus::pending, 0);
        // The failed entry is Pending again and gives its share back, so the total falls from 3 to
        // 2. The removed entry stays counted.
        QCOMPARE(progress.fraction(), 2.0 / 4);
        table.setStatus(items.at(3).id, DownloadStatus::cancelled, 0);
        table.setStatus(items.at(1).id, DownloadStatus::completed, 100);
        // Cancelled counts as ended too: with the removed entry and the two completed ones that
        // makes 4 of 4. The comparison is exact, so the running total must not have drifted.
        QCOMPARE(progress.fraction(), 1.0);
    }

    // A save of the changed entries writes what a whole save of the queue
    // writes, counts as stored while it waits, and is refused for another
    // arrangement of the queue.
    void savedChangesMakeTheWholeFile()
    {
        // A queue left by an earlier test would otherwise be what the store starts from.
        QFile::remove(BulkQueueStore::defaultFilePath());
        BulkDownloadTableModel table;
        QList<BulkDownloadItem> items;
        for (int i = 0; i < 50; ++i)
            items << sample(QStringLiteral("https://youtu.be/%1").arg(i));
        table.setItems(items);
        BulkQueueStore store;
        // The shape goes along with the entries so that the store can later tell whether a list of
        // changes belongs to the arrangement it wrote.
        store.save(table.items(), table.shape());
        BulkQueueStore::flushAll();
        QCOMPARE(readFile(store.filePath()), bulk_queue_codec::encode(table.items()).data);

        table.setStatus(items.at(3).id, DownloadStatus::completed, 100);
        table.setTitle(items.at(40).id, QStringLiteral("Forty"));
        table.setProgress(items.at(41).id, 12.5);
        // Taking the changes empties the table's list, and this first batch is dropped on purpose
        // of the comparison: the 12.5 of entry 41 never reaches the store, so the expected list
        // below keeps it at 0. A caller that takes changes has to save them.
        QCOMPARE(table.takeChanged().size(), 3);
        table.setStatus(items.at(3).id, DownloadStatus::failed, 0);
        table.setTitle(items.at(40).id, QStringLiteral("Forty \"quoted\" / slashed"));
        const QList<BulkDownloadItem> changed = table.takeChanged();
        QCOMPARE(changed.size(), 2);
        QVERIFY(table.takeChanged().isEmpty());
        // Two saves of changes, and a load before they are written.
        QVERIFY(store.saveChanges(table.shape(), changed.mid(0, 1)));
        QVERIFY(store.saveChanges(table.shape(), changed.mid(1)));
        // Nothing has been flushed since the two saves, so load() has to lay the waiting changes
        // over what was stored before; reading the file alone could return the old entries.
        BulkQueueStore::Loaded waiting = store.load();
        QList<BulkDownloadItem> expected = items;
        expected[3].status = DownloadStatus::failed;
        // Quotes and a slash need escaping, so an entry written by itself must go through the same
        // rules as a whole encoding to give equal bytes.
        expected[40].title = QStringLiteral("Forty \"quoted\" / slashed");
        QCOMPARE(waiting.items, expected);
        BulkQueueStore::flushAll();
        QCOMPARE(readFile(store.filePath()), bulk_queue_codec::encode(expected).data);

        // Another table, or this one after entries came, saves whole.
        BulkDownloadTableModel other;
        other.setItems(items);
        // The entries are the same, but the shape belongs to a table and its arrangement, not to
        // the content. On false the caller has to fall back to save().
        QVERIFY(!store.saveChanges(other.shape(), other.items().mid(0, 1)));
        const quint64 before = table.shape();
        table.append({sample(QStringLiteral("https://youtu.be/new"))});
        QVERIFY(table.shape() != before);
        // After an append the changes are no use on their own, since the store has no place for
        // the new entry; the list stays empty and a whole save is due.
        QVERIFY(table.takeChanged().isEmpty());
        QVERIFY(!store.saveChanges(table.shape(), table.items().mid(0, 1)));
        BulkQueueStore::flushAll();
        // The file is as it was before the two refused saves, so a refusal leaves nothing waiting
        // to be written.
        QCOMPARE(readFile(store.filePath()), bulk_queue_codec::encode(expected).data);
    }
};

VEXLO_TEST_MAIN(BulkQueueValuesTest)
#include "tst_bulk_queue_values.moc"
