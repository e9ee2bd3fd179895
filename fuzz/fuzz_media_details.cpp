// yt-dlp's -J answer: whatever it holds, reading it and asking it for sizes
// and heights never crashes, and every size is a real amount. Its formats'
// stream fields, the audio tracks made of them, the stream table's texts
// and the selection for any picked id stay sound.
#include "engine/audio_tracks.h"
#include "engine/download_request.h"
#include "engine/format_selection.h"
#include "engine/media_details.h"
#include "fuzz_support.h"
#include "main_window/format_table_model.h"

namespace {

using namespace vexlo;

// Picked ids never reach yt-dlp's -f as anything but one format each.
void checkSelection(const MediaDetails &details)
{
    // Each format goes through the stream field checks; the selection checks further down run only
    // for ids that pass isPickable.
    for (const MediaFormat &f : details.formats) {
        // A language that survives parsing must already be in its final form, so running
        // languageTag on it again may change nothing. An empty language is allowed and skipped.
        if (!f.language.isEmpty() && media_details::languageTag(f.language) != f.language)
            __builtin_trap();
        // yt-dlp writes "none" for a stream that a format lacks. The parser must not let that word
        // through as if it were a codec's name.
        if (f.videoCodec == QLatin1String("none") || f.audioCodec == QLatin1String("none"))
            __builtin_trap();
        if (!format_selection::isPickable(f.id))
            continue;
        for (const QChar c : f.id) {
            if (c == u'/' || c == u'+' || c == u'[' || c == u',' || c == u'(' || c.isSpace())
                __builtin_trap();
        }
        // The id fills one pick and the other stays empty: with video, id 137 gives the picks
        // "137" and "", without video "" and "137". The arguments are therefore built from a
        // single format.
        const FormatChoice choice{QStringLiteral("MP4"), QStringLiteral("1080p"), {}, f.language,
                                  FormatPicks{f.hasVideo ? f.id : QString(), f.hasVideo ? QString() : f.id}};
        const QStringList args = format_selection::arguments(choice);
        // The size test comes first, so at(3) is reached only when there are exactly four
        // arguments.
        if (args.size() != 4 || !args.at(3).contains(f.id))
            __builtin_trap();
    }
}

void checkTracks(const MediaDetails &details)
{
    for (const QString &codec : download_values::codecPreferences()) {
        const QList<AudioTrack> tracks = audio_tracks::of(details, codec);
        for (const AudioTrack &track : tracks) {
            if (audio_tracks::label(track).isEmpty() || !format_selection::isPickable(track.formatId))
                __builtin_trap();
        }
        // Nothing ensures that a French track exists. The index must still lie inside the list,
        // and a negative one is accepted only when there are no tracks.
        const qsizetype preferred = audio_tracks::preferredIndex(tracks, QStringLiteral("fr"));
        if (preferred >= tracks.size() || (preferred < 0 && !tracks.isEmpty()))
            __builtin_trap();
    }
}

void checkTable(const MediaDetails &details)
{
    FormatTableModel table;
    table.setFormats(details.formats);
    for (int row = 0; row < table.rowCount(); ++row) {
        // Column 0 is left out of the check for line breaks.
        for (int column = 1; column < table.columnCount(); ++column) {
            if (table.index(row, column).data().toString().contains(u'\n'))
                __builtin_trap();
        }
        // The same table serves all rows, so each pick is made on top of the earlier ones, and
        // isComplete is asked after every step. Its answer is dropped, since only a crash would
        // count here.
        table.pick(row);
        (void)table.isComplete(false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const MediaDetailsParse parsed = media_details::parse(fuzz::bytes(data, size).toByteArray());
    const MediaDetails &details = parsed.details;
    for (const QString &format : download_values::formats()) {
        for (const QString &quality : download_values::videoQualities()) {
            // No estimate is an accepted answer, and so is zero; only a negative size stops the
            // run.
            const auto estimate =
                media_details::estimatedSize(details, format, quality, QStringLiteral("192k"));
            if (estimate && *estimate < 0)
                __builtin_trap();
            (void)media_details::deliveredHeight(details, quality);
            (void)media_details::offersQuality(details, quality);
        }
    }
    for (const PlaylistEntry &entry : details.entries) {
        if (entry.title.contains(u'\n'))
            __builtin_trap();
    }
    if (details.title.contains(u'\n'))
        __builtin_trap();
    checkSelection(details);
    checkTracks(details);
    checkTable(details);
    return 0;
}
