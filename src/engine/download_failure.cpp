/*
 * Turns what yt-dlp printed into a kind of failure, a sentence, some advice and a next step for
 * the user. Classification sorts the output into error and warning lines and looks in them for the
 * texts of one ordered table, whose rows hold the wording as well. The result can be packed into
 * an Error that carries the kind as a number, and later be rebuilt from that number through the
 * same table. Texts stay in English in the table and are translated only when a failure is made
 * from a row.
 */
#include "engine/download_failure.h"

#include "engine/ytdlp_error.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace vexlo {

namespace {

using K = DownloadFailureKind;
using N = DownloadNextStep;

} // namespace

namespace {

// The table keeps its texts in English, the words tests and support compare; a failure says
// them in the user's language.
QString translated(const QString &english)
{
    // The English text is itself the key of the look-up, so a table text must match its marked
    // form to the letter. Where no translation is found, QCoreApplication::translate gives back
    // the English.
    return english.isEmpty() ? english
                             : QCoreApplication::translate("vexlo::DownloadFailure", english.toUtf8().constData());
}

// Shared by the table and browserCookiesAdvice(), so both give the same words. The macro only
// marks the text for the translation tools; the constant stays English.
const char *const browserCookiesAdviceText =
    QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "Close the browser, or choose another profile or keyring under "
                                                "Connection Options (or no cookies), then try again.");

// Returns the English text for the rows that share this advice. It must not be translated here,
// because fromRow looks it up by its English words.
QString cookiesAdvice()
{
    return QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure",
                                            "Under Connection Options, choose cookies from a browser where you are "
                                            "signed in, then try again."));
}

} // namespace

// Translates at each call, so the text follows a change of language while the program runs.
QString browserCookiesAdvice()
{
    return translated(QLatin1String(browserCookiesAdviceText));
}

namespace {

// One row per case; the first row that matches wins, so a more particular
// text comes before a wider one ("Private video. Sign in if ..." is private,
// not a sign-in wall; "Video unavailable. <reason>" is decided by the reason).
QList<DownloadFailureRow> makeRows()
{
    // A row lists, in this order: kind, next step, the texts sought in error lines, sentence,
    // advice, the texts sought in warning lines, whether the row is generic, and whether the
    // failure points to the readiness view. The last three may be left out. Generic marks a
    // symptom that a more exact warning may overrule, as with HTTP 403. Each kind has at most one
    // row, since downloadFailureOf finds a row by its kind.
    return {
        // Reading the browser's store comes before anything is fetched.
        {K::cookiesUnreadable, N::chooseOtherCookies,
         {QStringLiteral("failed to load cookies"), QStringLiteral("cookies database"),
          QStringLiteral("file is not a database"), QStringLiteral("database is locked"),
          QStringLiteral("database disk image is malformed"),
          QStringLiteral("unable to open database file"),
          QStringLiteral("could not find local state file"),
          QStringLiteral("failed to read from keyring"), QStringLiteral("Failed to decrypt with DPAPI"), QStringLiteral("Could not copy Chrome cookie"),
          QStringLiteral("kwallet-query"), QStringLiteral("secretstorage not available"),
          QStringLiteral("unsupported keyring"), QStringLiteral("unsupported browser")},
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "The cookies of the chosen browser could not be read.")),
         QLatin1String(browserCookiesAdviceText),
         {QStringLiteral("cannot decrypt v1"), QStringLiteral("failed to decrypt cookie")}},
        {K::botCheck, N::useBrowserCookies,
         {QStringLiteral("confirm you're not a bot"), QStringLiteral("confirm you are not a bot"),
          QStringLiteral("captcha challenge")},
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "YouTube asked to confirm that you are not a bot.")),
         cookiesAdvice(), {}, false, true},
        {K::rateLimited, N::waitForRateLimit,
         {QStringLiteral("HTTP Error 429"), QStringLiteral("rate-limited"),
          QStringLiteral("rate limited"), QStringLiteral("Too Many Requests"),
          QStringLiteral("This content isn't available, try again later")},
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "The site is limiting requests from this connection for now.")),
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "Wait up to an hour before trying again; a bulk queue pauses and resumes "
                        "by itself."))},
        {K::privateVideo, N::useBrowserCookies,
         {QStringLiteral("Private video"), QStringLiteral("This video is private")},
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "This video is private.")),
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "If its owner shared it with you, choose cookies from a browser where you "
                        "are signed in under Connection Options, then try again."))},
        {K::membersOnly, N::useBrowserCookies,
         {QStringLiteral("members-only"), QStringLiteral("members only"),
          QStringLiteral("Join this channel to get access"),
          QStringLiteral("available to this channel's members")},
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "This video is for the channel's members only.")),
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "If you are a member, choose cookies from a browser where you are signed "
                        "in under Connection Options, then try again."))},
        {K::signInRequired, N::useBrowserCookies,
         {QStringLiteral("Sign in to confirm your age"), QStringLiteral("age-restricted"),
          QStringLiteral("inappropriate for some users"),
          QStringLiteral("only available for registered users"),
          QStringLiteral("Login details are needed"), QStringLiteral("This video requires login"),
          QStringLiteral("account cookies are no longer valid")},
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "This video can only be watched when signed in, for example because it is "
                        "age-restricted.")),
         cookiesAdvice()},
        {K::regionBlocked, N::useProxy,
         {QStringLiteral("available in your country"), QStringLiteral("from your location"),
          QStringLiteral("geo restriction"), QStringLiteral("geo-restricted"),
          QStringLiteral("geo restricted")},
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "This video is not available in your country.")),
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "Turn on Use Proxies with a proxy in a country where it is available, "
                        "then try again."))},
        {K::liveNotStarted, N::waitForStart,
         {QStringLiteral("This live event will begin"), QStringLiteral("Premieres in"),
          QStringLiteral("live event has not yet started"),
          QStringLiteral("This live event is scheduled"),
          QStringLiteral("Waiting for the live event"), QStringLiteral("is not currently live")},
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "This live event has not started yet.")),
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "Try again once it has started."))},
        {K::drmProtected, N::chooseAnotherItem,
         {QStringLiteral("DRM protected"), QStringLiteral("known to use DRM"),
          QStringLiteral("DRM protection")},
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "This video is copy-protected (DRM) and cannot be saved.")),
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "There is no way around this protection; choose another video."))},
        {K::removed, N::chooseAnotherItem,
         {QStringLiteral("has been removed"), QStringLiteral("no longer available"),
          QStringLiteral("has been terminated"), QStringLiteral("Video unavailable"),
          QStringLiteral("This video does not exist"), QStringLiteral("has been deleted")},
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "This video has been removed or is no longer available.")),
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "Check the link; there may be nothing left to save."))},
        {K::unsupportedUrl, N::checkLinkAndConnection,
         {QStringLiteral("Unsupported URL"), QStringLiteral("is not a valid URL")},
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "This link is not supported.")),
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "Check that it is the address of a video or playlist page, then try "
                        "again."))},
        {K::noSpaceLeft, N::freeSpace,
         {QStringLiteral("No space left on device"), QStringLiteral("Errno 28]"),
          QStringLiteral("Disk quota exceeded"), QStringLiteral("Not enough free space")},
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "There is not enough free disk space to save this file.")),
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "Free some space or choose another save folder, then try again."))},
        {K::fileNameTooLong, N::shortenFileName,
         {QStringLiteral("File name too long"), QStringLiteral("Errno 36]"),
          QStringLiteral("Filename too long")},
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "The file name is too long for the save folder.")),
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "Choose a save folder with a shorter path or a shorter file name, then "
                        "try again."))},
        // yt-dlp's own warnings when YouTube's challenges cannot be solved
        // here, and YouTube's SABR-only answer: each names the cause of the
        // generic "Requested format is not available" or 403 after it.
        {K::jsRuntimeMissing, N::checkComponents,
         {QStringLiteral("No supported JavaScript runtime could be found")},
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "The download component found no JavaScript runtime it can use "
                        "(missing or too old); YouTube needs one.")),
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "Open Components and choose Check Now to install the JavaScript runtime "
                        "component (Deno 2.3 or later), then try again.")),
         {QStringLiteral("No supported JavaScript runtime could be found")}, false, true},
        {K::solverScriptsMissing, N::updateComponent,
         {QStringLiteral("No usable challenge solver")},
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "The download component lacks the scripts that solve YouTube's "
                        "challenges, or has them in a version it does not take.")),
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "A newer download component brings matching scripts: open Components "
                        "and choose Check Now (or the nightly channel), then try again.")),
         {QStringLiteral("No usable challenge solver"), QStringLiteral("challenge solver script (deno)"),
          QStringLiteral("challenge solver scripts were skipped"), QStringLiteral("challenge solver script was skipped"),
          QStringLiteral("Remote components challenge solver"), QStringLiteral("Remote component challenge solver"),
          QStringLiteral("Challenge solver lib script version"), QStringLiteral("Challenge solver core script version"),
          QStringLiteral("Hash mismatch on challenge solver")},
         false, true},
        {K::sabrOnly, N::openReadiness,
         {QStringLiteral("YouTube is forcing SABR streaming")},
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "YouTube offered this video only through its own streaming protocol "
                        "(SABR), which the download component cannot save.")),
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "See YouTube readiness in Components for what is missing (browser cookies "
                        "or a PO-token provider usually help), then try again.")),
         {QStringLiteral("YouTube is forcing SABR streaming"), QStringLiteral("SABR-only streaming experiment")},
         false, true},
        // A refusal is a sign-in wall far more often than a changed site; a
        // newer download component does not mend it.
        {K::mediaForbidden, N::useBrowserCookies,
         {QStringLiteral("HTTP Error 403")},
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "The site refused the download (HTTP 403).")),
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "It usually wants a signed-in session: under Connection Options, choose "
                        "cookies from a browser where you are signed in, then try again.")),
         {}, true, true},
        {K::brokenExtractor, N::updateComponent,
         {QStringLiteral("Requested format is not available"),
          QStringLiteral("Unable to extract"), QStringLiteral("Signature extraction failed"),
          QStringLiteral("n challenge solving failed")},
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "The download component could not read this site; the site has probably "
                        "changed.")),
         QStringLiteral(QT_TRANSLATE_NOOP("vexlo::DownloadFailure", "A newer download component usually mends this; try again in a while.")),
         {QStringLiteral("n challenge solving failed"), QStringLiteral("Signature solving failed"),
          QStringLiteral("Only images are available"),
          QStringLiteral("Signature extraction failed"), QStringLiteral("nsig extraction failed")},
         true},
    };
}

// yt-dlp prints what YouTube sends, with typographic apostrophes.
QString normalised(QStringView line)
{
    // Only the printed line is changed, so the table must use the straight apostrophe: a line with
    // "you’re not a bot" then matches the text "you're not a bot".
    QString text = line.toString();
    text.replace(QChar(0x2019), QLatin1Char('\''));
    return text;
}

bool hasPrefix(QStringView line, QLatin1StringView prefix)
{
    // Blanks before the prefix and its letter case do not matter, so "  error: ..." counts as
    // well.
    return line.trimmed().startsWith(prefix, Qt::CaseInsensitive);
}

// The last line of a traceback, where an older yt-dlp fails without its
// own ERROR line ("sqlite3.DatabaseError: database disk image is malformed").
bool isUncaughtException(QStringView line)
{
    // Compiled once and kept. The pattern is tied to the start of the line and allows no blanks in
    // the name, so the indented lines of a traceback do not match. In "sqlite3.DatabaseError: ..."
    // the class takes "sqlite3.Database", followed by "Error" and the colon with its blank.
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*(Error|Exception): "));
    return pattern.match(line).hasMatch();
}

// Finds the first table row that has one of its texts in one of the lines. The member pointer
// chooses which texts count, those for errors or those for warnings; a row with an empty list
// there cannot match. matchedLine is written only on success. The returned pointer leads into the
// list of downloadFailureRows(), which lives until the program ends, so callers may keep it.
const DownloadFailureRow *matchingRow(const QStringList &lines, QString &matchedLine,
                                      QStringList DownloadFailureRow::*needles)
{
    // Rows form the outer loop, so the order of the table outranks the order of the lines. If the
    // first line says "HTTP Error 403" and the second "Private video", the answer is privateVideo,
    // because its row stands earlier.
    for (const DownloadFailureRow &row : downloadFailureRows()) {
        for (const QString &line : lines) {
            const QString text = normalised(line);
            for (const QString &needle : row.*needles) {
                if (text.contains(needle, Qt::CaseInsensitive)) {
                    // Keeps the line as yt-dlp wrote it, apart from blanks at the ends, and not
                    // the form with changed apostrophes.
                    matchedLine = line.trimmed();
                    return &row;
                }
            }
        }
    }
    return nullptr;
}

// The one place where a table row becomes a failure, and where its texts change from English to
// the user's language. `line` is empty when the failure is rebuilt from an Error.
DownloadFailure fromRow(const DownloadFailureRow &row, const QString &line)
{
    DownloadFailure failure;
    failure.kind = row.kind;
    failure.nextStep = row.nextStep;
    failure.sentence = translated(row.sentence);
    failure.advice = translated(row.advice);
    failure.matchedLine = line;
    failure.showsReadiness = row.showsReadiness;
    return failure;
}

// The answer when no text of the table fits. Only the general sentence is set; kind, next step and
// advice keep the defaults of the type.
DownloadFailure unclassified()
{
    DownloadFailure failure;
    failure.sentence = description(YtdlpError::downloadFailed);
    return failure;
}

} // namespace

// Built on the first call and constant from then on. Pointers to its rows are handed around in
// this code, so the list must not be copied into a temporary or rebuilt.
const QList<DownloadFailureRow> &downloadFailureRows()
{
    static const QList<DownloadFailureRow> rows = makeRows();
    return rows;
}

// Joins both texts with one blank. Without advice the sentence stands alone, with no blank left at
// its end.
QString DownloadFailure::userText() const
{
    return advice.isEmpty() ? sentence : sentence + QLatin1Char(' ') + advice;
}

// The Error takes the joined text and the kind, but not matchedLine, so a failure read back by
// downloadFailureOf has an empty line there.
Error DownloadFailure::toError() const
{
    // The kind rides along, so nothing reads the failure back from its text.
    return makeError(YtdlpError::downloadFailed, userText()).withDetail(int(kind));
}

// Looks at error lines first and lets a warning decide only when the errors leave the cause open.
// Other output, such as progress or page titles, is ignored, so a title with "Private video" in it
// does not count by itself.
DownloadFailure classifyDownloadFailure(const QString &output)
{
    QStringList errors;
    QStringList warnings;
    // The pieces are views into `output`; toString() makes copies, so the two lists do not depend
    // on it.
    for (const QStringView line : QStringView(output).split(u'\n')) {
        if (hasPrefix(line, QLatin1StringView("ERROR:")) || isUncaughtException(line))
            errors << line.toString();
        else if (hasPrefix(line, QLatin1StringView("WARNING:")))
            warnings << line.toString();
    }
    QString errorLine;
    // Searches the error lines with the error texts only. The warning texts are a separate list
    // because a warning may also appear in a run that fails for another reason.
    const DownloadFailureRow *errorRow = matchingRow(errors, errorLine, &DownloadFailureRow::needles);
    // An exact cause in an error line is final, whatever the warnings say.
    if (errorRow && !errorRow->generic)
        return fromRow(*errorRow, errorLine);
    // A generic error line (or none): a warning that names the cause decides.
    QString warningLine;
    const DownloadFailureRow *warningRow = matchingRow(warnings, warningLine, &DownloadFailureRow::warningNeedles);
    // Here the error row is generic or missing. An exact warning wins over both: "Requested format
    // is not available" with the warning "No supported JavaScript runtime could be found" gives
    // jsRuntimeMissing. A generic warning counts only without an error row, so "nsig extraction
    // failed" beside an HTTP 403 error leaves mediaForbidden.
    if (warningRow && (!warningRow->generic || !errorRow))
        return fromRow(*warningRow, warningLine);
    // No warning named a better cause, so the generic error row stands after all.
    if (errorRow)
        return fromRow(*errorRow, errorLine);
    return unclassified();
}

namespace {

// Has no row in the table, because yt-dlp's words are the same whether or not the user picked the
// stream; only the caller knows that. Its texts are therefore translated here directly, in the
// same context as those of the table.
DownloadFailure pickedFormatGone(const QString &line)
{
    DownloadFailure failure;
    failure.kind = K::pickedFormatGone;
    failure.nextStep = N::pickStreamsAgain;
    failure.sentence = QCoreApplication::translate(
        "vexlo::DownloadFailure", "The site no longer offers the stream you picked.");
    failure.advice = QCoreApplication::translate(
        "vexlo::DownloadFailure", "Pick the streams again from what the link offers now.");
    failure.matchedLine = line;
    return failure;
}

} // namespace

DownloadFailure classifyPickedDownloadFailure(const QString &output)
{
    // A cause named beside it (no JavaScript runtime, say) stays the cause.
    DownloadFailure failure = classifyDownloadFailure(output);
    // The kind alone is not enough, since "Unable to extract" and failed signatures belong to it
    // too, and those do mean that the site could not be read. Only the line about the missing
    // format is turned into a stream that is gone.
    if (failure.kind == K::brokenExtractor
        && failure.matchedLine.contains(u"Requested format is not available", Qt::CaseInsensitive))
        return pickedFormatGone(failure.matchedLine);
    return failure;
}

// The way back from toError(): rebuilds the failure from the number stored in the error, with
// texts in the language of the moment. An error that has nothing to do with a failed download
// gives no value.
std::optional<DownloadFailure> downloadFailureOf(const Error &error)
{
    // This error does not come from yt-dlp's output and has its own code, so its own description
    // serves as the sentence. The kind and step are set to those of the table's row for unreadable
    // cookies.
    if (isError(error, YtdlpError::browserCookiesUnreadable)) {
        DownloadFailure failure;
        failure.kind = K::cookiesUnreadable;
        failure.nextStep = N::chooseOtherCookies;
        failure.sentence = error.description();
        return failure;
    }
    if (!isError(error, YtdlpError::downloadFailed))
        return std::nullopt;
    // Must be asked before the loop, which would find no row for this kind and end in the general
    // answer.
    if (error.detail() == int(K::pickedFormatGone))
        return pickedFormatGone(QString());
    for (const DownloadFailureRow &row : downloadFailureRows()) {
        // The kind was stored as an int, so it is compared as one; that avoids casting an
        // unchecked number to the enum.
        if (int(row.kind) == error.detail())
            return fromRow(row, QString());
    }
    // A failed download whose number fits no row is still a download failure, so it gets the
    // general sentence and not an empty result.
    return unclassified();
}

// Goes by the next step and not by the kind, so a new row that asks for browser cookies is covered
// without a change here. A private video and an HTTP 403 both answer true, as do cookies that
// could not be read; an error that is no download failure answers false.
bool suggestsBrowserCookies(const Error &error)
{
    const std::optional<DownloadFailure> failure = downloadFailureOf(error);
    return failure
        && (failure->nextStep == N::useBrowserCookies || failure->nextStep == N::chooseOtherCookies);
}

// The flag comes from the table row, for example for botCheck and sabrOnly. Failures made without
// a row keep the default of the type.
bool suggestsReadiness(const Error &error)
{
    const std::optional<DownloadFailure> failure = downloadFailureOf(error);
    return failure && failure->showsReadiness;
}

// Gives fixed names that are not translated, unlike the texts for the user. The switch has no
// default branch, so a compiler that warns about unhandled enumerators can point out a kind added
// without a name.
QString downloadFailureKindName(DownloadFailureKind kind)
{
    switch (kind) {
    case K::unknown: return QStringLiteral("unknown");
    case K::botCheck: return QStringLiteral("botCheck");
    case K::rateLimited: return QStringLiteral("rateLimited");
    case K::privateVideo: return QStringLiteral("privateVideo");
    case K::membersOnly: return QStringLiteral("membersOnly");
    case K::signInRequired: return QStringLiteral("signInRequired");
    case K::regionBlocked: return QStringLiteral("regionBlocked");
    case K::liveNotStarted: return QStringLiteral("liveNotStarted");
    case K::drmProtected: return QStringLiteral("drmProtected");
    case K::removed: return QStringLiteral("removed");
    case K::unsupportedUrl: return QStringLiteral("unsupportedUrl");
    case K::noSpaceLeft: return QStringLiteral("noSpaceLeft");
    case K::fileNameTooLong: return QStringLiteral("fileNameTooLong");
    case K::cookiesUnreadable: return QStringLiteral("cookiesUnreadable");
    case K::brokenExtractor: return QStringLiteral("brokenExtractor");
    case K::pickedFormatGone: return QStringLiteral("pickedFormatGone");
    case K::jsRuntimeMissing: return QStringLiteral("jsRuntimeMissing");
    case K::solverScriptsMissing: return QStringLiteral("solverScriptsMissing");
    case K::sabrOnly: return QStringLiteral("sabrOnly");
    case K::mediaForbidden: return QStringLiteral("mediaForbidden");
    }
    // Reached only by a value outside the listed kinds, for example one cast from a number.
    return QStringLiteral("unknown");
}

} // namespace vexlo
