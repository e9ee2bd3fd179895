/*
 * Reads the JSON that yt-dlp prints about a link into a MediaDetails and answers questions about
 * it: which height a quality delivers, how large the file will be, and how sizes and durations are
 * worded. parse does the reading once; for a single video it gathers the formats, derives the
 * sorted heights from them and works out a size for each offered quality. deliveredHeight,
 * offersQuality and estimatedSize then look only at those stored results. The JSON comes from many
 * sites, so values pass through small readers that turn a wrong type or an absurd number into
 * "unknown" instead of failing the parse.
 */
#include "engine/media_details.h"

#include "engine/download_request.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vexlo::media_details {

namespace {
// Same role as a class's own tr(): the strings below are translated under the MediaDetails
// context, which the translation files must match.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(MediaDetails)
};
} // namespace

namespace {

// A number, null or missing member gives an empty string, so callers need a single emptiness test.
QString stringOf(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

// A finite, non-negative number; yt-dlp writes null for what it does not know.
std::optional<double> amountOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number < 0)
        return std::nullopt;
    return number;
}

std::optional<qint64> bytesOf(double amount)
{
    // Nothing real comes near this; it keeps the sums below from overflowing.
    constexpr double limit = double(std::numeric_limits<qint64>::max() / 4);
    if (amount > limit)
        return std::nullopt;
    return qint64(std::llround(amount));
}

// Sites write ids as text or as numbers. With 17 significant digits a whole number such as 137
// stays "137", without a fraction or an exponent. Other types give an empty id.
QString idOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (const auto number = amountOf(value))
        return QString::number(*number, 'g', 17);
    return {};
}

// Serves for widths too. 0 stands for unknown throughout, and the range check comes before the
// cast, so a huge number cannot overflow the int.
int heightOf(const QJsonValue &value)
{
    const auto amount = amountOf(value);
    return amount && *amount >= 1 && *amount <= 100000 ? int(*amount) : 0;
}

// The exact size is preferred to the approximate one, and a size of 0 counts as not given. The
// result stays empty when neither a size nor a bitrate with a duration is known.
std::optional<qint64> formatSize(const QJsonObject &format, std::optional<double> duration)
{
    for (const char *member : {"filesize", "filesize_approx"}) {
        if (const auto size = amountOf(format.value(QLatin1String(member))); size && *size > 0)
            return bytesOf(*size);
    }
    // yt-dlp's own estimate: kilobits per second over the whole length.
    const auto bitrate = amountOf(format.value(QLatin1String("tbr")));
    // One kilobit per second is 125 bytes per second, so 1000 kbit/s over 60 s gives 1000 * 125 *
    // 60 = 7500000 bytes.
    if (bitrate && *bitrate > 0 && duration && *duration > 0)
        return bytesOf(*bitrate * 125.0 * *duration);
    return std::nullopt;
}

QString thumbnailOf(const QJsonObject &object)
{
    const QString direct = stringOf(object.value(QLatin1String("thumbnail")));
    if (!direct.isEmpty())
        return direct;
    // yt-dlp lists thumbnails worst first.
    const QJsonArray all = object.value(QLatin1String("thumbnails")).toArray();
    // Walked from the end to take the best thumbnail that has a link; entries without one are
    // passed over.
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        const QString url = stringOf(all.at(i).toObject().value(QLatin1String("url")));
        if (!url.isEmpty())
            return url;
    }
    return {};
}

// For rates, where 0 means unknown as much as null does. The upper bound also lets
// readStreamFields cast a sample rate to int without overflow.
std::optional<double> positiveOf(const QJsonValue &value)
{
    const auto amount = amountOf(value);
    return amount && *amount > 0 && *amount < 1e9 ? amount : std::nullopt;
}

// A short word as the table shows it; a site's long or broken text is no codec.
QString wordOf(const QJsonValue &value)
{
    const QString text = oneLine(stringOf(value));
    return text.size() <= 64 ? text : QString();
}

// yt-dlp writes "none" for a stream that is absent. Here that and an unknown codec both become
// empty, so presence must be read from hasVideo and hasAudio, not from the codec's text.
QString codecOf(const QJsonValue &value)
{
    const QString codec = wordOf(value);
    return codec == QLatin1String("none") ? QString() : codec;
}

// Cannot go through amountOf, which refuses negatives: yt-dlp uses negative preferences for tracks
// that should rank below others.
std::optional<int> languagePreferenceOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::abs(number) > 1000)
        return std::nullopt;
    return int(std::lround(number));
}

// Shared by listed formats and by a link described at the top level only. It leaves id, height,
// size and the hasVideo and hasAudio flags to the caller.
void readStreamFields(MediaFormat &parsed, const QJsonObject &format)
{
    parsed.ext = wordOf(format.value(QLatin1String("ext")));
    parsed.note = wordOf(format.value(QLatin1String("format_note")));
    parsed.width = heightOf(format.value(QLatin1String("width")));
    parsed.fps = positiveOf(format.value(QLatin1String("fps")));
    parsed.dynamicRange = wordOf(format.value(QLatin1String("dynamic_range")));
    parsed.videoCodec = codecOf(format.value(QLatin1String("vcodec")));
    parsed.audioCodec = codecOf(format.value(QLatin1String("acodec")));
    parsed.language = languageTag(stringOf(format.value(QLatin1String("language"))));
    parsed.languagePreference = languagePreferenceOf(format.value(QLatin1String("language_preference")));
    parsed.bitrate = positiveOf(format.value(QLatin1String("tbr")));
    parsed.audioBitrate = positiveOf(format.value(QLatin1String("abr")));
    if (const auto rate = positiveOf(format.value(QLatin1String("asr"))))
        parsed.sampleRate = int(*rate);
}

// Keeps yt-dlp's order, which pick relies on to settle ties. The duration is needed for sizes
// estimated from a bitrate.
QList<MediaFormat> formatsOf(const QJsonObject &object, std::optional<double> duration)
{
    QList<MediaFormat> formats;
    const QJsonArray all = object.value(QLatin1String("formats")).toArray();
    for (const QJsonValue &value : all) {
        // Counts kept formats, not listed ones, so skipped storyboards do not use up the limit.
        if (formats.size() >= maxFormats)
            break;
        if (!value.isObject())
            continue;
        const QJsonObject format = value.toObject();
        MediaFormat parsed;
        parsed.id = idOf(format.value(QLatin1String("format_id")));
        parsed.height = heightOf(format.value(QLatin1String("height")));
        // Only an explicit "none" rules a stream out. A format with missing or null codecs, common
        // for direct file links, therefore counts as holding both video and audio.
        parsed.hasVideo = stringOf(format.value(QLatin1String("vcodec"))) != QLatin1String("none");
        parsed.hasAudio = stringOf(format.value(QLatin1String("acodec"))) != QLatin1String("none");
        if (!parsed.hasVideo && !parsed.hasAudio)
            continue; // storyboards and the like
        parsed.size = formatSize(format, duration);
        readStreamFields(parsed, format);
        formats.append(parsed);
    }
    // A link with one format may describe it at the top level only.
    if (formats.isEmpty() && object.contains(QLatin1String("url"))) {
        // The single format gets no id, and its hasVideo and hasAudio keep the initial values of
        // MediaFormat, as nothing here reads them from the JSON.
        MediaFormat single;
        single.height = heightOf(object.value(QLatin1String("height")));
        single.size = formatSize(object, duration);
        readStreamFields(single, object);
        formats.append(single);
    }
    return formats;
}

} // namespace

// yt-dlp can hide data for its extractors in a link's fragment. That part is cut off for display,
// while an ordinary fragment such as "#t=30" stays.
QString shownLink(const QString &ytDlpLink)
{
    const qsizetype at = ytDlpLink.lastIndexOf(u'#');
    if (at < 0 || !QStringView(ytDlpLink).mid(at + 1).startsWith(u"__youtubedl_smuggle="))
        return ytDlpLink;
    return ytDlpLink.left(at);
}

namespace {

QList<PlaylistEntry> entriesOf(const QJsonArray &all)
{
    QList<PlaylistEntry> entries;
    entries.reserve(std::min<qsizetype>(all.size(), maxEntries));
    for (const QJsonValue &value : all) {
        if (entries.size() >= maxEntries)
            break;
        // An element that is not an object, such as null, reads as an empty object and is still
        // appended. Skipping it would shift the positions of the entries after it.
        const QJsonObject entry = value.toObject();
        PlaylistEntry parsed;
        parsed.id = idOf(entry.value(QLatin1String("id")));
        parsed.title = oneLine(stringOf(entry.value(QLatin1String("title"))));
        parsed.duration = amountOf(entry.value(QLatin1String("duration")));
        QString link = stringOf(entry.value(QLatin1String("url")));
        if (link.isEmpty())
            link = stringOf(entry.value(QLatin1String("webpage_url")));
        parsed.url = shownLink(link);
        // The full link is kept beside the shown one only when they differ, since the hidden part
        // carries data meant for yt-dlp.
        if (parsed.url != link)
            parsed.ytDlpURL = link;
        // An entry without a link cannot be downloaded on its own, but it
        // still counts for --playlist-items positions.
        entries.append(parsed);
    }
    return entries;
}

bool videoOnly(const MediaFormat &f) { return f.hasVideo && !f.hasAudio; }
bool audioOnly(const MediaFormat &f) { return !f.hasVideo && f.hasAudio; }
bool combined(const MediaFormat &f) { return f.hasVideo && f.hasAudio; }

// The best (highest, then latest in yt-dlp's order) or the worst of the
// formats that pass `accept`.
template<typename Accept>
const MediaFormat *pick(const QList<MediaFormat> &formats, Accept accept, bool best)
{
    const MediaFormat *chosen = nullptr;
    for (const MediaFormat &f : formats) {
        if (!accept(f))
            continue;
        if (!chosen)
            chosen = &f;
        else if (best ? f.height >= chosen->height : f.height < chosen->height)
            chosen = &f;
    }
    return chosen;
}

// One unknown part makes the sum unknown, because a size for the video alone would be shown as the
// whole file's. A null `audio` means that the video stands alone.
std::optional<qint64> sizeOf(const MediaFormat *video, const MediaFormat *audio)
{
    if (!video || !video->size)
        return std::nullopt;
    if (!audio)
        return video->size;
    if (!audio->size)
        return std::nullopt;
    return *video->size + *audio->size;
}

// What the downloader's selection for a video quality would fetch.
std::optional<qint64> videoPathSize(const QList<MediaFormat> &formats, const QString &quality)
{
    const auto any = [](const MediaFormat &) { return true; };
    const auto withVideo = [](const MediaFormat &f) { return f.hasVideo; };
    // A video (of the kind `accept` takes) merged with an audio-only stream.
    const auto pair = [&](bool bestVideo, bool bestAudio,
                          auto accept) -> std::optional<std::optional<qint64>> {
        const MediaFormat *audio = pick(formats, audioOnly, bestAudio);
        const MediaFormat *video = pick(formats, accept, bestVideo);
        if (video && audio)
            return sizeOf(video, audio);
        return std::nullopt;
    };
    const auto single = [&](bool best, auto accept) -> std::optional<std::optional<qint64>> {
        if (const MediaFormat *f = pick(formats, [&](const MediaFormat &g) {
                return combined(g) && accept(g);
            }, best))
            return f->size;
        return std::nullopt;
    };
    // "bv*+ba/b" and "wv*+wa/w".
    if (quality == QLatin1String("Best"))
        return pair(true, true, withVideo).value_or(single(true, any).value_or(std::nullopt));
    if (quality == QLatin1String("Lowest Available"))
        return pair(false, false, withVideo).value_or(single(false, any).value_or(std::nullopt));
    const int cap = quality.endsWith(u'p') ? quality.chopped(1).toInt() : 0;
    if (cap > 0) {
        // "bestvideo[height<=?H]+bestaudio/best[height<=?H]/wv*+ba/w"
        const auto fits = [cap](const MediaFormat &f) {
            return videoOnly(f) && (f.height == 0 || f.height <= cap);
        };
        const auto combinedFits = [cap](const MediaFormat &f) { return f.height == 0 || f.height <= cap; };
        if (const auto size = pair(true, true, fits))
            return *size;
        if (const auto size = single(true, combinedFits))
            return *size;
        // Nothing fits under the cap, so the lowest video is taken, but still with the best audio,
        // unlike "Lowest Available", which takes the worst of both.
        if (const auto size = pair(false, true, withVideo))
            return *size;
        return single(false, any).value_or(std::nullopt);
    }
    // "bestvideo+bestaudio/best"
    return pair(true, true, videoOnly).value_or(single(true, any).value_or(std::nullopt));
}

MediaDetails::Live liveOf(const QJsonValue &value, const QJsonValue &isLive)
{
    using Live = MediaDetails::Live;
    // live_status is more precise and wins. A status not listed here falls through to the older
    // flag, and without that to unknown.
    const QString status = stringOf(value);
    if (status == QLatin1String("is_live"))
        return Live::isLive;
    if (status == QLatin1String("is_upcoming"))
        return Live::isUpcoming;
    if (status == QLatin1String("was_live"))
        return Live::wasLive;
    if (status == QLatin1String("post_live"))
        return Live::postLive;
    if (status == QLatin1String("not_live"))
        return Live::notLive;
    // Older extractors set only is_live.
    if (isLive.isBool())
        return isLive.toBool() ? Live::isLive : Live::notLive;
    return Live::unknown;
}

std::optional<QDateTime> timeOf(const QJsonValue &value)
{
    const auto seconds = amountOf(value);
    // Before 2000 or after 2200: no stream time.
    if (!seconds || *seconds < 946684800.0 || *seconds > 7258118400.0)
        return std::nullopt;
    // Kept in UTC; whoever shows the time converts it to local time.
    return QDateTime::fromSecsSinceEpoch(qint64(*seconds), Qt::UTC);
}

// The extractors whose formats yt-dlp can take from a stream's beginning.
bool offersLiveFromStart(const QString &extractorKey)
{
    static const QStringList keys{QStringLiteral("Youtube"), QStringLiteral("TwitchStream"),
                                  QStringLiteral("TVer"), QStringLiteral("Streaks"),
                                  QStringLiteral("MellowFan")};
    return keys.contains(extractorKey);
}

void readLive(const QJsonObject &object, MediaDetails &details)
{
    using Live = MediaDetails::Live;
    details.live = liveOf(object.value(QLatin1String("live_status")),
                          object.value(QLatin1String("is_live")));
    details.liveStart = timeOf(object.value(QLatin1String("release_timestamp")));
    // Only a running stream falls back to the general timestamp. An upcoming one without a release
    // time keeps an empty start, which live_stream words as "no time announced".
    if (!details.liveStart && details.live == Live::isLive)
        details.liveStart = timeOf(object.value(QLatin1String("timestamp")));
    details.liveFromStartOffered = details.live == Live::isLive
        && offersLiveFromStart(stringOf(object.value(QLatin1String("extractor_key"))));
}

} // namespace

// Runs of spaces, line breaks and control characters become one space. The space is held back
// until a visible character follows, so none is left at either end: " a \n b " gives "a b".
QString oneLine(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool space = false;
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        const bool blank = c.isSpace() || category == QChar::Other_Control
            || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
        if (blank) {
            space = !result.isEmpty();
            continue;
        }
        if (space)
            result.append(u' ');
        space = false;
        result.append(c);
    }
    return result;
}

// Returns the trimmed tag in its original case, or empty. preferredLanguageTag puts the result
// into a yt-dlp format filter, so the strict shape matters: a bracket or slash let through here
// would change the meaning of the selector.
QString languageTag(const QString &text)
{
    // BCP 47 in the shape sites use: a 2-3 letter language, then subtags.
    static const QRegularExpression tag(
        QStringLiteral("^[A-Za-z]{2,3}(-[A-Za-z0-9]{1,8}){0,3}$"));
    const QString trimmed = text.trimmed();
    if (trimmed.size() > 35 || !tag.match(trimmed).hasMatch())
        return {};
    const QString primary = trimmed.section(u'-', 0, 0).toLower();
    // Codes for undetermined, multiple, no linguistic content and uncoded: valid tags, but they
    // name no language to choose by.
    for (const char *none : {"und", "mul", "zxx", "mis"}) {
        if (primary == QLatin1String(none))
            return {};
    }
    return trimmed;
}

// On failure `error` is set and `details` keeps its initial values. Missing or odd members are no
// failure; they just leave their fields unknown.
MediaDetailsParse parse(const QByteArray &json)
{
    MediaDetailsParse result;
    // Checked before parsing, so that an oversized answer costs no time or memory to build a
    // document from.
    if (json.size() > maxJsonBytes) {
        result.error = Texts::tr("The details are too large to read.");
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        result.error = Texts::tr("The details could not be read.");
        return result;
    }
    const QJsonObject object = document.object();
    MediaDetails &details = result.details;
    const QJsonValue entries = object.value(QLatin1String("entries"));
    // A list of entries is enough to make a playlist, even where _type is missing.
    details.kind = stringOf(object.value(QLatin1String("_type"))) == QLatin1String("playlist")
            || entries.isArray()
        ? MediaDetails::Kind::playlist
        : MediaDetails::Kind::video;
    details.title = oneLine(stringOf(object.value(QLatin1String("title"))));
    details.uploader = oneLine(stringOf(object.value(QLatin1String("uploader"))));
    if (details.uploader.isEmpty())
        details.uploader = oneLine(stringOf(object.value(QLatin1String("channel"))));
    details.duration = amountOf(object.value(QLatin1String("duration")));
    details.thumbnailURL = thumbnailOf(object);
    readLive(object, details);
    if (details.kind == MediaDetails::Kind::playlist) {
        const QJsonArray listed = entries.toArray();
        details.entries = entriesOf(listed);
        // Counts everything listed, while `entries` stops at maxEntries, so the two can differ for
        // a long playlist. The playlist ends here with no formats, heights or sizes.
        details.entryCount = int(listed.size());
        return result;
    }
    // Needs details.duration, which must have been read before this.
    details.formats = formatsOf(object, details.duration);
    for (const MediaFormat &f : std::as_const(details.formats)) {
        if (f.hasVideo && f.height > 0 && !details.heights.contains(f.height))
            details.heights.append(f.height);
    }
    // Highest first and without duplicates or unknown heights. deliveredHeight depends on this
    // order: first() is the highest, last() the lowest.
    std::sort(details.heights.begin(), details.heights.end(), std::greater<int>());
    for (const QString &quality : download_values::videoQualities()) {
        // A quality of unknown size gets no entry, and estimatedSize reads the missing key as
        // unknown.
        if (const auto size = videoPathSize(details.formats, quality))
            details.videoQualitySizes.insert(quality, *size);
    }
    return result;
}

// Empty when no height is known. With heights 1080, 720 and 360, "1440p" delivers 1080, "480p"
// delivers 360, and names without a number, such as "Best", deliver 1080.
std::optional<int> deliveredHeight(const MediaDetails &details, const QString &videoQuality)
{
    if (details.heights.isEmpty())
        return std::nullopt;
    if (videoQuality == QLatin1String("Lowest Available"))
        return details.heights.last();
    const int cap = videoQuality.endsWith(u'p') ? videoQuality.chopped(1).toInt() : 0;
    if (cap <= 0)
        return details.heights.first();
    for (const int height : details.heights) {
        if (height <= cap)
            return height;
    }
    // Everything is above the cap, so the lowest is delivered, as the last alternatives of the
    // download's selection do.
    return details.heights.last();
}

// Asks for an exact height, unlike deliveredHeight. Qualities without a number, and links whose
// heights are unknown, count as offered, so a choice is not ruled out for lack of information.
bool offersQuality(const MediaDetails &details, const QString &videoQuality)
{
    const int cap = videoQuality.endsWith(u'p') ? videoQuality.chopped(1).toInt() : 0;
    if (cap <= 0 || details.heights.isEmpty())
        return true;
    return details.heights.contains(cap);
}

std::optional<qint64> estimatedSize(const MediaDetails &details, const QString &format,
                                    const QString &videoQuality, const QString &audioQuality)
{
    if (details.kind != MediaDetails::Kind::video)
        return std::nullopt;
    if (download_values::isAudioFormat(format)) {
        // The audio is encoded again at the chosen bitrate.
        const int kilobits = audioQuality.endsWith(u'k') ? audioQuality.chopped(1).toInt() : 0;
        // Audio depends on bitrate and length alone: "192k" over 200 s is 192 * 125 * 200 =
        // 4800000 bytes. Without a duration there is no estimate.
        if (kilobits <= 0 || !details.duration || *details.duration <= 0)
            return std::nullopt;
        return bytesOf(kilobits * 125.0 * *details.duration);
    }
    const auto found = details.videoQualitySizes.constFind(videoQuality);
    if (found == details.videoQualitySizes.constEnd())
        return std::nullopt;
    return *found;
}

// Decimal units, with one decimal below 10 of a unit: 1500000 gives "1.5 MB" and 340000000 gives
// "340 MB". Negative counts read as 0 bytes.
QString sizeText(qint64 bytes)
{
    const auto scaled = [bytes](double unit, const char *name) {
        const double value = double(bytes) / unit;
        return QString::number(value, 'f', value < 10 ? 1 : 0) + u' ' + QLatin1String(name);
    };
    if (bytes >= 1000LL * 1000 * 1000)
        return scaled(1e9, "GB");
    if (bytes >= 1000LL * 1000)
        return scaled(1e6, "MB");
    if (bytes >= 1000)
        return scaled(1e3, "KB");
    return QString::number(std::max<qint64>(bytes, 0)) + Texts::tr(" bytes");
}

QString durationText(double seconds)
{
    // Rounded before it is split, so 59.6 s carries over into "1:00" and never shows 60 seconds.
    // NaN, infinity and negatives give "0:00", and the cap keeps the cast in range.
    const qint64 total = std::isfinite(seconds) && seconds > 0
        ? qint64(std::min(seconds, 1e12) + 0.5)
        : 0;
    const qint64 hours = total / 3600;
    const int minutes = int(total / 60 % 60);
    const int rest = int(total % 60);
    // Minutes are padded only behind hours: 3723 s gives "1:02:03", 65 s gives "1:05".
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

} // namespace vexlo::media_details
