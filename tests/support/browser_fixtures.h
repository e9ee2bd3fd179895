#pragma once

#include <QByteArray>
#include <QString>

namespace vexlo::test {

// Browser profiles made at test time, the way the browsers keep them, with
// cookie stores written by the sqlite3 program.

// Writes <root>/profiles.ini naming one relative profile folder `folder`
// called `name`, and creates the folder. Answers the profile folder.
QString writeFirefoxProfile(const QString &root, const QString &folder, const QString &name);
// A cookies.sqlite in `profile` with one cookie for host 127.0.0.1.
void writeFirefoxCookie(const QString &profile, const QString &name, const QString &value);

// Writes <root>/Local State naming the profile folders and their names
// (folder, name, folder, name, ...), and creates the folders.
void writeChromiumLocalState(const QString &root, const QStringList &foldersAndNames);
// A Cookies database in `profile` whose one cookie for 127.0.0.1 is
// encrypted as Chromium does on Linux without a desktop keyring ("v10",
// AES-128-CBC with the fixed key), for the store's `metaVersion` (from 24
// on the plain text begins with the SHA-256 of the host).
void writeChromiumCookie(const QString &profile, const QString &name, const QString &value,
                         int metaVersion);

// Runs sqlite3 on the database with these statements; fails the test on error.
void runSqlite(const QString &database, const QString &statements);

} // namespace vexlo::test
