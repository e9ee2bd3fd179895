/*
 * Keeps the download history in an SQLite file: it adds finished downloads, searches them, reads
 * them back and removes them. Methods that need this file call open() first, which checks,
 * migrates and classifies it through tryOpen() and returns at once when it is already usable. A
 * search gives only ids, newest first, and entries() turns chosen ids into full rows. Failures
 * while opening go through takeFailure() and failed writes through writeFailed(); both pass a
 * damaged file to keepAside(), after which the next open() starts a new one. The connection is
 * found by its name in Qt's registry, so no handle is kept as a member.
 */
#include "history/history_database.h"

#include "history/history_options_codec.h"
#include "history/history_search.h"
#include "platform/app_paths.h"
#include "storage/debug_logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QVariant>

#include <limits>

namespace vexlo {

namespace {

// SQLite's result codes as Qt's driver reports them.
const QString busyCode = QStringLiteral("5");
const QString lockedCode = QStringLiteral("6");
// These two codes mean the content is not a usable database, and they get the file moved aside.
// The two codes above mean that somebody holds a lock, which passes, so the file stays where it
// is.
const QString corruptCode = QStringLiteral("11");
const QString notDatabaseCode = QStringLiteral("26");

void logHistory(const QString &message)
{
    DebugLogger::shared().log(message, QStringLiteral("History"));
}

// Each step takes the file from the version before it to its own.
const QList<QStringList> &migrations()
{
    // The step at index v turns schema v into v + 1, so the order is fixed and new steps go at the
    // end. A file already past a step does not run it again, so a change to an existing step
    // reaches new files only.
    static const QList<QStringList> steps{
        // 1: the rows, and the options they ran with, each set stored once.
        {QStringLiteral("CREATE TABLE option_sets (id INTEGER PRIMARY KEY, json TEXT NOT NULL UNIQUE)"),
         QStringLiteral("CREATE TABLE entries ("
                        "id INTEGER PRIMARY KEY, link TEXT NOT NULL, title TEXT NOT NULL, "
                        "uploader TEXT NOT NULL, duration REAL, options INTEGER, "
                        "started INTEGER, ended INTEGER NOT NULL, outcome TEXT NOT NULL, "
                        "reason TEXT NOT NULL, files TEXT NOT NULL, size INTEGER NOT NULL, "
                        "yt_dlp TEXT NOT NULL, archive_id TEXT NOT NULL)"),
         QStringLiteral("CREATE INDEX entries_ended ON entries (ended)")},
        // 2: full-text search over titles, uploaders and links, kept by
        // triggers; rows of version 1 are indexed here.
        {QStringLiteral("CREATE VIRTUAL TABLE search USING fts5(title, uploader, link, "
                        "content='entries', content_rowid='id', "
                        "tokenize=\"unicode61 remove_diacritics 2 categories 'L* N* Co So M*'\")"),
         QStringLiteral("CREATE TRIGGER entries_indexed AFTER INSERT ON entries BEGIN "
                        "INSERT INTO search (rowid, title, uploader, link) "
                        "VALUES (new.id, new.title, new.uploader, new.link); END"),
         QStringLiteral("CREATE TRIGGER entries_unindexed AFTER DELETE ON entries BEGIN "
                        "INSERT INTO search (search, rowid, title, uploader, link) "
                        "VALUES ('delete', old.id, old.title, old.uploader, old.link); END"),
         QStringLiteral("INSERT INTO search (search) VALUES ('rebuild')")},
    };
    // The search table keeps no copy of the texts, which is why the delete trigger hands it the
    // old values to take out of the index. Only inserts and deletes have triggers: code that
    // updated a title, uploader or link in place would leave the index behind.
    return steps;
}

// Pairs each path with its size, or -1 where none is known. A record without files gives exactly
// "[]", the text that the queries for saved paths compare against, so the compact form matters.
QByteArray filesJson(const DownloadRecord &record)
{
    QJsonArray files;
    for (qsizetype i = 0; i < record.files.size(); ++i) {
        files.append(QJsonObject{{QStringLiteral("path"), record.files.at(i)},
                                 {QStringLiteral("size"), record.sizes.value(i, -1)}});
    }
    return QJsonDocument(files).toJson(QJsonDocument::Compact);
}

// Appends to the record, so pass one whose lists are empty. Text that is not a JSON array adds
// nothing, and a missing size reads as -1, which keeps both lists equally long.
void readFiles(const QByteArray &json, DownloadRecord &record)
{
    const QJsonArray files = QJsonDocument::fromJson(json).array();
    for (const QJsonValue &file : files) {
        record.files << file[QLatin1String("path")].toString();
        record.sizes << qint64(file[QLatin1String("size")].toDouble(-1));
    }
}

// Qt binds a null text as NULL; the columns hold empty texts instead.
QString notNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// An invalid time becomes 0, as the `ended` column cannot be NULL. For `started`, add() binds NULL
// itself and does not come here with an invalid time.
qint64 millis(const QDateTime &time)
{
    return time.isValid() ? time.toMSecsSinceEpoch() : 0;
}

QDateTime timeOf(const QVariant &value)
{
    return value.isNull() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}

// A name beside `path` that no file has yet.
QString asideName(const QString &path)
{
    // The stamp counts whole seconds, so a second damaged file within the same second gets "-2"
    // after it, the next "-3".
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = path + QStringLiteral(".damaged-") + stamp + u'-' + QString::number(n);
    return candidate;
}

} // namespace

qint64 HistoryEntry::totalSize() const
{
    // Unknown sizes are stored as -1 and count as 0 here: 100, -1 and 50 give 150, not 149.
    qint64 total = 0;
    for (qint64 size : record.sizes)
        total += qMax<qint64>(size, 0);
    return total;
}

// Qt's connection names are shared by the whole application; the object's address in the name
// keeps two living histories from replacing each other's connection.
HistoryDatabase::HistoryDatabase(QString path)
    : m_path(std::move(path)),
      m_connection(QStringLiteral("vexlo-history-%1").arg(quintptr(this), 0, 16))
{
}

HistoryDatabase::~HistoryDatabase()
{
    // Frees the connection name as well, since a later object may be made at the same address.
    disconnect();
}

// A failure to open comes first, then the last failed write, then the notice about a file moved
// aside. The next attempt to open clears the first and a successful add() the second, so the
// notice can show again after them.
QString HistoryDatabase::problem() const
{
    if (!m_problem.isEmpty())
        return m_problem;
    return m_writeProblem.isEmpty() ? m_notice : m_writeProblem;
}

// Call disconnect() first, as the connection name may still be registered. Success does not prove
// that the file is a database: SQLite reads it only at the first statement, so tryOpen() meets
// that error at its version query.
bool HistoryDatabase::connect(bool readOnly)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // Another program's short write is waited for; one that keeps the file
    // locked makes the history say so instead.
    db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=500")
                                  : QStringLiteral("QSQLITE_BUSY_TIMEOUT=500"));
    if (db.open())
        return true;
    takeFailure(db.lastError(), QStringLiteral("open"));
    return false;
}

void HistoryDatabase::disconnect()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    // The false asks for the connection as it is; by default Qt would open a closed one just to
    // hand it over.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

// An unavailable history is not tried again here. A closed one, which is what a lock or a file
// moved aside leaves, is tried anew at each call, so the history comes back once the other program
// lets go.
bool HistoryDatabase::open()
{
    if (m_state == State::ready || m_state == State::readOnly)
        return true;
    if (m_state == State::unavailable)
        return false;
    // A damaged file is kept aside once; the new file is made in its place.
    if (tryOpen() == Opening::damaged)
        tryOpen();
    return m_state == State::ready || m_state == State::readOnly;
}

// Returns `damaged` only when the bad file has been moved away and a second try can make a new
// one. `done` does not mean success: the outcome is in m_state. The version is checked before
// anything writes, so a file of a newer schema stays untouched.
HistoryDatabase::Opening HistoryDatabase::tryOpen()
{
    // Drops the message of an earlier try, such as one that found the file locked.
    m_problem.clear();
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QFileInfo::exists(folder) && !app_paths::makePrivateFolder(folder)) {
        m_state = State::unavailable;
        m_problem = tr("The history's folder could not be made: %1").arg(folder);
        return Opening::done;
    }
    // Must be asked before connecting, because opening for writing creates the file.
    const bool existed = QFileInfo::exists(m_path);
    // A writable file is not enough: SQLite puts its journal files beside it, so the folder must
    // be writable too.
    const bool writable = QFileInfo(folder).isWritable() && (!existed || QFileInfo(m_path).isWritable());
    if (!existed && !writable) {
        m_state = State::unavailable;
        m_problem = tr("The history cannot be made in %1.").arg(folder);
        return Opening::done;
    }
    disconnect();
    if (!connect(!writable))
        return Opening::done;

    bool damaged = false;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    // This is the first real read of the file, so one that is no database shows here. A new file
    // answers 0.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        takeFailure(query.lastError(), QStringLiteral("read its version"), &damaged);
        return damaged ? Opening::damaged : Opening::done;
    }
    const int version = query.value(0).toInt();
    // Ends the read, so that this statement holds no lock while later ones run.
    query.finish();
    if (version > schemaVersion) {
        logHistory(QStringLiteral("The history file is of schema %1, newer than %2; left alone.")
                       .arg(version).arg(schemaVersion));
        disconnect();
        m_state = State::unavailable;
        m_problem = tr("The history was written by a newer version of Vexlo, so it is left "
                                   "as it is and new downloads are not added to it.");
        return Opening::done;
    }
    // A file just made has nothing to check. For the others the first row is "ok" or describes the
    // first fault found; damage can also show as a failed query, so both ways are handled.
    if (existed) {
        if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next()) {
            takeFailure(query.lastError(), QStringLiteral("check it"), &damaged);
            return damaged ? Opening::damaged : Opening::done;
        }
        const QString verdict = query.value(0).toString();
        query.finish();
        if (verdict != QLatin1String("ok"))
            return keepAside(verdict) ? Opening::damaged : Opening::done;
    }
    if (!writable) {
        // A file of an older schema cannot be migrated here: nothing is shown.
        m_state = version == schemaVersion ? State::readOnly : State::unavailable;
        m_problem = tr("The history file cannot be written, so new downloads are not "
                                   "added to it: %1").arg(m_path);
        return Opening::done;
    }
    // WAL: a crash loses at most the row being written.
    if (!run({QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=NORMAL")},
             QStringLiteral("set its journal"))
        || !migrate(version))
        return Opening::done;
    // By now the file exists, made by the connection if it was new, and only its owner may read or
    // write it.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    // Version 0 means no migration had run on the file: it is new, or was there without a schema.
    m_created = version == 0;
    m_state = State::ready;
    return Opening::done;
}

bool HistoryDatabase::run(const QStringList &statements, const QString &what)
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    for (const QString &statement : statements) {
        // Stops at the first failure. takeFailure() has then closed the connection and set the
        // state, so a caller needs only to return.
        if (!query.exec(statement))
            return takeFailure(query.lastError(), what);
    }
    return true;
}

// Each step and its new version number are committed together, so a crash or failure leaves the
// file at a whole version and the next open goes on from there. A file at version 1 runs the step
// at index 1 and is then marked as 2.
bool HistoryDatabase::migrate(int from)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    for (int version = from; version < schemaVersion; ++version) {
        const QString what = QStringLiteral("migrate it to schema %1").arg(version + 1);
        db.transaction();
        if (!run(migrations().at(version) + QStringList{QStringLiteral("PRAGMA user_version = %1").arg(version + 1)},
                 what)) {
            // takeFailure() takes the connection away, and closing it already drops the open
            // transaction. Asking for a rollback without this check would look up a connection
            // that is gone.
            if (QSqlDatabase::contains(m_connection))
                db.rollback();
            return false;
        }
        if (!db.commit())
            return takeFailure(db.lastError(), what);
        logHistory(QStringLiteral("The history file is now of schema %1.").arg(version + 1));
    }
    return true;
}

// Sorts a failure while opening into damage, a passing lock or a lasting fault, and sets the state
// to match. It returns false so that callers can return its result directly. A caller that gives
// no `damaged` gets no second try within the same open(), but the state is then closed and a later
// call makes the new file.
bool HistoryDatabase::takeFailure(const QSqlError &error, const QString &what, bool *damaged)
{
    const QString code = error.nativeErrorCode();
    logHistory(QStringLiteral("The history could not %1: %2 (%3)").arg(what, error.text(), code));
    if (code == notDatabaseCode || code == corruptCode) {
        const bool aside = keepAside(error.text());
        if (damaged)
            *damaged = aside;
        return false;
    }
    disconnect();
    if (code == busyCode || code == lockedCode) {
        // Closed and not unavailable, so that the next open() tries again.
        m_state = State::closed;
        m_problem = tr("The history is in use by another program. Downloads are added to "
                                   "it once that program lets go of it.");
        return false;
    }
    m_state = State::unavailable;
    m_problem = tr("The history could not be opened: %1").arg(error.text());
    return false;
}

bool HistoryDatabase::keepAside(const QString &why)
{
    // The file must be closed before the rename: Windows refuses to move an open one, and
    // elsewhere the connection would go on using the moved file.
    disconnect();
    const QString aside = asideName(m_path);
    if (!QFile::rename(m_path, aside)) {
        // The damaged file is still in its place, so unavailable keeps later calls from trying to
        // use it.
        m_state = State::unavailable;
        m_problem = tr("The history file is damaged and could not be moved aside: %1").arg(m_path);
        return false;
    }
    // Its journal goes with it; the shared-memory index is made again.
    QFile::rename(m_path + QStringLiteral("-wal"), aside + QStringLiteral("-wal"));
    // Left behind, this index of the old journal would lie beside the new file of the same name.
    QFile::remove(m_path + QStringLiteral("-shm"));
    logHistory(QStringLiteral("The history file was damaged (%1) and was kept as %2.").arg(why, aside));
    m_state = State::closed;
    // Kept apart from m_problem, which the retry that makes the new file clears at its start.
    m_notice = tr("The history file was damaged. It was kept as %1, and a new "
                              "history was started.").arg(aside);
    return true;
}

// Unlike takeFailure(), this keeps the connection and the state unless the file is damaged, so a
// later write is simply tried again. Copy the error and roll back before calling it: on damage the
// connection is gone afterwards.
bool HistoryDatabase::writeFailed(const QSqlError &error, const QString &what)
{
    const QString code = error.nativeErrorCode();
    logHistory(QStringLiteral("The history could not %1: %2 (%3)").arg(what, error.text(), code));
    if (code == notDatabaseCode || code == corruptCode) {
        keepAside(error.text());
        return false;
    }
    m_writeProblem = code == busyCode || code == lockedCode
        ? tr("The history is in use by another program. Downloads are added to it once "
             "that program lets go of it.")
        : tr("The history could not be written: %1").arg(error.databaseText());
    return false;
}

// Finds or makes the row for a set of options, keyed by its encoded JSON. The id is read back with
// a SELECT because an ignored insert, for a set already stored, yields no new id. On failure there
// is no id, and add() stores the row without options.
std::optional<qint64> HistoryDatabase::optionsId(const DownloadOptions &options)
{
    const QByteArray json = history_options_codec::encode(options);
    if (const auto known = m_optionIds.constFind(json); known != m_optionIds.cend())
        return *known;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("INSERT OR IGNORE INTO option_sets (json) VALUES (?)"));
    query.addBindValue(QString::fromUtf8(json));
    if (!query.exec())
        return std::nullopt;
    query.prepare(QStringLiteral("SELECT id FROM option_sets WHERE json = ?"));
    query.addBindValue(QString::fromUtf8(json));
    if (!query.exec() || !query.next())
        return std::nullopt;
    const qint64 id = query.value(0).toLongLong();
    // Remembered before the transaction is committed, which is why add() puts the old map back
    // when it rolls back.
    m_optionIds.insert(json, id);
    return id;
}

// Writes all the records or none of them. A read-only history opens well but gives false here.
bool HistoryDatabase::add(const QList<DownloadRecord> &records)
{
    if (!open() || m_state != State::ready)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    if (!db.transaction())
        return writeFailed(db.lastError(), QStringLiteral("start a write"));
    // Ids of option sets made in a transaction that is rolled back are gone.
    const QHash<QByteArray, qint64> knownOptions = m_optionIds;
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "INSERT INTO entries (link, title, uploader, duration, options, started, ended, outcome, "
        "reason, files, size, yt_dlp, archive_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // A copy, because missing sizes are filled in below.
    for (DownloadRecord record : records) {
        for (qsizetype i = 0; i < record.files.size(); ++i) {
            // Only sizes the caller left out are measured. With three files and the sizes {10},
            // the list first grows to {10, -1, -1}, then the second and third are looked up; a
            // file that is not there keeps -1.
            if (record.sizes.value(i, -1) < 0) {
                const QFileInfo file(record.files.at(i));
                record.sizes.resize(record.files.size(), -1);
                record.sizes[i] = file.isFile() ? file.size() : -1;
            }
        }
        // Made after the sizes are filled in, and used only for their total.
        HistoryEntry sized{0, record, false};
        const std::optional<qint64> options = optionsId(record.options);
        // The values go in by position and must follow the column order of the INSERT. After each
        // exec() the positions begin at the first again, so one prepared query serves all rows.
        query.addBindValue(notNull(record.link));
        query.addBindValue(notNull(record.title));
        query.addBindValue(notNull(record.uploader));
        // A negative duration means unknown and is stored as NULL, which entries() turns back into
        // -1.
        query.addBindValue(record.durationSeconds >= 0 ? QVariant(record.durationSeconds) : QVariant());
        query.addBindValue(options ? QVariant(*options) : QVariant());
        query.addBindValue(record.started.isValid() ? QVariant(millis(record.started)) : QVariant());
        query.addBindValue(millis(record.ended));
        query.addBindValue(DownloadRecord::outcomeKey(record.outcome));
        query.addBindValue(notNull(record.reason));
        query.addBindValue(QString::fromUtf8(filesJson(record)));
        query.addBindValue(sized.totalSize());
        query.addBindValue(notNull(record.ytDlpVersion));
        query.addBindValue(notNull(record.archiveId));
        if (!query.exec()) {
            // Copied first, so that the rollback cannot change what is reported.
            const QSqlError error = query.lastError();
            db.rollback();
            m_optionIds = knownOptions;
            return writeFailed(error, QStringLiteral("add a row"));
        }
    }
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        // A commit that fails, for instance on a lock, can leave the transaction open, and the
        // next one could not start inside it.
        db.rollback();
        m_optionIds = knownOptions;
        return writeFailed(error, QStringLiteral("add rows"));
    }
    m_writeProblem.clear();
    return true;
}

// Gives no value only when `wanted` says the search is out of date. A failed query and a search
// without hits both give an empty list; the failure goes to the log.
std::optional<QList<qint64>> HistoryDatabase::search(const HistoryQuery &request,
                                                     const std::function<bool()> &wanted)
{
    QList<qint64> ids;
    if (!open())
        return ids;
    const QString match = history_search::matchText(request.text);
    // Text that holds nothing searchable finds nothing. Without this check the empty match would
    // fall through to the query that lists the whole history.
    if (!request.text.trimmed().isEmpty() && match.isEmpty())
        return ids;
    // Rows are added as downloads end: their ids are in that order, which
    // the index gives without a sort.
    QString sql = match.isEmpty()
        ? QStringLiteral("SELECT entries.id FROM entries WHERE 1")
        : QStringLiteral("SELECT search.rowid FROM search JOIN entries ON entries.id = search.rowid "
                         "WHERE search MATCH :match");
    // Each condition added here needs its value bound under the same test below.
    if (request.outcome)
        sql += QStringLiteral(" AND entries.outcome = :outcome");
    if (request.since.isValid())
        sql += QStringLiteral(" AND entries.ended >= :since");
    sql += match.isEmpty() ? QStringLiteral(" ORDER BY entries.id DESC")
                           : QStringLiteral(" ORDER BY search.rowid DESC");
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.setForwardOnly(true);
    query.prepare(sql);
    if (!match.isEmpty())
        query.bindValue(QStringLiteral(":match"), match);
    if (request.outcome)
        query.bindValue(QStringLiteral(":outcome"), DownloadRecord::outcomeKey(*request.outcome));
    if (request.since.isValid())
        query.bindValue(QStringLiteral(":since"), millis(request.since));
    if (!query.exec()) {
        logHistory(QStringLiteral("The history could not be searched: %1").arg(query.lastError().text()));
        return ids;
    }
    // `wanted` is asked when 4095, 8191 and so on ids are held, once in 4096 rows, so a short
    // search does not ask at all.
    while (query.next()) {
        // The rows come as the index walks: a search typed over stops here.
        if ((ids.size() & 4095) == 4095 && wanted && !wanted())
            return std::nullopt;
        ids.append(query.value(0).toLongLong());
    }
    return ids;
}

// Returns the entries in the order of `ids`; an id without a row is left out, and one given twice
// comes twice.
QList<HistoryEntry> HistoryDatabase::entries(const QList<qint64> &ids)
{
    QList<HistoryEntry> found;
    if (ids.isEmpty() || !open())
        return found;
    // One placeholder for each id. SQLite limits how many a statement may have, so pass a portion
    // of the ids and not a long history at once; a refused query gives an empty list.
    QStringList marks(ids.size(), QStringLiteral("?"));
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT e.id, e.link, e.title, e.uploader, e.duration, o.json, e.started, e.ended, "
        "e.outcome, e.reason, e.files, e.yt_dlp, e.archive_id FROM entries e "
        "LEFT JOIN option_sets o ON o.id = e.options WHERE e.id IN (%1)").arg(marks.join(u',')));
    for (qint64 id : ids)
        query.addBindValue(id);
    if (!query.exec()) {
        logHistory(QStringLiteral("The history could not be read: %1").arg(query.lastError().text()));
        return found;
    }
    QHash<qint64, HistoryEntry> byId;
    while (query.next()) {
        HistoryEntry entry;
        entry.id = query.value(0).toLongLong();
        DownloadRecord &record = entry.record;
        record.link = query.value(1).toString();
        record.title = query.value(2).toString();
        record.uploader = query.value(3).toString();
        record.durationSeconds = query.value(4).isNull() ? -1 : query.value(4).toDouble();
        // The options are NULL when none were stored, so the decoder then gets empty bytes.
        record.options = history_options_codec::decode(query.value(5).toString().toUtf8());
        record.started = timeOf(query.value(6));
        record.ended = timeOf(query.value(7));
        // An outcome text that is not recognised is shown as failed.
        record.outcome = DownloadRecord::outcomeOf(query.value(8).toString())
                             .value_or(DownloadRecord::Outcome::failed);
        record.reason = query.value(9).toString();
        readFiles(query.value(10).toString().toUtf8(), record);
        record.ytDlpVersion = query.value(11).toString();
        record.archiveId = query.value(12).toString();
        // Only these two outcomes promise a file on disk. A failed download that lists one is not
        // marked as missing it, and of several files just the first is looked for, one disk check
        // for each such row.
        const bool namesFile = !record.files.isEmpty()
            && (record.outcome == DownloadRecord::Outcome::saved
                || record.outcome == DownloadRecord::Outcome::alreadyThere);
        entry.fileMissing = namesFile && !QFileInfo::exists(record.files.first());
        byId.insert(entry.id, entry);
    }
    // The query returns rows in no promised order, so the caller's order is restored through the
    // hash.
    for (qint64 id : ids) {
        if (const auto it = byId.constFind(id); it != byId.cend())
            found << *it;
    }
    return found;
}

// Removes the rows in one transaction, and the delete trigger takes them out of the search index.
// An id without a row is no failure. The option sets the rows used stay stored.
bool HistoryDatabase::remove(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return true;
    if (!open() || m_state != State::ready)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    db.transaction();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM entries WHERE id = ?"));
    for (qint64 id : ids) {
        query.addBindValue(id);
        if (!query.exec()) {
            const QSqlError error = query.lastError();
            db.rollback();
            return writeFailed(error, QStringLiteral("remove a row"));
        }
    }
    if (!db.commit())
        return writeFailed(db.lastError(), QStringLiteral("remove rows"));
    return true;
}

bool HistoryDatabase::clear()
{
    // A row count of 0 or more is success, so clearing an empty history succeeds too; -1 is the
    // failure.
    return removeEndedBefore(QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max())) >= 0;
}

// Returns how many entries went, or -1 if nothing could be removed. The comparison is strict: for
// a limit of 1000, a row that ended at 999 goes and one at 1000 stays.
int HistoryDatabase::removeEndedBefore(const QDateTime &before)
{
    if (!open() || m_state != State::ready)
        return -1;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("DELETE FROM entries WHERE ended < ?"));
    query.addBindValue(before.toMSecsSinceEpoch());
    if (!query.exec()) {
        writeFailed(query.lastError(), QStringLiteral("remove old rows"));
        return -1;
    }
    // Counts the entries alone, without the changes the trigger makes in the search index.
    return query.numRowsAffected();
}

// Lists the files of all entries whatever their outcome, and a path saved twice appears twice. An
// empty list can also mean that the history could not be read.
QStringList HistoryDatabase::savedPaths()
{
    QStringList paths;
    if (!open())
        return paths;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT files FROM entries WHERE files != '[]'")))
        return paths;
    while (query.next()) {
        DownloadRecord record;
        readFiles(query.value(0).toString().toUtf8(), record);
        paths << record.files;
    }
    return paths;
}

// Reads another history file through a connection of its own, without the checks and migrations of
// open(), and leaves this class's state alone. A file that is absent, locked or without an
// `entries` table gives an empty list.
QStringList HistoryDatabase::savedPathsIn(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    const QString name = QStringLiteral("vexlo-history-paths-%1").arg(quintptr(&path), 0, 16);
    QStringList paths;
    {
        // The handle and the query live in this inner block so that both are gone before
        // removeDatabase(), which must not run while they are in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Read-only, so the other file is not created or changed; a lock on it is waited for up to
        // two seconds.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        if (db.open()) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            if (query.exec(QStringLiteral("SELECT files FROM entries WHERE files != '[]'"))) {
                while (query.next()) {
                    DownloadRecord record;
                    readFiles(query.value(0).toString().toUtf8(), record);
                    paths << record.files;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return paths;
}

// Gives 0 for an empty history and also for one that cannot be opened or read; the state tells
// them apart when opening failed.
qint64 HistoryDatabase::count()
{
    if (!open())
        return 0;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    if (!query.exec(QStringLiteral("SELECT count(*) FROM entries")) || !query.next())
        return 0;
    return query.value(0).toLongLong();
}

} // namespace vexlo
