/*
 * Condenses a link's audio-only formats into a short list of language tracks, and chooses a
 * default and display texts for them. Formats are grouped by language and role, compete within
 * their group on codec and then bitrate, and the winner gives the track its id and bitrate. The
 * list made by `of` is what offersChoice and preferredIndex work on, while label words a single
 * track. No state is kept between calls.
 */
#include "engine/audio_tracks.h"

#include "engine/download_request.h"
#include "engine/format_selection.h"
#include "platform/language_names.h"

#include <QCoreApplication>

#include <cmath>

namespace vexlo::audio_tracks {

namespace {

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(AudioTracks)
};

// yt-dlp's marks: 10 the original, -10 descriptive audio.
AudioTrack::Role markedRole(const MediaFormat &f)
{
    // No preference and values from -9 to 9 say nothing about the role, so both stay unmarked.
    if (!f.languagePreference)
        return AudioTrack::Role::unmarked;
    if (*f.languagePreference >= 10)
        return AudioTrack::Role::original;
    if (*f.languagePreference <= -10)
        return AudioTrack::Role::descriptive;
    return AudioTrack::Role::unmarked;
}

// Higher is better for the preference; the bitrate decides among equals.
int codecRank(const QString &codec, const QString &codecPreference)
{
    const QStringList &values = download_values::codecPreferences();
    const QString lower = codec.toLower();
    // With this preference all codecs rank equal, which leaves the decision to the bitrate.
    if (codecPreference == values.at(1))
        return 0;
    if (codecPreference == values.at(2))
        return lower.startsWith(u"opus") ? 2 : lower.startsWith(u"vorbis") ? 1 : 0;
    return lower.startsWith(u"mp4a") || lower.startsWith(u"aac") ? 1 : 0;
}

// Codec rank comes first, so under the opus preference a 70 kbit/s opus format beats a 128 kbit/s
// mp4a one. An exact tie returns false, which keeps the format listed earlier.
bool better(const MediaFormat &f, const MediaFormat &than, const QString &codecPreference)
{
    const int rank = codecRank(f.audioCodec, codecPreference);
    const int thanRank = codecRank(than.audioCodec, codecPreference);
    if (rank != thanRank)
        return rank > thanRank;
    // The audio bitrate is used if known, then the overall one; a format with neither counts as 0
    // and loses to a known rate.
    const auto rate = [](const MediaFormat &g) { return g.audioBitrate.value_or(g.bitrate.value_or(0)); };
    return rate(f) > rate(than);
}

} // namespace

QList<AudioTrack> of(const MediaDetails &details, const QString &codecPreference)
{
    QList<AudioTrack> tracks;
    // Runs parallel to `tracks`: entry i points at the best format so far for track i. The
    // pointers lead into `details`, which outlives this call.
    QList<const MediaFormat *> chosen;
    bool anyOriginal = false;
    for (const MediaFormat &f : details.formats) {
        if (f.hasVideo || !f.hasAudio || !format_selection::isPickable(f.id))
            continue;
        const AudioTrack::Role role = markedRole(f);
        anyOriginal = anyOriginal || role == AudioTrack::Role::original;
        qsizetype at = 0;
        // Language and role together make the key, so "en" original and "en" descriptive remain
        // two tracks.
        while (at < tracks.size()
               && !(tracks.at(at).language == f.language && tracks.at(at).role == role))
            ++at;
        if (at == tracks.size()) {
            tracks.append(AudioTrack{f.language, role, {}, {}});
            chosen.append(&f);
        } else if (better(f, *chosen.at(at), codecPreference)) {
            chosen[at] = &f;
        }
    }
    // This needs a second pass because an original may be listed after its dubs, and the winners
    // are not settled until all formats are seen.
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const MediaFormat &f = *chosen.at(i);
        tracks[i].formatId = f.id;
        tracks[i].bitrate = f.audioBitrate ? f.audioBitrate : f.bitrate;
        // Beside a marked original, every other plain track is a dub.
        if (anyOriginal && tracks.at(i).role == AudioTrack::Role::unmarked)
            tracks[i].role = AudioTrack::Role::dubbed;
    }
    // A stable sort moves originals to the front and keeps the site's order among the rest: de
    // dubbed, en original, fr dubbed becomes en, de, fr.
    std::stable_sort(tracks.begin(), tracks.end(), [](const AudioTrack &a, const AudioTrack &b) {
        return (a.role == AudioTrack::Role::original) > (b.role == AudioTrack::Role::original);
    });
    return tracks;
}

bool offersChoice(const QList<AudioTrack> &tracks)
{
    // Tracks that differ just in role are no choice. An empty list skips the loop, so first() is
    // not called on it.
    for (const AudioTrack &track : tracks) {
        if (track.language != tracks.first().language)
            return true;
    }
    return false;
}

qsizetype preferredIndex(const QList<AudioTrack> &tracks, const QString &preferredLanguage)
{
    const QString prefix = format_selection::preferredLanguageTag(preferredLanguage);
    // An empty tag would be a prefix of all languages, so it goes straight to the original.
    // Descriptive tracks are passed over here, though the last fallback can still return one if it
    // comes first.
    if (!prefix.isEmpty()) {
        for (qsizetype i = 0; i < tracks.size(); ++i) {
            if (tracks.at(i).role != AudioTrack::Role::descriptive
                && tracks.at(i).language.startsWith(prefix, Qt::CaseInsensitive))
                return i;
        }
    }
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        if (tracks.at(i).role == AudioTrack::Role::original)
            return i;
    }
    // An empty list gives -1, which callers must check before indexing.
    return tracks.isEmpty() ? -1 : 0;
}

QString roleText(AudioTrack::Role role)
{
    switch (role) {
    case AudioTrack::Role::original:
        return Texts::tr("original");
    case AudioTrack::Role::dubbed:
        return Texts::tr("dubbed");
    case AudioTrack::Role::descriptive:
        return Texts::tr("descriptive");
    case AudioTrack::Role::unmarked:
        break;
    }
    return {};
}

QString languageText(const QString &tag, const QLocale &locale)
{
    const QString name = languageName(tag, locale);
    if (!name.isEmpty())
        return name;
    // A tag without a known name is shown as it is; "unknown" is left for an empty tag.
    return tag.isEmpty() ? Texts::tr("unknown") : tag;
}

QString label(const AudioTrack &track, const QLocale &locale)
{
    QStringList parts{languageText(track.language, locale)};
    if (const QString role = roleText(track.role); !role.isEmpty())
        parts << role;
    // The rate is rounded to a whole number, so 129.6 reads "130 kbit/s"; an unmarked role or a
    // missing rate drops its part along with the separator.
    if (track.bitrate)
        parts << Texts::tr("%1 kbit/s").arg(std::lround(*track.bitrate));
    return parts.join(QStringLiteral(" · "));
}

} // namespace vexlo::audio_tracks
