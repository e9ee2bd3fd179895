#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vexlo {

// One named piece in a list yt-dlp prints ("deno-2.9.10 (unsupported)",
// "bgutil:http-1.2.2 (external, unavailable)", "curl_cffi-0.13.0").
struct PreambleItem
{
    QString name;
    QString version;   // empty when the item carries none
    QStringList notes; // the words in its brackets, such as "external"
};

// A list line of the preamble: absent, in a shape we read, or present in a
// shape we do not (a newer wording), in which case only `line` is kept.
struct PreambleList
{
    QString line;   // the whole line as yt-dlp printed it; empty when absent
    bool read = false;
    bool disabled = false; // "none (disabled)"
    QList<PreambleItem> items;

    bool present() const { return !line.isEmpty(); }
    const PreambleItem *find(const QString &name) const;
};

// What yt-dlp's verbose output (-v) said about itself and its YouTube
// pieces. Nothing is inferred: a fact whose line is missing stays empty, and
// the line each fact came from is kept so it can be shown as it was.
struct YtdlpPreamble
{
    // "[debug] yt-dlp version stable@2026.10.26 from yt-dlp/yt-dlp [c91f8de0b] (debian*)"
    QString versionLine;
    QString version; // "2026.10.26"; empty when the line was not read
    QString channel; // "stable", "nightly", "master" or the origin repository
    QDate versionDate;

    PreambleList libraries;       // "Optional libraries: ..."
    PreambleList jsRuntimes;      // "JS runtimes: ..."
    PreambleList requestHandlers; // "Request Handlers: ..."
    PreambleList pluginDirectories; // items are the paths; no versions
    PreambleList poTokenProviders;  // "[youtube] [pot] PO Token Providers: ..."
    PreambleList challengeProviders; // "[youtube] [jsc] JS Challenge Providers: ..."

    // "Using challenge solver lib script v0.8.0 (source: builtin, variant: ...)"
    QString solverLine;
    QString solverVersion;
    QString solverSource;
    // Lines that say the solver scripts could not be used.
    QStringList solverProblems;

    QString accountCookiesLine;  // "Found YouTube account cookies"
    QString cookiesLoadedLine;   // "Extracted 12 cookies from firefox"
    QString cookiesRotatedLine;  // the account cookies stopped being valid
    QString noRuntimeWarning;    // extraction went on without a JS runtime
    bool youtubeExtractorRan = false;

    QString commandLine;    // "[debug] Command-line config: [...]"
    QStringList errorLines; // "ERROR: ..." lines, in order
};

// Reads yt-dlp's verbose output. Never fails: what it cannot read stays
// empty (or, for a list in a shape it does not know, unread with its line).
YtdlpPreamble parseYtdlpPreamble(const QString &output);

} // namespace vexlo
