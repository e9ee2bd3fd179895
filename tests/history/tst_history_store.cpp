// The history's SQLite file: rows kept and found exactly, the search's words
// never read as query syntax, migration from the first schema, and files it
// cannot use (damaged, newer, read-only, locked) left unharmed.
#include "history/history_database.h"
#include "history/history_import.h"
#include "history/history_search.h"
#include "history/history_store.h"
#include "support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>

#include <QCoroTask>

#include <unistd.h>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Exercises the history store on files of its own: each test makes a fresh folder in the sandbox,
// opens a store there, adds made-up records and reads them back by a search for ids followed by a
// load of the entries. Tests about existing files first prepare one by raw SQL, raw bytes, an
// earlier store or changed permissions, then open the store on it and look at both the rows and
// problem(). Rows come back newest first, so expected lists run against the order of adding.
// Wherever something other than the store reads the file, flush() comes before it.
DownloadRecord record(const QString &title, const QString &link = QStringLiteral("http://127.0.0.1/v"))
{
    DownloadRecord r;
    r.link = link;
    r.title = title;
    r.uploader = QStringLiteral("Someone");
    r.started = QDateTime::currentDateTimeUtc().addSecs(-5);
    r.ended = QDateTime::currentDateTimeUtc();
    r.ytDlpVersion = QStringLiteral("yt-dlp 2026.10.26, stable channel");
    return r;
}

// Empty text lists the whole history. A search that gives no result becomes an empty list, so
// tests that expect no rows also look at problem() where the reason matters.
QList<HistoryEntry> allRows(HistoryStore &store, const QString &text = {})
{
    HistoryQuery query;
    query.text = text;
    const std::optional<HistoryResults> found = QCoro::waitFor(store.search(query));
    return found ? QCoro::waitFor(store.entries(found->ids)) : QList<HistoryEntry>{};
}

QStringList titles(const QList<HistoryEntry> &rows)
{
    QStringList found;
    for (const HistoryEntry &row : rows)
        found << row.record.title;
    return found;
}

QString freshPath(const QString &name)
{
    // Only the folder exists afterwards, not the file, so a store opened here starts a new history
    // unless the test writes one first.
    return Sandbox::current().makeFolder(name) + QStringLiteral("/history.sqlite");
}

// A file as the first schema made it, with one row.
void writeFirstSchema(const QString &path)
{
    {
        // A named connection leaves Qt's default one alone. The inner block ends the database and
        // query objects before removeDatabase, which Qt requires: a connection still referred to
        // would count as in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("first"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE option_sets (id INTEGER PRIMARY KEY, json TEXT NOT NULL UNIQUE)")));
        QVERIFY(query.exec(QStringLiteral(
            "CREATE TABLE entries (id INTEGER PRIMARY KEY, link TEXT NOT NULL, title TEXT NOT NULL, "
            "uploader TEXT NOT NULL, duration REAL, options INTEGER, started INTEGER, ended INTEGER NOT NULL, "
            "outcome TEXT NOT NULL, reason TEXT NOT NULL, files TEXT NOT NULL, size INTEGER NOT NULL, "
            "yt_dlp TEXT NOT NULL, archive_id TEXT NOT NULL)")));
        QVERIFY(query.exec(QStringLiteral("CREATE INDEX entries_ended ON entries (ended)")));
        // The row has no options (NULL) and keeps its one file as JSON, with the size 42 both
        // there and in the size column. The migration must carry these values over.
        QVERIFY(query.exec(QStringLiteral(
            "INSERT INTO entries VALUES (1, 'http://127.0.0.1/old', 'An Old Talk', 'Old Channel', 12, NULL, "
            "1700000000000, 1700000005000, 'saved', '', '[{\"path\":\"/nowhere/old.mp4\",\"size\":42}]', 42, "
            "'yt-dlp 2023.03.04, stable channel', '')")));
        // The schema number lives in SQLite's user_version, which is 0 in a file that never set
        // it. Without this line the file would not count as one of the first schema.
        QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = 1")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("first"));
}

} // namespace

class HistoryStoreTest : public QObject
{
    Q_OBJECT

private slots:
    // Each title holds characters that mean something to SQL, to full-text queries or to LIKE, and
    // the search is a piece of that title. Some pieces are left unbalanced, such as an opening
    // quote or bracket without its partner, since that is what a parser would stumble on.
    void rowsAreKeptExactly_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("search");
        QTest::newRow("quotes") << QStringLiteral("It's \"quoted\" 'twice'") << QStringLiteral("\"quoted");
        QTest::newRow("sql") << QStringLiteral("Robert'); DROP TABLE entries;--") << QStringLiteral("DROP");
        QTest::newRow("query syntax") << QStringLiteral("NEAR(a b) OR title:* AND -x") << QStringLiteral("NEAR(a");
        // The search lacks the last letter of the second word, so it must match by a word's start
        // in this script too.
        QTest::newRow("right to left") << QStringLiteral("שלום עולם مرحبا") << QStringLiteral("مرحب");
        // The search is a symbol without letters or digits, yet it has to find its row.
        QTest::newRow("emoji") << QStringLiteral("Cats 🐈‍⬛ and dogs 🐕") << QStringLiteral("🐕");
        QTest::newRow("newlines") << QStringLiteral("first line\nsecond line\r\nthird") << QStringLiteral("second");
        QTest::newRow("percent") << QStringLiteral("100% _wild_ cards") << QStringLiteral("100%");
    }

    void rowsAreKeptExactly()
    {
        QFETCH(QString, title);
        QFETCH(QString, search);
        // The data tag goes into the folder name, so each data row gets a file of its own and no
        // rows from the one before.
        HistoryStore store(freshPath(QStringLiteral("exact-") + QString::fromLatin1(QTest::currentDataTag())));
        DownloadRecord kept = record(title);
        // The title is made part of the path as well, so quotes and line breaks also pass through
        // the way file lists are stored. No such file exists, and the given size 1234 must come
        // back unchanged.
        kept.files << QStringLiteral("/downloads/") + title + QStringLiteral(".mp4");
        kept.sizes << 1234;
        store.add(kept);
        // A second row that should not match; without it a search that ignored its text would
        // pass.
        store.add(record(QStringLiteral("Something else entirely")));
        const QList<HistoryEntry> found = allRows(store, search);
        QCOMPARE(titles(found), QStringList{title});
        QCOMPARE(found.first().record.files, kept.files);
        QCOMPARE(found.first().record.sizes, kept.sizes);
        QCOMPARE(found.first().record.link, kept.link);
        QCOMPARE(allRows(store).size(), 2);
        QVERIFY(store.problem().isEmpty());
    }

    void searchWords_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a word's start") << QStringLiteral("talk") << QStringList{QStringLiteral("A Talk on Rust")};
        // Both words must match, in either order: "rust" is found in the title, and "a" is the
        // start of "A".
        QTest::newRow("two words, any order") << QStringLiteral("rust a") << QStringList{QStringLiteral("A Talk on Rust")};
        QTest::newRow("any case, no accents") << QStringLiteral("CAFE") << QStringList{QStringLiteral("Café Concert")};
        // The name comes from record(), which gives it to both rows, so both are found, the later
        // one first.
        QTest::newRow("uploader") << QStringLiteral("someone") << QStringList{QStringLiteral("Café Concert"), QStringLiteral("A Talk on Rust")};
        // The two links differ only in their last part, abc against xyz, so the shared pieces of
        // the address must not be enough for a match.
        QTest::newRow("a pasted link") << QStringLiteral("http://127.0.0.1/watch?v=abc") << QStringList{QStringLiteral("Café Concert")};
        // Text without a single word finds nothing, unlike empty text, which lists everything.
        QTest::newRow("only punctuation") << QStringLiteral("\" * ( )") << QStringList{};
        QTest::newRow("a lone quote and word") << QStringLiteral("\"talk") << QStringList{QStringLiteral("A Talk on Rust")};
    }

    void searchWords()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        HistoryStore store(freshPath(QStringLiteral("words-") + QString::fromLatin1(QTest::currentDataTag())));
        store.add(record(QStringLiteral("A Talk on Rust"), QStringLiteral("http://127.0.0.1/watch?v=xyz")));
        store.add(record(QStringLiteral("Café Concert"), QStringLiteral("http://127.0.0.1/watch?v=abc")));
        QCOMPARE(titles(allRows(store, typed)), expected);
    }

    void removeAndClear()
    {
        HistoryStore store(freshPath(QStringLiteral("remove")));
        // All three share the default link, so equal links must stay separate rows. They may also
        // end in the same millisecond, and the order Three, Two, One must hold even then.
        for (const char *title : {"One", "Two", "Three"})
            store.add(record(QLatin1String(title)));
        const QList<HistoryEntry> rows = allRows(store);
        QCOMPARE(titles(rows), (QStringList{QStringLiteral("Three"), QStringLiteral("Two"), QStringLiteral("One")}));
        QCoro::waitFor(store.remove({rows.at(1).id}));
        QCOMPARE(titles(allRows(store)), (QStringList{QStringLiteral("Three"), QStringLiteral("One")}));
        // The removed row must be gone from the search as well as from the list.
        QCOMPARE(allRows(store, QStringLiteral("two")).size(), 0);
        QCoro::waitFor(store.clear());
        QCOMPARE(allRows(store).size(), 0);
    }

    void missingFileIsShown()
    {
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("missing"));
        const QString file = folder + QStringLiteral("/clip.mp4");
        QFile made(file);
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.write("12345");
        made.close();
        HistoryStore store(folder + QStringLiteral("/history.sqlite"));
        DownloadRecord saved = record(QStringLiteral("Clip"));
        saved.files << file;
        // A size of -1 leaves it to the store to look at the file: the five bytes written above
        // come back as 5.
        saved.sizes << -1;
        store.add(saved);
        QList<HistoryEntry> rows = allRows(store);
        QCOMPARE(rows.first().record.sizes, QList<qint64>{5});
        QVERIFY(!rows.first().fileMissing);
        QCOMPARE(QCoro::waitFor(store.savedPaths()), QStringList{file});
        // The next call reads the file by its path, without this store object, so the row has to
        // be on disk first.
        store.flush();
        QCOMPARE(HistoryStore::savedPathsIn(store.filePath()), QStringList{file});
        QVERIFY(QFile::remove(file));
        // Nothing was told to the store about the deletion; the missing state is worked out when
        // the rows are read again.
        rows = allRows(store);
        QVERIFY(rows.first().fileMissing);
    }

    void firstSchemaMigrates()
    {
        const QString path = freshPath(QStringLiteral("first-schema"));
        writeFirstSchema(path);
        bool imported = false;
        // The callback supplies the first rows of a new history. The file already holds one, so it
        // must not be called; the flag is checked after the searches have answered, when the file
        // has surely been opened.
        HistoryStore store(path, [&imported] {
            imported = true;
            return QList<DownloadRecord>{};
        });
        store.add(record(QStringLiteral("A New Talk")));
        QCOMPARE(titles(allRows(store)), (QStringList{QStringLiteral("A New Talk"), QStringLiteral("An Old Talk")}));
        // The old row is found by the search the second schema brought.
        const QList<HistoryEntry> old = allRows(store, QStringLiteral("old channel"));
        QCOMPARE(titles(old), QStringList{QStringLiteral("An Old Talk")});
        QCOMPARE(old.first().record.sizes, QList<qint64>{42});
        QCOMPARE(old.first().record.durationSeconds, 12.0);
        QVERIFY(!imported); // there was a history already
        store.flush();
        // A second look through a separate database object: the old row and the new one must both
        // be in the file.
        HistoryDatabase reopened(path);
        QVERIFY(reopened.open());
        QCOMPARE(reopened.count(), 2);
    }

    void newFileTakesTheImport()
    {
        const QString folder = Sandbox::current().makeFolder(QStringLiteral("import"));
        QFile archive(folder + QStringLiteral("/archive.txt"));
        QVERIFY(archive.open(QIODevice::WriteOnly));
        archive.write("youtube dQw4w9WgXcQ\ngeneric clip\nyoutube queuedOne11\n");
        archive.close();
        const QList<history_import::QueueEntry> completed{
            {QStringLiteral("https://www.youtube.com/watch?v=queuedOne11"), QStringLiteral("From the Queue"),
             QStringLiteral("MP4"), QStringLiteral("720p"), QStringLiteral("192k")}};
        const QString archivePath = archive.fileName();
        // The callback holds copies of the queue list and the path, so it does not lean on when
        // the store calls it.
        HistoryStore store(folder + QStringLiteral("/history.sqlite"), [completed, archivePath] {
            return history_import::firstRows(completed, QDateTime::currentDateTimeUtc(), archivePath);
        });
        const QList<HistoryEntry> rows = allRows(store);
        // Three archive lines and one queue entry make four inputs but three rows: queuedOne11
        // stands in both the archive and the queue.
        QCOMPARE(rows.size(), 3);
        QStringList links;
        for (const HistoryEntry &row : rows)
            links << row.record.link;
        QVERIFY(links.contains(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ")));
        QVERIFY(links.contains(QStringLiteral("https://www.youtube.com/watch?v=queuedOne11")));
        const QList<HistoryEntry> queued = allRows(store, QStringLiteral("queue"));
        QCOMPARE(queued.size(), 1);
        // The archive line holds no quality, so 720p shows that the row was built from the queue
        // entry.
        QCOMPARE(queued.first().record.options.videoQuality, QStringLiteral("720p"));
    }

    void damagedFileIsKeptAside()
    {
        const QString path = freshPath(QStringLiteral("damaged"));
        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // The first 16 bytes are SQLite's own file header, with the zero byte appended separately
        // because a C string would end at it. The 4096 bytes after it are no database, so the file
        // passes a glance at its start and fails on use.
        const QByteArray garbage = QByteArray("SQLite format 3").append(char(0)) + QByteArray(4096, '\x5a');
        damaged.write(garbage);
        damaged.close();
        HistoryStore store(path);
        store.add(record(QStringLiteral("After the damage")));
        QCOMPARE(titles(allRows(store)), QStringList{QStringLiteral("After the damage")});
        QVERIFY2(store.problem().contains(QStringLiteral("damaged")), qPrintable(store.problem()));
        // The suffix after "damaged-" is not fixed, hence the pattern. Exactly one such copy may
        // exist, and it must hold the old bytes unchanged.
        const QStringList aside = QDir(QFileInfo(path).path()).entryList({QStringLiteral("history.sqlite.damaged-*")});
        QCOMPARE(aside.size(), 1);
        QFile kept(QFileInfo(path).path() + u'/' + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), garbage);
    }

    void newerFileIsLeftAlone()
    {
        const QString path = freshPath(QStringLiteral("newer"));
        {
            HistoryStore first(path);
            first.add(record(QStringLiteral("Kept")));
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            // 99 stands for a schema above any the store knows. The file is otherwise a real
            // history with one row.
            QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 99"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("newer"));
        // Taken after the version was changed and before the store opens the file, so the later
        // compare covers the opening itself as well as the refused add.
        const QByteArray before = [&path] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        HistoryStore store(path);
        store.add(record(QStringLiteral("Not added")));
        // Not even the row "Kept" is listed: a file of an unknown schema is not read, in contrast
        // to a read-only one.
        QCOMPARE(allRows(store).size(), 0);
        QVERIFY2(store.problem().contains(QStringLiteral("newer version")), qPrintable(store.problem()));
        store.flush();
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }

    void readOnlyFileIsShown()
    {
        // Root is not bound by permission bits, so the file would stay writable and the test would
        // prove nothing.
        if (geteuid() == 0)
            QSKIP("root writes any file");
        const QString path = freshPath(QStringLiteral("read-only"));
        {
            HistoryStore first(path);
            first.add(record(QStringLiteral("Kept")));
        }
        // Done after the first store is closed, so its row has been written. The rows must then
        // stay readable while the add fails with a message.
        QFile::setPermissions(path, QFile::ReadOwner);
        HistoryStore store(path);
        store.add(record(QStringLiteral("Not added")));
        QCOMPARE(titles(allRows(store)), QStringList{QStringLiteral("Kept")});
        QVERIFY2(store.problem().contains(QStringLiteral("cannot be written")), qPrintable(store.problem()));
    }

    void lockedFileLosesNoRow()
    {
        // The lock has to belong to another process, so the test needs the command line program
        // and is skipped without it.
        const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (sqlite.isEmpty())
            QSKIP("no sqlite3 program");
        const QString path = freshPath(QStringLiteral("locked"));
        HistoryStore store(path);
        store.add(record(QStringLiteral("Before")));
        // Puts the first row on disk before the lock is taken, so that just the second one meets
        // it.
        store.flush();
        // Another program holds the file's write lock.
        QProcess other;
        other.start(sqlite, {path});
        QVERIFY(other.waitForStarted());
        // The last statement prints a word once the lock is held, and waiting for that output
        // keeps the next add from running too early. The inserted row is undone by the ROLLBACK
        // below.
        other.write("BEGIN EXCLUSIVE; INSERT INTO option_sets (json) VALUES ('x'); SELECT 'held';\n");
        QVERIFY(other.waitForReadyRead(10000));
        // This write cannot go through yet. The store must keep the record and name the cause,
        // even though flush() is called while the lock stands.
        store.add(record(QStringLiteral("While locked")));
        store.flush();
        QTRY_VERIFY2(store.problem().contains(QStringLiteral("another program")), qPrintable(store.problem()));
        other.write("ROLLBACK;\n.quit\n");
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished(10000));
        // With the lock gone, the kept record and this one must both be stored, in the order they
        // were added, and the message must clear.
        store.add(record(QStringLiteral("After")));
        QCOMPARE(titles(allRows(store)),
                 (QStringList{QStringLiteral("After"), QStringLiteral("While locked"), QStringLiteral("Before")}));
        QVERIFY(store.problem().isEmpty());
    }
};

VEXLO_TEST_MAIN(HistoryStoreTest)
#include "tst_history_store.moc"
