/*
 * Turns the extra download options into yt-dlp arguments and tells what is wrong with them
 * beforehand. Small tables tie each enum value to a key and an English label, and the lists of
 * choices and the conversions both ways read from them. moreOptionsProblem gives the first problem
 * as a title and a text; moreOptionArguments uses the same range and language checks but silently
 * leaves out an option that fails them. So the problem check has to come first if the user is to
 * hear of a mistake.
 */
#include "engine/more_options.h"

#include "platform/clock_time.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>

namespace vexlo {

namespace {
// Gives the free functions below a tr() with the translation context "MoreOptions"; the labels in
// the tables are marked for another context.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(MoreOptions)
};
} // namespace

namespace more_option_values {

// The labels are English here and said in the user's language where shown.
namespace {

// One row: an enum value with the key and label that stand for it. The first row of a table is
// also its fallback, so a table must not be empty and its order matters.
template<typename Enum>
struct Table
{
    Enum value;
    OptionValue shown;
};

template<typename Enum>
QList<OptionValue> shownOf(const QList<Table<Enum>> &table)
{
    QList<OptionValue> values;
    for (const Table<Enum> &row : table)
        values << row.shown;
    return values;
}

// A value that has no row gets the first row's key, so a new enumerator needs a row here or it
// turns into the default.
template<typename Enum>
QString keyIn(const QList<Table<Enum>> &table, Enum value)
{
    for (const Table<Enum> &row : table) {
        if (row.value == value)
            return row.shown.key;
    }
    return table.first().shown.key;
}

// An unknown or empty key gives the first row's value: "off" for subtitles and SponsorBlock, the
// plain title for file names. The comparison is case-sensitive.
template<typename Enum>
Enum valueIn(const QList<Table<Enum>> &table, const QString &key)
{
    for (const Table<Enum> &row : table) {
        if (row.shown.key == key)
            return row.value;
    }
    return table.first().value;
}

const QList<Table<SubtitleMode>> &subtitleTable()
{
    static const QList<Table<SubtitleMode>> table{
        {SubtitleMode::off, {QStringLiteral("off"), QStringLiteral(QT_TRANSLATE_NOOP("vexlo::MoreOptionsSection", "Off"))}},
        {SubtitleMode::embedded, {QStringLiteral("embedded"), QStringLiteral(QT_TRANSLATE_NOOP("vexlo::MoreOptionsSection", "Embedded in the video"))}},
        {SubtitleMode::beside, {QStringLiteral("beside"), QStringLiteral(QT_TRANSLATE_NOOP("vexlo::MoreOptionsSection", "Saved beside the file"))}}};
    return table;
}

const QList<Table<SponsorBlockMode>> &sponsorBlockTable()
{
    // The key of markChapters is "mark", not the enumerator's name. A changed key would make the
    // old one read as off.
    static const QList<Table<SponsorBlockMode>> table{
        {SponsorBlockMode::off, {QStringLiteral("off"), QStringLiteral(QT_TRANSLATE_NOOP("vexlo::MoreOptionsSection", "Off"))}},
        {SponsorBlockMode::markChapters, {QStringLiteral("mark"), QStringLiteral(QT_TRANSLATE_NOOP("vexlo::MoreOptionsSection", "Mark as chapters"))}},
        {SponsorBlockMode::remove, {QStringLiteral("remove"), QStringLiteral(QT_TRANSLATE_NOOP("vexlo::MoreOptionsSection", "Remove"))}}};
    return table;
}

const QList<Table<FileNamePattern>> &fileNameTable()
{
    static const QList<Table<FileNamePattern>> table{
        {FileNamePattern::title, {QStringLiteral("title"), QStringLiteral(QT_TRANSLATE_NOOP("vexlo::MoreOptionsSection", "Title"))}},
        {FileNamePattern::titleAndId, {QStringLiteral("titleAndId"), QStringLiteral(QT_TRANSLATE_NOOP("vexlo::MoreOptionsSection", "Title and ID"))}},
        {FileNamePattern::uploaderAndTitle,
         {QStringLiteral("uploaderAndTitle"), QStringLiteral(QT_TRANSLATE_NOOP("vexlo::MoreOptionsSection", "Uploader and title"))}},
        {FileNamePattern::playlistIndexAndTitle,
         {QStringLiteral("playlistIndexAndTitle"), QStringLiteral(QT_TRANSLATE_NOOP("vexlo::MoreOptionsSection", "Playlist index and title"))}}};
    return table;
}

} // namespace

// Built once from the table and returned by reference; the choices keep the order of the rows.
const QList<OptionValue> &subtitleModes()
{
    static const QList<OptionValue> values = shownOf(subtitleTable());
    return values;
}

const QList<OptionValue> &sponsorBlockModes()
{
    static const QList<OptionValue> values = shownOf(sponsorBlockTable());
    return values;
}

const QList<OptionValue> &fileNamePatterns()
{
    static const QList<OptionValue> values = shownOf(fileNameTable());
    return values;
}

// The keys are SponsorBlock's own category names, as yt-dlp expects them on its command line, so
// they must not be translated or renamed.
const QList<OptionValue> &sponsorBlockCategories()
{
    static const QList<OptionValue> values{
        {QStringLiteral("sponsor"), QStringLiteral(QT_TRANSLATE_NOOP("vexlo::MoreOptionsSection", "Sponsor"))},
        {QStringLiteral("selfpromo"), QStringLiteral(QT_TRANSLATE_NOOP("vexlo::MoreOptionsSection", "Self-promotion"))},
        {QStringLiteral("interaction"), QStringLiteral(QT_TRANSLATE_NOOP("vexlo::MoreOptionsSection", "Interaction reminder"))},
        {QStringLiteral("intro"), QStringLiteral(QT_TRANSLATE_NOOP("vexlo::MoreOptionsSection", "Intro"))},
        {QStringLiteral("outro"), QStringLiteral(QT_TRANSLATE_NOOP("vexlo::MoreOptionsSection", "Outro"))},
        {QStringLiteral("preview"), QStringLiteral(QT_TRANSLATE_NOOP("vexlo::MoreOptionsSection", "Preview"))},
        {QStringLiteral("filler"), QStringLiteral(QT_TRANSLATE_NOOP("vexlo::MoreOptionsSection", "Filler"))}};
    return values;
}

QStringList defaultSponsorBlockCategories()
{
    return {QStringLiteral("sponsor"), QStringLiteral("selfpromo"), QStringLiteral("interaction")};
}

QString keyOf(SubtitleMode mode) { return keyIn(subtitleTable(), mode); }
QString keyOf(SponsorBlockMode mode) { return keyIn(sponsorBlockTable(), mode); }
QString keyOf(FileNamePattern pattern) { return keyIn(fileNameTable(), pattern); }
SubtitleMode subtitleModeOf(const QString &key) { return valueIn(subtitleTable(), key); }
SponsorBlockMode sponsorBlockModeOf(const QString &key) { return valueIn(sponsorBlockTable(), key); }
FileNamePattern fileNamePatternOf(const QString &key) { return valueIn(fileNameTable(), key); }

} // namespace more_option_values

// Splits at commas, semicolons and white space and drops repeats, keeping the first: "en,
// pt-BR;en" gives en and pt-BR. One piece that is no code makes the whole text invalid (none),
// while an empty text is valid and gives an empty list. Callers must keep these two apart. Repeats
// are found case-sensitively, so "en" and "EN" both stay.
std::optional<QStringList> subtitleLanguageList(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    // "en", "pt-BR", "zh-Hans", "en-orig": letters, then tags of letters and digits.
    static const QRegularExpression code(QStringLiteral("^[A-Za-z]{2,3}(-[A-Za-z0-9]{1,8})*$"));
    QStringList languages;
    for (const QString &piece : text.split(separators, Qt::SkipEmptyParts)) {
        if (!code.match(piece).hasMatch())
            return std::nullopt;
        if (!languages.contains(piece))
            languages << piece;
    }
    return languages;
}

namespace {

// Put into the messages as an argument, so that it reads the same in each language.
const QString rangeFormat = QStringLiteral("HH:MM:SS");

} // namespace

// Returns the message for the first problem found, or none. An empty start counts as 0 and an
// empty end as open; with both empty there is no range to check. The format is checked before any
// conversion to seconds.
std::optional<QString> timeRangeProblem(const QString &start, const QString &end,
                                        std::optional<double> length)
{
    if (start.isEmpty() && end.isEmpty())
        return std::nullopt;
    if (!start.isEmpty() && !isClockTime(start))
        return Texts::tr("The start of the time range must be given as %1.").arg(rangeFormat);
    if (!end.isEmpty() && !isClockTime(end))
        return Texts::tr("The end of the time range must be given as %1.").arg(rangeFormat);
    const double from = start.isEmpty() ? 0 : timeToSeconds(start);
    // Equal times are refused as well, and so is an end of zero with an empty start.
    if (!end.isEmpty() && !(timeToSeconds(end) > from))
        return Texts::tr("Start time must be before end time.");
    // Skipped when the length is not known. With a length of 90 seconds a start at 90 is refused,
    // since nothing would be left, but an end at 90 passes.
    if (length && (from >= *length || (!end.isEmpty() && timeToSeconds(end) > *length)))
        return Texts::tr("The time range goes past the end of the media (%1).")
            .arg(formatTime(*length));
    return std::nullopt;
}

std::optional<MoreOptionsProblem> moreOptionsProblem(const MoreOptions &options,
                                                     std::optional<double> length)
{
    if (const auto problem = timeRangeProblem(options.rangeStart, options.rangeEnd, length))
        return MoreOptionsProblem{Texts::tr("Invalid Time Range"), *problem};
    // Tests whether there is a list, not whether it is empty: an empty field passes. With
    // subtitles off the text is not looked at, so a leftover mistake does not block a download.
    if (options.subtitles != SubtitleMode::off && !subtitleLanguageList(options.subtitleLanguages))
        return MoreOptionsProblem{
            Texts::tr("Invalid Subtitle Languages"),
            // lupdate would read \u201ce as one escape: the literal is split.
            Texts::tr("Please enter language codes such as \u201c" "en\u201d or \u201cpt-BR\u201d, "
                           "separated by commas, or leave the field empty for the original "
                           "language.")};
    if (options.sponsorBlock != SponsorBlockMode::off && options.sponsorBlockCategories.isEmpty())
        return MoreOptionsProblem{Texts::tr("No SponsorBlock Categories"),
                                  Texts::tr("Please choose at least one SponsorBlock "
                                                 "category, or turn SponsorBlock off.")};
    return std::nullopt;
}

// The title pattern leaves the switch for the last return, which also serves a value outside the
// enum. In the uploader pattern yt-dlp takes the uploader, else the channel, else the word
// "Unknown". With the index pattern, entry 12 of 20 titled "Intro" becomes "12 - Intro" plus the
// extension; the separator is a field of its own so that it vanishes together with the index.
QString outputTemplate(FileNamePattern pattern)
{
    switch (pattern) {
    case FileNamePattern::title:
        break;
    case FileNamePattern::titleAndId:
        return QStringLiteral("%(title)s [%(id)s].%(ext)s");
    case FileNamePattern::uploaderAndTitle:
        return QStringLiteral("%(uploader,channel|Unknown)s - %(title)s.%(ext)s");
    case FileNamePattern::playlistIndexAndTitle:
        // A single item has no index and keeps the title alone. ("{}" in the
        // replacement is newer than Debian 12's yt-dlp.)
        return QStringLiteral("%(playlist_index|)s%(playlist_index& - |)s%(title)s.%(ext)s");
    }
    return QStringLiteral("%(title)s.%(ext)s");
}

namespace {

// For "en, pt-BR" embedded in a video this gives --embed-subs --sub-langs en,pt-BR. For audio the
// embedded mode becomes --write-subs, so the subtitles are saved as files instead.
QStringList subtitleArguments(const MoreOptions &options, bool audio)
{
    const std::optional<QStringList> languages = subtitleLanguageList(options.subtitleLanguages);
    if (options.subtitles == SubtitleMode::off || !languages)
        return {};
    // yt-dlp deletes embedded subtitles' files unless --write-subs is given too.
    QStringList args{options.subtitles == SubtitleMode::embedded && !audio
                         ? QStringLiteral("--embed-subs")
                         : QStringLiteral("--write-subs")};
    if (options.automaticCaptions)
        args << QStringLiteral("--write-auto-subs");
    // Without codes the option is left out, and yt-dlp makes its own choice of language.
    if (!languages->isEmpty())
        args << QStringLiteral("--sub-langs") << languages->join(QLatin1Char(','));
    return args;
}

// Removing "sponsor" and "intro" gives --sponsorblock-remove sponsor,intro. The server address is
// added only along with a mode and categories; when it is empty, yt-dlp uses its default server.
QStringList sponsorBlockArguments(const MoreOptions &options)
{
    if (options.sponsorBlock == SponsorBlockMode::off || options.sponsorBlockCategories.isEmpty())
        return {};
    QStringList args{options.sponsorBlock == SponsorBlockMode::remove
                         ? QStringLiteral("--sponsorblock-remove")
                         : QStringLiteral("--sponsorblock-mark"),
                     options.sponsorBlockCategories.join(QLatin1Char(','))};
    if (!options.sponsorBlockAPI.isEmpty())
        args << QStringLiteral("--sponsorblock-api") << options.sponsorBlockAPI;
    return args;
}

// Twelve significant digits without trailing zeros: 90 gives "90", and 36000.125 stays whole where
// the default of six digits would give "36000.1". The decimal point does not depend on the locale.
QString secondsText(double seconds)
{
    return QString::number(seconds, 'g', 12);
}

} // namespace

// `audio` changes two things: subtitles are not embedded and no thumbnail arguments are added.
QStringList moreOptionArguments(const MoreOptions &options, bool audio)
{
    QStringList args = subtitleArguments(options, audio);
    args << sponsorBlockArguments(options);
    // "!is_live" also lets through an entry whose listing does not say.
    if (options.skipLiveStreams)
        args << QStringLiteral("--match-filter") << QStringLiteral("!is_live");
    // The audio path embeds its cover picture already.
    if (options.embedThumbnail && !audio)
        args << QStringLiteral("--embed-thumbnail") << QStringLiteral("--convert-thumbnails")
             << QStringLiteral("jpg");
    // The same condition under which --sponsorblock-mark is given. Marks are written as chapters,
    // so --no-embed-chapters must not be added then.
    const bool marking = options.sponsorBlock == SponsorBlockMode::markChapters
        && !options.sponsorBlockCategories.isEmpty();
    // yt-dlp embeds chapters along with metadata unless told not to. So chapters alone need
    // --embed-chapters, metadata alone needs --no-embed-chapters, and both together need neither.
    // The metadata option itself is not added by this function.
    if (options.embedChapters && !options.embedMetadata && !marking)
        args << QStringLiteral("--embed-chapters");
    else if (!options.embedChapters && options.embedMetadata && !marking)
        args << QStringLiteral("--no-embed-chapters");
    // Checked without a length, so a range past the end of the media is still passed on.
    if ((!options.rangeStart.isEmpty() || !options.rangeEnd.isEmpty())
        && !timeRangeProblem(options.rangeStart, options.rangeEnd)) {
        const QString from = secondsText(options.rangeStart.isEmpty() ? 0 : timeToSeconds(options.rangeStart));
        const QString to = options.rangeEnd.isEmpty() ? QStringLiteral("inf")
                                                      : secondsText(timeToSeconds(options.rangeEnd));
        // The asterisk tells yt-dlp that this is a time range and not a pattern for chapter
        // titles. A start of 00:01:30 without an end gives "*90-inf"; an end of 00:02:00 without a
        // start gives "*0-120".
        args << QStringLiteral("--download-sections") << QLatin1Char('*') + from + QLatin1Char('-') + to;
    }
    // Zero or less means no limit. yt-dlp reads K as 1024 bytes, so 500 becomes "500K", 512000
    // bytes a second.
    if (options.speedLimitKilobytes > 0)
        args << QStringLiteral("--limit-rate") << QString::number(options.speedLimitKilobytes) + QLatin1Char('K');
    return args;
}

} // namespace vexlo
