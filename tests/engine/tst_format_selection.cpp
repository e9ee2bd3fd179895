// Which formats yt-dlp is asked for: the original audio first, a preferred
// language, picked streams and the codec preference; and the audio tracks
// the picker offers.
#include "engine/audio_tracks.h"
#include "engine/download_failure.h"
#include "engine/download_request.h"
#include "engine/format_selection.h"
#include "support/test_sandbox.h"

#include <QtTest/QtTest>

using namespace vexlo;

namespace {

// The three names are read by position, so the list needs at least three entries in this order; a
// reorder would swap the expectations of the rows below. They are set before main runs, so
// codecPreferences() has to work without an application object.
const QString compatible = download_values::codecPreferences().at(0);
const QString best = download_values::codecPreferences().at(1);
const QString smallest = download_values::codecPreferences().at(2);

// An empty `preference` stands for a format whose language preference is not given. Whatever is
// not set here keeps MediaFormat's default.
MediaFormat audioFormat(const char *id, const char *language, std::optional<int> preference,
                        const char *codec, double bitrate)
{
    MediaFormat f;
    f.id = QLatin1String(id);
    f.hasVideo = false;
    f.language = QLatin1String(language);
    f.languagePreference = preference;
    f.audioCodec = QLatin1String(codec);
    f.audioBitrate = bitrate;
    return f;
}

// A dubbed video as YouTube lists it: each language in two codecs.
MediaDetails dubbedVideo()
{
    MediaDetails d;
    MediaFormat video;
    video.id = QStringLiteral("137");
    video.hasAudio = false;
    video.height = 1080;
    // Spanish stands before English, so a result with English first comes from the sorting and not
    // from this order. Preference 10 stands for the original, -1 for a dub and -10 for the
    // descriptive track. 251-2 shares "en" with 251-1 yet has to stay a track of its own, and the
    // video must yield none: seven formats make four tracks.
    d.formats = {audioFormat("140-0", "es", -1, "mp4a.40.2", 129),
                 audioFormat("251-0", "es", -1, "opus", 135),
                 audioFormat("140-1", "en", 10, "mp4a.40.2", 129),
                 audioFormat("251-1", "en", 10, "opus", 140),
                 audioFormat("251-2", "en", -10, "opus", 60),
                 audioFormat("140-3", "fr-FR", -1, "mp4a.40.2", 128),
                 video};
    return d;
}

} // namespace

// Qt Test runs a slot once per row of the table its `_data` twin fills, and QFETCH finds a column
// by name and type, so both sides must change together. The rows spell out whole selectors, id
// lists and labels, so a change in the engine's wording or order shows up here. No state passes
// from one test to the next; the track tests build dubbedVideo() afresh.
class TestFormatSelection : public QObject
{
    Q_OBJECT

private slots:
    void arguments_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("videoId");
        QTest::addColumn<QString>("audioId");
        QTest::addColumn<QStringList>("expected");
        // The sort fields count from left to right: language first, so a codec never wins over the
        // original audio, then H.264 before resolution. A 1080p H.264 stream thus goes ahead of a
        // 2160p VP9 one.
        const QString h264 = QStringLiteral("lang,vcodec:h264,res,acodec:aac");
        // yt-dlp takes the first alternative between slashes that matches. `<=?` also lets through
        // formats of unknown height. A source that offers nothing but 2160p fails both capped
        // alternatives and ends at `wv*+ba`, the lowest video it has, instead of failing.
        QTest::newRow("1080p, most compatible")
            << "MP4" << "1080p" << compatible << "" << "" << ""
            << QStringList{"-S", h264, "-f", "bestvideo[height<=?1080]+bestaudio/best[height<=?1080]/wv*+ba/w"};
        QTest::newRow("Best, best quality")
            << "MP4" << "Best" << best << "" << "" << "" << QStringList{"-S", "lang", "-f", "bv*+ba/b"};
        // Here resolution and frame rate come before the codec, so AV1 and Opus decide only
        // between otherwise equal streams. The plus in `+hdr` reverses that field, which puts SDR
        // first.
        QTest::newRow("Highest, smallest")
            << "MP4" << "Highest Available" << smallest << "" << "" << ""
            << QStringList{"-S", "lang,res,fps,+hdr,vcodec:av01,acodec:opus", "-f", "bestvideo+bestaudio/best"};
        QTest::newRow("Lowest") << "MP4" << "Lowest Available" << compatible << "" << "" << ""
                                << QStringList{"-S", h264, "-f", "wv*+wa/w"};
        QTest::newRow("an unknown codec value is the compatible one")
            << "MP4" << "Best" << "Fastest" << "" << "" << "" << QStringList{"-S", h264, "-f", "bv*+ba/b"};
        // " FR " is expected trimmed and in lower case, and `^=` matches a prefix, so "fr-FR"
        // counts too. Each way is tried with the language and then without it before the next: a
        // video with only English audio at 720p matches the second alternative and keeps its 720p.
        QTest::newRow("preferred language, each way first with it")
            << "MP4" << "720p" << compatible << " FR " << "" << ""
            << QStringList{"-S", h264, "-f",
                           "bestvideo[height<=?720]+bestaudio[language^=fr]/bestvideo[height<=?720]+bestaudio/"
                           "best[height<=?720][language^=fr]/best[height<=?720]/"
                           "wv*+ba[language^=fr]/wv*+ba/w[language^=fr]/w"};
        // Pasted into a filter, this value would close the bracket and add an alternative of its
        // own. The expected arguments are those of the row without any language.
        QTest::newRow("a preferred language that is no tag is none")
            << "MP4" << "Best" << best << "fr]/b[" << "" << "" << QStringList{"-S", "lang", "-f", "bv*+ba/b"};
        // Picked ids replace both the quality and the language: neither 1080p nor "es" shows up in
        // the selector. The sort is still passed.
        QTest::newRow("picked video and audio") << "MP4" << "1080p" << best << "es" << "137" << "251-1"
                                                << QStringList{"-S", "lang", "-f", "137+251-1"};
        QTest::newRow("picked combined") << "MP4" << "1080p" << best << "" << "18" << ""
                                         << QStringList{"-S", "lang", "-f", "18"};
        // The picked track stands in both alternatives, so falling back to a lower video never
        // loses it, and the preferred "fr" is dropped. Only the video half still follows the
        // quality.
        QTest::newRow("picked track, video by quality")
            << "MP4" << "480p" << best << "fr" << "" << "251-0"
            << QStringList{"-S", "lang", "-f", "bestvideo[height<=?480]+251-0/wv*+251-0"};
        // An audio format ignores the video quality and sorts by the audio codec alone. With no
        // language and no pick there is no `-f` at all.
        QTest::newRow("audio, original by default")
            << "MP3" << "1080p" << compatible << "" << "" << "" << QStringList{"-S", "lang,acodec:aac"};
        // Audio-only streams go before combined ones even when they lack the language: `ba` stands
        // ahead of `b[language^=es-419]`. The tag also shows that a region made of digits is
        // accepted.
        QTest::newRow("audio, preferred language")
            << "M4A" << "1080p" << smallest << "es-419" << "" << ""
            << QStringList{"-S", "lang,acodec:opus", "-f",
                           "ba[language^=es-419]/ba/b[language^=es-419]/b"};
        // With both picked, an audio format uses the audio id and drops 137; in the next row,
        // without an audio id, the picked 18 serves as the source of the sound.
        QTest::newRow("audio, picked track") << "MP3" << "1080p" << best << "" << "137" << "251-0"
                                             << QStringList{"-S", "lang", "-f", "251-0"};
        QTest::newRow("audio from a picked combined format")
            << "MP3" << "1080p" << best << "" << "18" << "" << QStringList{"-S", "lang", "-f", "18"};
    }

    void arguments()
    {
        QFETCH(QString, format);
        QFETCH(QString, quality);
        QFETCH(QString, codec);
        QFETCH(QString, language);
        QFETCH(QString, videoId);
        QFETCH(QString, audioId);
        QFETCH(QStringList, expected);
        // The members are filled by position and the first four are all strings, so a swapped pair
        // would still compile and only show as wrong arguments.
        const FormatChoice choice{format, quality, codec, language, FormatPicks{videoId, audioId}};
        QCOMPARE(format_selection::arguments(choice), expected);
    }

    // A picked id goes into the `-f` string as it is, so it must not hold anything the selector
    // syntax reads: `+`, `/`, brackets, blanks, or a whole word such as "bestaudio" or its short
    // form "b". Underscores, dashes and equals signs occur in real ids and have to pass.
    void pickable_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("pickable");
        QTest::newRow("number") << "137" << true;
        QTest::newRow("dash id") << "dash-audio_eng=128000" << true;
        QTest::newRow("hls") << "hls-1080p" << true;
        QTest::newRow("a selector") << "137+140" << false;
        QTest::newRow("alternatives") << "1/best" << false;
        QTest::newRow("filter") << "b[height<100]" << false;
        QTest::newRow("a selector word") << "bestaudio" << false;
        QTest::newRow("b") << "b" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "1 2" << false;
    }

    void pickable()
    {
        QFETCH(QString, id);
        QFETCH(bool, pickable);
        QCOMPARE(format_selection::isPickable(id), pickable);
    }

    // One track per language and role, the original first, its format the
    // best one for the codec preference.
    void tracks_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QStringList>("ids");
        // English takes 140-1 in AAC at 129 over 251-1 in Opus at 140, so the codec outweighs the
        // bitrate. 251-2 remains although it is Opus, being the only format of its track. After
        // the original, the tracks keep the order of the format list.
        QTest::newRow("compatible takes AAC") << compatible << QStringList{"140-1", "140-0", "251-2", "140-3"};
        QTest::newRow("smallest takes Opus") << smallest << QStringList{"251-1", "251-0", "251-2", "140-3"};
        // The same ids as for the smallest, for another reason: in this data the Opus streams also
        // have the higher bitrates, 140 and 135 against 129.
        QTest::newRow("best takes the highest bitrate") << best << QStringList{"251-1", "251-0", "251-2", "140-3"};
    }

    void tracks()
    {
        QFETCH(QString, codec);
        QFETCH(QStringList, ids);
        const QList<AudioTrack> tracks = audio_tracks::of(dubbedVideo(), codec);
        QStringList found;
        for (const AudioTrack &t : tracks)
            found << t.formatId;
        // This comparison ends the test on a mismatch, so the indexes below are reached only when
        // all four tracks exist.
        QCOMPARE(found, ids);
        QCOMPARE(tracks.at(0).role, AudioTrack::Role::original);
        QCOMPARE(tracks.at(1).role, AudioTrack::Role::dubbed);
        QCOMPARE(tracks.at(2).role, AudioTrack::Role::descriptive);
        QVERIFY(audio_tracks::offersChoice(tracks));
    }

    void preferred_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("id");
        // Without a usable preference the index has to be that of the original, so the result can
        // be used for at() without a check. "fr" finds "fr-FR" by prefix, and "en" fits two
        // tracks, of which the descriptive 251-2 must not win.
        QTest::newRow("none: the original") << "" << "140-1";
        QTest::newRow("prefix") << "fr" << "140-3";
        QTest::newRow("exact") << "es" << "140-0";
        QTest::newRow("not offered: the original") << "de" << "140-1";
        QTest::newRow("never the descriptive one") << "en" << "140-1";
    }

    void preferred()
    {
        QFETCH(QString, language);
        QFETCH(QString, id);
        const QList<AudioTrack> tracks = audio_tracks::of(dubbedVideo(), compatible);
        QCOMPARE(tracks.at(audio_tracks::preferredIndex(tracks, language)).formatId, id);
    }

    void labels_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        // Only the language name follows the locale; the role and the unit stay the same in both.
        // An empty tag becomes "unknown", while a tag without a name, such as "qqq", is shown as
        // it is.
        QTest::newRow("English") << "en_US" << "es" << QStringLiteral("Spanish · dubbed · 129 kbit/s");
        QTest::newRow("French") << "fr_FR" << "es" << QStringLiteral("espagnol · dubbed · 129 kbit/s");
        QTest::newRow("region") << "en_US" << "pt-BR" << QStringLiteral("Portuguese (Brazil) · dubbed · 129 kbit/s");
        QTest::newRow("unknown") << "en_US" << "" << QStringLiteral("unknown · dubbed · 129 kbit/s");
        QTest::newRow("no data for it") << "en_US" << "qqq" << QStringLiteral("qqq · dubbed · 129 kbit/s");
    }

    void labels()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QFETCH(QString, label);
        // 129.4 is expected as 129, so the label rounds the bitrate to whole kbit/s.
        const AudioTrack track{language, AudioTrack::Role::dubbed, QStringLiteral("1"), 129.4};
        QCOMPARE(audio_tracks::label(track, QLocale(locale)), label);
    }

    // A picked id the site stopped offering says so, and offers to pick
    // again; without picks the same words mean the site changed.
    void pickGone_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("unpicked");
        // The same output gives two kinds, depending on which classifier reads it. The rows after
        // it give one kind for both: the phrase counts only in an error line, not in a warning,
        // and a missing JavaScript runtime named beside it goes first, since picking again would
        // not cure that.
        QTest::newRow("format gone")
            << "[info] x: Downloading 1 format(s): 137+251\nERROR: [youtube] x: Requested format is not "
               "available. Use --list-formats for a list of available formats"
            << "pickedFormatGone" << "brokenExtractor";
        QTest::newRow("other failure") << "ERROR: [youtube] x: Private video. Sign in if you've been granted access"
                                       << "privateVideo" << "privateVideo";
        QTest::newRow("only a warning") << "WARNING: Requested format is not available\nERROR: something else"
                                        << "unknown" << "unknown";
        QTest::newRow("a cause named beside it")
            << "WARNING: [youtube] No supported JavaScript runtime could be found.\n"
               "ERROR: [youtube] x: Requested format is not available"
            << "jsRuntimeMissing" << "jsRuntimeMissing";
    }

    void pickGone()
    {
        QFETCH(QString, output);
        QFETCH(QString, picked);
        QFETCH(QString, unpicked);
        const DownloadFailure failure = classifyPickedDownloadFailure(output);
        QCOMPARE(downloadFailureKindName(failure.kind), picked);
        QCOMPARE(downloadFailureKindName(classifyDownloadFailure(output).kind), unpicked);
        // Only the "format gone" row gets here; the text and the next step are checked for that
        // kind alone.
        if (failure.kind == DownloadFailureKind::pickedFormatGone) {
            QCOMPARE(failure.userText(), QStringLiteral("The site no longer offers the stream you picked. "
                                                        "Pick the streams again from what the link offers now."));
            QCOMPARE(failure.nextStep, DownloadNextStep::pickStreamsAgain);
            // The kind survives the trip through the engine's error.
            const auto carried = downloadFailureOf(failure.toError());
            // Has to come before the dereference below: a failed check leaves the test here.
            QVERIFY(carried);
            QCOMPARE(carried->kind, DownloadFailureKind::pickedFormatGone);
        }
    }

    // A single language is no choice, however many formats carry it.
    void oneLanguageOffersNoChoice()
    {
        // Two ids and two codecs, but one language and no preference on either, so they fold into
        // a single track. An empty list must be no choice either.
        MediaDetails d;
        d.formats = {audioFormat("a", "en", {}, "opus", 50), audioFormat("b", "en", {}, "mp4a", 128)};
        QVERIFY(!audio_tracks::offersChoice(audio_tracks::of(d, compatible)));
        QVERIFY(!audio_tracks::offersChoice({}));
    }
};

VEXLO_TEST_MAIN(TestFormatSelection)
#include "tst_format_selection.moc"
