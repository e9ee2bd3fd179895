/*
 * Builds small Firefox and Chromium profiles on disk for tests that read browser cookies. The
 * index files are written directly, the cookie databases by piping SQL into sqlite3, and
 * Chromium's cookie values are first encrypted by openssl, so both programs must be found on the
 * PATH. The profile writers run first because they create the folders in which the cookie writers
 * put their databases. The functions report no errors to the caller: a failed write or program
 * ends the process through qFatal.
 */
#include "support/browser_fixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPasswordDigestor>
#include <QProcess>
#include <QtTest/QtTest>

namespace vexlo::test {

namespace {

void writeText(const QString &path, const QByteArray &text)
{
    // The parents are created first because opening a file does not create them; if that fails,
    // the open below fails and ends the run.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Makes an SQL string literal by doubling inner quotes, so it's becomes 'it''s'. The statements
// are piped as plain text, which leaves no way to bind values.
QString quoted(const QString &text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// What Chromium on Linux stores for a cookie value without a keyring.
QByteArray chromiumV10(const QByteArray &plain)
{
    // One PBKDF2 round and 16 bytes, the key size of AES-128. Password and salt are Chromium's
    // fixed ones, so a reader can derive the same key without a keyring.
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha1, QByteArrayLiteral("peanuts"), QByteArrayLiteral("saltysalt"), 1, 16);
    QProcess openssl;
    // Given a raw key with -K, openssl writes no salt header and pads to whole 16-byte blocks, so
    // 5 bytes of input give 16 of output. The initialization vector is 16 spaces.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("enc"), QStringLiteral("-aes-128-cbc"), QStringLiteral("-K"),
                   QString::fromLatin1(key.toHex()), QStringLiteral("-iv"),
                   QString::fromLatin1(QByteArray(16, ' ').toHex())});
    if (!openssl.waitForStarted(10000))
        qFatal("openssl cannot start");
    openssl.write(plain);
    // openssl reads until end of input; without this close it would never finish and the wait
    // below would time out.
    openssl.closeWriteChannel();
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        qFatal("openssl failed: %s", openssl.readAllStandardError().constData());
    return QByteArrayLiteral("v10") + openssl.readAllStandardOutput();
}

} // namespace

void runSqlite(const QString &database, const QString &statements)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {database});
    if (!sqlite.waitForStarted(10000))
        qFatal("sqlite3 cannot start (the sqlite3 package is missing?)");
    sqlite.write(statements.toUtf8());
    sqlite.closeWriteChannel();
    if (!sqlite.waitForFinished(30000) || sqlite.exitCode() != 0)
        qFatal("sqlite3 failed: %s", sqlite.readAllStandardError().constData());
}

QString writeFirefoxProfile(const QString &root, const QString &folder, const QString &name)
{
    // The two-argument arg() fills both places in one pass, so a name containing "%2" is left as
    // it is. IsRelative=1 makes Path count from the folder that holds profiles.ini.
    writeText(root + QStringLiteral("/profiles.ini"),
              QStringLiteral("[General]\nStartWithLastProfile=1\nVersion=2\n\n"
                             "[Profile0]\nName=%1\nIsRelative=1\nPath=%2\nDefault=1\n")
                  .arg(name, folder)
                  .toUtf8());
    const QString profile = root + QLatin1Char('/') + folder;
    QDir().mkpath(profile);
    return profile;
}

void writeFirefoxCookie(const QString &profile, const QString &name, const QString &value)
{
    const QString database = profile + QStringLiteral("/cookies.sqlite");
    // sqlite3 would open an existing database, and CREATE TABLE would then fail, so a second call
    // for the same profile starts afresh.
    QFile::remove(database);
    runSqlite(database,
              QStringLiteral(
                  "CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, originAttributes TEXT NOT NULL DEFAULT '',"
                  " name TEXT, value TEXT, host TEXT, path TEXT, expiry INTEGER, lastAccessed INTEGER,"
                  " creationTime INTEGER, isSecure INTEGER, isHttpOnly INTEGER);\n"
                  "INSERT INTO moz_cookies (name, value, host, path, expiry, lastAccessed, creationTime,"
                  " isSecure, isHttpOnly) VALUES (%1, %2, '127.0.0.1', '/', 4102444800, 0, 0, 0, 0);\n")
                  .arg(quoted(name), quoted(value)));
}

void writeChromiumLocalState(const QString &root, const QStringList &foldersAndNames)
{
    QJsonObject cache;
    // Steps through folder and name pairs; with an odd count the last entry has no partner and is
    // skipped, so three entries yield one profile.
    for (qsizetype i = 0; i + 1 < foldersAndNames.size(); i += 2) {
        cache.insert(foldersAndNames.at(i), QJsonObject{{QStringLiteral("name"), foldersAndNames.at(i + 1)}});
        QDir().mkpath(root + QLatin1Char('/') + foldersAndNames.at(i));
    }
    const QJsonObject state{{QStringLiteral("profile"), QJsonObject{{QStringLiteral("info_cache"), cache}}}};
    writeText(root + QStringLiteral("/Local State"), QJsonDocument(state).toJson());
}

void writeChromiumCookie(const QString &profile, const QString &name, const QString &value,
                         int metaVersion)
{
    const QByteArray host = QByteArrayLiteral("127.0.0.1");
    QByteArray plain = value.toUtf8();
    // The 32-byte hash goes in before encryption, and its host must equal the host_key inserted
    // below. A 3-byte value thus encrypts 35 bytes into 48 at version 24, but 3 bytes into 16 at
    // version 23.
    if (metaVersion >= 24)
        plain.prepend(QCryptographicHash::hash(host, QCryptographicHash::Sha256));
    const QByteArray encrypted = chromiumV10(plain);
    const QString database = profile + QStringLiteral("/Cookies");
    QFile::remove(database);
    // The first arg() fills %1 and the second fills %2 and %3 together. The plain value column
    // stays empty and the encrypted bytes go in as a hex blob. The expiry is the Firefox cookie's
    // moment on another clock: 15746918400 seconds less the 11644473600 between 1601 and 1970
    // gives 4102444800.
    runSqlite(database,
              QStringLiteral(
                  "CREATE TABLE meta (key LONGVARCHAR NOT NULL UNIQUE PRIMARY KEY, value LONGVARCHAR);\n"
                  "INSERT INTO meta VALUES ('version', '%1');\n"
                  "CREATE TABLE cookies (creation_utc INTEGER NOT NULL, host_key TEXT NOT NULL,"
                  " top_frame_site_key TEXT NOT NULL DEFAULT '', name TEXT NOT NULL, value TEXT NOT NULL,"
                  " encrypted_value BLOB NOT NULL DEFAULT '', path TEXT NOT NULL, expires_utc INTEGER NOT NULL,"
                  " is_secure INTEGER NOT NULL, is_httponly INTEGER NOT NULL, last_access_utc INTEGER NOT NULL);\n"
                  // Expiring in 2100, in Chromium's microseconds since 1601.
                  "INSERT INTO cookies VALUES (0, '127.0.0.1', '', %2, '', X'%3', '/', 15746918400000000, 0, 0, 0);\n")
                  .arg(metaVersion)
                  .arg(quoted(name), QString::fromLatin1(encrypted.toHex())));
}

} // namespace vexlo::test
