#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// yt-dlp's `_update_spec` release file, read as yt-dlp's own updater reads
// it. Its lines "lockV2 <repository> <tag> <pattern>" (or, in a file without
// any of them, the older "lock <tag> <pattern>") stop a build whose
// identifier the pattern matches at that tag: the builds after it do not run
// on such a system.
namespace vexlo::update_locks {

// A locks file beyond this size is not read.
inline constexpr qsizetype maxBytes = 64 * 1024;

struct Lock
{
    QString tag;
    QString pattern; // a Python regular expression, matched at the start
};

struct Parsed
{
    QList<Lock> locks; // those for the repository, in the file's order
    QStringList ignored; // why a lock line was left out (a pattern that does not compile)
};

// The locks for `repository` ("yt-dlp/yt-dlp"); nothing when the file is
// too large, no UTF-8 text, or holds a lock line without its fields, with
// the reason in `why`.
std::optional<Parsed> parse(const QByteArray &locksFile, const QString &repository, QString *why);

// The identifier yt-dlp's updater matches the patterns against, "<variant>
// <system>", from the preamble of `yt-dlp -v`:
//   [debug] yt-dlp version stable@2026.01.02 from yt-dlp/yt-dlp [0b1c2d3e4] (linux_exe)
//   [debug] Python 3.13.9 (CPython x86_64 64bit) - Linux-6.1-x86_64-with-glibc2.36 (OpenSSL 3.0.17, glibc 2.36)
// Nothing when the output lacks either line.
std::optional<QString> identifier(const QString &verboseOutput);

// The first lock whose pattern matches `identifier`, when it holds the build
// back from `latest`: its tag is an older version, or (a tag that is no
// version) names `latest` itself. A later lock is not looked at, as in
// yt-dlp.
std::optional<Lock> holdingLock(const QList<Lock> &locks, const QString &identifier, const QString &latest);

} // namespace vexlo::update_locks
