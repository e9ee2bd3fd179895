/*
 * Reads yt-dlp's verbose output in one pass and collects what it says about itself into a
 * YtdlpPreamble. The parser hands each line with the debug prefix to a label lookup, which passes
 * lists to readList and the version to readVersion; its other checks look at the same line
 * independently, so one line may fill several fields. The readers store the whole line before they
 * interpret it, so a wording they cannot match still leaves its text. No state outlives a call
 * except the compiled patterns.
 */
#include "engine/ytdlp_preamble.h"

#include <QRegularExpression>

namespace vexlo {

// Returns the first item with that name, ignoring case, or null. The pointer leads into `items`,
// so it is good only while the list lives and is not changed.
const PreambleItem *PreambleList::find(const QString &name) const
{
    for (const PreambleItem &item : items) {
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    }
    return nullptr;
}

namespace {

// The texts are yt-dlp's own (YoutubeDL.print_debug_header, the YouTube
// extractor's provider directors and its challenge solver).
const QString debugPrefix = QStringLiteral("[debug] ");

// "name-1.2.3 (note, note)", "name (unknown)", "name": yt-dlp joins a name and
// its version with "-", and versions begin with a digit.
std::optional<PreambleItem> readItem(const QString &text)
{
    // The name may not hold a space or "-", so "curl_cffi-0.13.0 (unsupported)" gives the name
    // "curl_cffi", the version "0.13.0" and one note, while "a-b" matches nothing because "b" does
    // not begin with a digit.
    static const QRegularExpression shape(QStringLiteral(
        R"(^([A-Za-z0-9_.:]+?)(?:-(\d[^\s()]*))?(?: \(([^()]*)\))?$)"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    PreambleItem item{match.captured(1), match.captured(2), {}};
    for (const QString &note : match.captured(3).split(QLatin1Char(','), Qt::SkipEmptyParts))
        item.notes << note.trimmed();
    return item;
}

// Splits at ", " outside brackets: "a (x, y), b" is two items.
QStringList splitItems(const QString &text)
{
    QStringList pieces;
    // Commas count only at depth 0. In "a (x, y), b" the comma after x is at depth 1 and is passed
    // over; the one after the bracket ends the first piece.
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'(')
            ++depth;
        else if (c == u')')
            depth = qMax(0, depth - 1);
        else if (depth == 0 && c == u',' && i + 1 < text.size() && text.at(i + 1) == u' ') {
            pieces << text.mid(start, i - start);
            start = i + 2;
        }
    }
    // The text after the last separator is a piece too, so an empty text gives one empty piece,
    // which readItem refuses.
    pieces << text.mid(start);
    return pieces;
}

// A list after its label: "none", "none (disabled)" or items joined by ", ".
PreambleList readList(const QString &line, const QString &rest, bool itemsArePaths = false)
{
    PreambleList list;
    // Kept before anything is interpreted, so each return below leaves the line for display;
    // `read` turns true only where the list was understood.
    list.line = line;
    if (rest == QLatin1String("none")) {
        list.read = true;
        return list;
    }
    if (rest == QLatin1String("none (disabled)")) {
        list.read = true;
        list.disabled = true;
        return list;
    }
    // Paths may hold anything: they are split where yt-dlp joined them.
    const QStringList pieces = itemsArePaths ? rest.split(QStringLiteral(", ")) : splitItems(rest);
    for (const QString &piece : pieces) {
        if (itemsArePaths) {
            if (piece.trimmed().isEmpty())
                return list;
            list.items << PreambleItem{piece, {}, {}};
            continue;
        }
        const std::optional<PreambleItem> item = readItem(piece.trimmed());
        if (!item) {
            // One unknown piece drops the items read so far: a partial list could pass for the
            // full one and make an item look absent.
            list.items.clear();
            return list; // a shape we do not know: only the line is kept
        }
        list.items << *item;
    }
    list.read = !list.items.isEmpty();
    return list;
}

// "stable@2026.10.26 from yt-dlp/yt-dlp", "nightly@2026.10.27.232924 from
// yt-dlp/yt-dlp-nightly-builds", "someone/fork@2026.10.26" or a bare version.
void readVersion(YtdlpPreamble &preamble, const QString &line, const QString &rest)
{
    preamble.versionLine = line;
    static const QRegularExpression shape(QStringLiteral(
        R"(^(?:([^@\s]+)@)?(\d{4}\.\d{2}\.\d{2}[\w.]*)(?:\s|$))"));
    const QRegularExpressionMatch match = shape.match(rest);
    if (!match.hasMatch())
        return;
    preamble.version = match.captured(2);
    preamble.channel = match.captured(1);
    // The first ten characters are the date, without a nightly's time suffix. Digits that form no
    // real date leave an invalid QDate.
    preamble.versionDate = QDate::fromString(preamble.version.left(10), QStringLiteral("yyyy.MM.dd"));
}

// `rest` is written only on a match, so a chain of calls can share one variable.
bool takeAfter(const QString &text, const QString &label, QString &rest)
{
    if (!text.startsWith(label))
        return false;
    rest = text.mid(label.size()).trimmed();
    return true;
}

// `text` is `line` without the debug prefix: labels are matched against `text`, and `line` is what
// gets stored. A line with no known label changes nothing.
void readDebugLine(YtdlpPreamble &preamble, const QString &line, const QString &text)
{
    QString rest;
    if (takeAfter(text, QStringLiteral("Command-line config: "), rest)) {
        preamble.commandLine = line;
    } else if (takeAfter(text, QStringLiteral("yt-dlp version "), rest)) {
        readVersion(preamble, line, rest);
    } else if (takeAfter(text, QStringLiteral("Optional libraries: "), rest)) {
        preamble.libraries = readList(line, rest);
    } else if (takeAfter(text, QStringLiteral("JS runtimes: "), rest)) {
        preamble.jsRuntimes = readList(line, rest);
    } else if (takeAfter(text, QStringLiteral("Request Handlers: "), rest)) {
        preamble.requestHandlers = readList(line, rest);
    } else if (takeAfter(text, QStringLiteral("Plugin directories: "), rest)) {
        preamble.pluginDirectories = readList(line, rest, true);
    } else if (takeAfter(text, QStringLiteral("[youtube] [pot] PO Token Providers: "), rest)) {
        preamble.poTokenProviders = readList(line, rest);
        // Set here because this line starts with the debug prefix, so the parser's own test for a
        // leading "[youtube] " does not see it.
        preamble.youtubeExtractorRan = true;
    } else if (takeAfter(text, QStringLiteral("[youtube] [jsc] JS Challenge Providers: "), rest)) {
        preamble.challengeProviders = readList(line, rest);
        preamble.youtubeExtractorRan = true;
    } else if (text == QLatin1String("[youtube] Found YouTube account cookies")) {
        preamble.accountCookiesLine = line;
    }
}

// A line that names the script in use fills the solver fields and returns; otherwise it is kept as
// a problem if it matches one of the two unusable wordings, and ignored if not.
void readSolverLine(YtdlpPreamble &preamble, const QString &line)
{
    static const QRegularExpression used(QStringLiteral(
        R"(Using challenge solver (?:lib|core) script v(\S+) \(source: (\w+))"));
    if (const QRegularExpressionMatch match = used.match(line); match.hasMatch()) {
        preamble.solverLine = line;
        preamble.solverVersion = match.captured(1);
        preamble.solverSource = match.captured(2);
        return;
    }
    static const QRegularExpression unusable(QStringLiteral(
        R"(Challenge solver (?:lib|core) script version \S+ is not supported|No usable challenge solver)"));
    if (unusable.match(line).hasMatch())
        preamble.solverProblems << line;
}

} // namespace

YtdlpPreamble parseYtdlpPreamble(const QString &output)
{
    YtdlpPreamble preamble;
    static const QRegularExpression cookiesLoaded(QStringLiteral(R"(\bExtracted \d+ cookies from )"));
    for (QString line : output.split(QLatin1Char('\n'))) {
        // With Windows line ends the "\r" would stay in the stored lines and defeat the exact
        // comparison for the account cookies line.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(debugPrefix))
            readDebugLine(preamble, line, line.mid(debugPrefix.size()));
        // Case is ignored because the phrase stands both at the start of a message, with a
        // capital, and inside one.
        if (line.contains(QLatin1String("challenge solver"), Qt::CaseInsensitive))
            readSolverLine(preamble, line);
        if (line.startsWith(QLatin1String("[youtube] ")))
            preamble.youtubeExtractorRan = true;
        if (cookiesLoaded.match(line).hasMatch())
            preamble.cookiesLoadedLine = line;
        if (line.contains(QLatin1String("The provided YouTube account cookies are no longer valid")))
            preamble.cookiesRotatedLine = line;
        if (line.contains(QLatin1String("No supported JavaScript runtime could be found")))
            preamble.noRuntimeWarning = line;
        if (line.startsWith(QLatin1String("ERROR: ")))
            preamble.errorLines << line;
    }
    return preamble;
}

} // namespace vexlo
