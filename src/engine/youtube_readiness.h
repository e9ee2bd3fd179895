#pragma once

#include "engine/plugin_folder.h"
#include "engine/ytdlp_preamble.h"

#include <QDate>
#include <QList>
#include <QString>

namespace vexlo {

enum class ReadinessLevel { green, amber, red };

// One row of the YouTube readiness view: what yt-dlp said, how good it is,
// and one sentence saying what to do.
struct ReadinessRow
{
    enum class Kind {
        version,
        jsRuntime,
        solverScripts,
        impersonation,
        poTokenProviders,
        pluginsFolder,
        cookies,
        lastFailure,
    };

    Kind kind = Kind::version;
    QString name;  // "JavaScript runtime"
    QString value; // "deno 2.9.10", or "unknown"
    ReadinessLevel level = ReadinessLevel::amber;
    bool unknown = false; // yt-dlp said nothing we could read: never green
    QString advice;       // one sentence
    QString line;         // yt-dlp's line behind the row, as printed
};

// What the rows are made from besides yt-dlp's output.
struct ReadinessInputs
{
    YtdlpPreamble preamble;
    QDate today;
    // What the run used for cookies, in the user's words ("the cookies file",
    // "Firefox"); empty when it used none.
    QString cookiesSource;
    PluginFolderScan plugins;
    // The last YouTube download that failed: its sentence and advice.
    QString lastFailure;
    QString lastFailureAdvice;
};

// A yt-dlp older than this many days by its version date is amber, twice
// as old red: YouTube changes faster than that.
constexpr int readinessAgeWarningDays = 45;

QList<ReadinessRow> youtubeReadinessRows(const ReadinessInputs &inputs);

// "green", "amber", "red": for logs, tests and the report.
QString readinessLevelName(ReadinessLevel level);

} // namespace vexlo
