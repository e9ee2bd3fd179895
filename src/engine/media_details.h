#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace vexlo {

// One format yt-dlp offers for a video, as far as the details say.
struct MediaFormat
{
    QString id;
    int height = 0;       // 0: not known
    bool hasVideo = true; // yt-dlp counts an unknown codec as present
    bool hasAudio = true;
    std::optional<qint64> size; // bytes: given, approximate or from bitrate × duration

    // What the stream table and the audio-track picker show. Empty texts and
    // absent numbers are not known (the site did not say, or said nonsense).
    QString ext;
    QString note;         // yt-dlp's format_note ("DASH audio", "English original")
    int width = 0;
    std::optional<double> fps;
    QString dynamicRange; // "SDR", "HDR10", "HLG", ...
    QString videoCodec;   // "avc1.64001f"; empty also for "none"
    QString audioCodec;   // "mp4a.40.2", "opus"
    QString language;     // a language tag ("en", "es-419"); never "und"
    // yt-dlp's mark: 10 the original, 5 the default, -10 descriptive audio.
    std::optional<int> languagePreference;
    std::optional<double> bitrate;      // kbit/s, the whole format (tbr)
    std::optional<double> audioBitrate; // kbit/s (abr)
    std::optional<int> sampleRate;      // Hz (asr)

    bool operator==(const MediaFormat &) const = default;
};

// One entry of a playlist, as a flat listing gives it.
struct PlaylistEntry
{
    QString id;
    QString title;
    std::optional<double> duration; // seconds
    QString url; // as shown: without data yt-dlp smuggled into it
    // yt-dlp's own form of the link when it smuggled data into it for
    // itself (a referer, an id, a site's client); it needs that to download
    // the entry as listed. Empty when it is `url`.
    QString ytDlpURL;

    bool operator==(const PlaylistEntry &) const = default;
};

// What `yt-dlp -J --flat-playlist` says about a link before any download.
struct MediaDetails
{
    enum class Kind { video, playlist };

    Kind kind = Kind::video;
    QString title; // the playlist's own title for a playlist
    QString uploader;
    std::optional<double> duration; // seconds
    QString thumbnailURL;
    QList<int> heights;         // offered video heights, highest first
    QList<MediaFormat> formats; // in yt-dlp's order, worst first
    // The estimated size of each video quality value that gives a file.
    QHash<QString, qint64> videoQualitySizes;
    QList<PlaylistEntry> entries;
    // How many entries the listing has: more than `entries` holds when it
    // was cut at maxEntries.
    int entryCount = 0;

    // yt-dlp's live_status; `unknown` when it says none.
    enum class Live { unknown, notLive, isLive, isUpcoming, wasLive, postLive };
    Live live = Live::unknown;
    // An upcoming stream's announced start, or a live one's actual start
    // (release_timestamp, else timestamp for a live one); UTC.
    std::optional<QDateTime> liveStart;
    // The site can record a live stream from its beginning (yt-dlp's
    // --live-from-start knows only some extractors).
    bool liveFromStartOffered = false;

    bool operator==(const MediaDetails &) const = default;
};

// Reading yt-dlp's JSON; an empty `error` when `details` holds the result.
struct MediaDetailsParse
{
    MediaDetails details;
    QString error;
};

namespace media_details {

// Beyond this the text is refused unread.
constexpr qsizetype maxJsonBytes = 64 * 1024 * 1024;
// A listing longer than this keeps its first entries.
constexpr int maxEntries = 100000;
constexpr int maxFormats = 10000;

// Reads as far as makes sense: members of the wrong type count as absent.
// Blocking work for a large playlist; call it away from the main thread.
MediaDetailsParse parse(const QByteArray &json);

// The height a video quality value gives for these details (the nearest
// offered one), or none when the details name no heights.
std::optional<int> deliveredHeight(const MediaDetails &details, const QString &videoQuality);
// The quality names a height that the video offers (the named choices
// "Best", "Highest Available" and "Lowest Available" always do).
bool offersQuality(const MediaDetails &details, const QString &videoQuality);

// The estimated size of the file for a format and quality, or none when
// the details do not tell.
std::optional<qint64> estimatedSize(const MediaDetails &details, const QString &format,
                                    const QString &videoQuality, const QString &audioQuality);

// The link without the fragment in which yt-dlp smuggles data to itself
// ("#__youtubedl_smuggle=..."), which is no part of the link.
QString shownLink(const QString &ytDlpLink);

// A language tag as yt-dlp gives it ("en", "pt-BR"), or empty for "und",
// "mul", "zxx", "mis" and anything that is no tag.
QString languageTag(const QString &text);

// "1.2 GB", "340 MB", "12 KB".
QString sizeText(qint64 bytes);
// "1:02:03", "4:05", "0:09".
QString durationText(double seconds);
// One line whatever the text holds: line breaks and control characters
// become spaces, runs of spaces one space, and the text is trimmed.
QString oneLine(const QString &text);

} // namespace media_details

} // namespace vexlo
