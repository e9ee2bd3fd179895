#pragma once

#include "platform/error.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vexlo {

// Why yt-dlp could not save an item, as far as its output tells.
enum class DownloadFailureKind {
    unknown,          // no row matched: the engine's own sentence stands
    botCheck,
    rateLimited,
    privateVideo,
    membersOnly,
    signInRequired,   // age check or any other sign-in wall
    regionBlocked,
    liveNotStarted,
    drmProtected,
    removed,
    unsupportedUrl,
    noSpaceLeft,
    fileNameTooLong,
    cookiesUnreadable, // the browser's cookie store could not be read
    brokenExtractor,   // the site changed under the download component
    pickedFormatGone,  // a stream picked by its id is no longer offered
    jsRuntimeMissing,  // no JavaScript runtime yt-dlp can use: missing or too old
    solverScriptsMissing, // yt-dlp's challenge-solver scripts missing or of another version
    sabrOnly,          // YouTube served the formats only by its SABR streaming
    mediaForbidden,    // HTTP 403: the site refused the media (or its page)
};

// What a window can offer the user next.
enum class DownloadNextStep {
    checkLinkAndConnection, // the engine's own advice
    useBrowserCookies,      // open the cookies choice
    chooseOtherCookies,     // another browser, profile or keyring, or none
    useProxy,
    waitForRateLimit,       // a queue pauses by itself
    updateComponent,        // a newer yt-dlp usually mends it
    waitForStart,
    chooseAnotherItem,
    freeSpace,
    shortenFileName,
    pickStreamsAgain,       // read the link again and pick from what it offers
    checkComponents,        // the Components window's Check Now installs what is missing
    openReadiness,          // the YouTube readiness view says what is missing
};

// One row of the table: the texts yt-dlp prints for a case and what the
// user is told.
struct DownloadFailureRow
{
    DownloadFailureKind kind;
    DownloadNextStep nextStep;
    QStringList needles;  // any of them, case-insensitive, in one ERROR line
    QString sentence;     // what happened
    QString advice;       // what to do next
    QStringList warningNeedles = {}; // the same in a WARNING line (yt-dlp warns, then fails)
    // Its ERROR line is a symptom (no formats, a refusal): a warning of a row
    // that is not generic names the cause and decides instead.
    bool generic = false;
    // A YouTube failure the readiness view can explain: the windows offer it.
    bool showsReadiness = false;
};

// The table, in the order the rows are tried.
const QList<DownloadFailureRow> &downloadFailureRows();

struct DownloadFailure
{
    DownloadFailureKind kind = DownloadFailureKind::unknown;
    DownloadNextStep nextStep = DownloadNextStep::checkLinkAndConnection;
    QString sentence;
    QString advice;
    QString matchedLine;  // the output line that decided it; for the debug log
    bool showsReadiness = false; // the row's: offer the YouTube readiness view

    // The sentence and the advice, as the windows show them.
    QString userText() const;
    // The engine's downloadFailed error carrying this text.
    Error toError() const;
};

// Classifies what a failed yt-dlp printed: the first row, in table order,
// that one of its ERROR lines matches; else the first whose warning texts
// one of its WARNING lines matches; else the engine's downloadFailed text.
DownloadFailure classifyDownloadFailure(const QString &output);

// The same for a download of picked format ids: yt-dlp's "Requested format
// is not available" then means a pick is gone, never that the site broke.
DownloadFailure classifyPickedDownloadFailure(const QString &output);

// The failure an engine error carries, or nothing for any other error.
std::optional<DownloadFailure> downloadFailureOf(const Error &error);

// True when the failure's next step is a browser's cookies (or other ones).
bool suggestsBrowserCookies(const Error &error);
// True when the YouTube readiness view can say what the failure lacks.
bool suggestsReadiness(const Error &error);

// What to do when the chosen browser's cookies cannot be read.
QString browserCookiesAdvice();

// A stable name for logs and tests, such as "botCheck".
QString downloadFailureKindName(DownloadFailureKind kind);

} // namespace vexlo
