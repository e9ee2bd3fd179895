#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vexlo {

// Subtitles: none, written into the MP4 as subtitle streams, or saved as
// files beside the download (an audio download always saves them beside).
enum class SubtitleMode { off, embedded, beside };
// SponsorBlock segments: ignored, marked as chapters, or cut out.
enum class SponsorBlockMode { off, markChapters, remove };
// How a saved file is named.
enum class FileNamePattern { title, titleAndId, uploaderAndTitle, playlistIndexAndTitle };

// A choice as stored (settings) and as shown (the "More Options" section).
struct OptionValue
{
    QString key;
    QString label;
};

namespace more_option_values {

// In the order the section offers them; the first is the default.
const QList<OptionValue> &subtitleModes();
const QList<OptionValue> &sponsorBlockModes();
const QList<OptionValue> &fileNamePatterns();
// yt-dlp's names of the SponsorBlock categories offered.
const QList<OptionValue> &sponsorBlockCategories();
QStringList defaultSponsorBlockCategories();

QString keyOf(SubtitleMode mode);
QString keyOf(SponsorBlockMode mode);
QString keyOf(FileNamePattern pattern);
// A stored key back to its value; an unknown key gives the default.
SubtitleMode subtitleModeOf(const QString &key);
SponsorBlockMode sponsorBlockModeOf(const QString &key);
FileNamePattern fileNamePatternOf(const QString &key);

} // namespace more_option_values

// The options of the "More Options" section of both download windows.
struct MoreOptions
{
    SubtitleMode subtitles = SubtitleMode::off;
    // As typed: language codes separated by commas or spaces ("en, pt-BR");
    // empty means the item's original language, as yt-dlp picks it.
    QString subtitleLanguages;
    // Only when chosen: asked for in a queue they soon end in HTTP 429.
    bool automaticCaptions = false;

    SponsorBlockMode sponsorBlock = SponsorBlockMode::off;
    QStringList sponsorBlockCategories = more_option_values::defaultSponsorBlockCategories();
    // The SponsorBlock service (a setting); empty: yt-dlp's own.
    QString sponsorBlockAPI;

    // An audio download always embeds its cover picture.
    bool embedThumbnail = false;
    bool embedMetadata = true;
    // yt-dlp adds chapters with the metadata unless told not to.
    bool embedChapters = true;

    // "HH:MM:SS" each; an empty start is the beginning, an empty end the end.
    QString rangeStart;
    QString rangeEnd;

    // Kilobytes per second; 0: no limit.
    int speedLimitKilobytes = 0;
    // Fragments of one stream fetched at once (HLS, DASH); 1 to 16.
    int parallelFragments = 4;

    FileNamePattern fileNamePattern = FileNamePattern::title;

    // A playlist or channel leaves out the streams that are live now: a
    // recording would hold the run until the stream ends.
    bool skipLiveStreams = false;

    bool operator==(const MoreOptions &) const = default;
};

// The language codes of a typed list, in order and without repeats; an
// empty list for nothing but blanks and separators; none when a piece is
// no language code (yt-dlp would read it as a pattern or an exclusion).
std::optional<QStringList> subtitleLanguageList(const QString &text);

// Why a time range cannot be used, or none: each end given must be
// "HH:MM:SS", the end must come after the start, and within `length`
// seconds when that is known.
std::optional<QString> timeRangeProblem(const QString &start, const QString &end,
                                        std::optional<double> length = std::nullopt);

// An alert for options of the section that cannot be used as they are set.
struct MoreOptionsProblem
{
    QString title;
    QString message;
};
std::optional<MoreOptionsProblem> moreOptionsProblem(const MoreOptions &options,
                                                     std::optional<double> length = std::nullopt);

// yt-dlp's output template for a pattern (relative: yt-dlp runs in the folder).
QString outputTemplate(FileNamePattern pattern);

// yt-dlp's arguments for the section's options, apart from the output
// template and the metadata switch, which stand early in the list. A value
// that cannot be used (a bad range or language list) adds nothing.
QStringList moreOptionArguments(const MoreOptions &options, bool audio);

} // namespace vexlo
