#pragma once

#include "engine/media_details.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace vexlo {

// One audio language a link offers, as the picker shows it: the best of its
// audio-only formats for the codec preference.
struct AudioTrack
{
    enum class Role { unmarked, original, dubbed, descriptive };

    QString language; // a tag; empty: not known
    Role role = Role::unmarked;
    QString formatId;
    std::optional<double> bitrate; // kbit/s

    bool operator==(const AudioTrack &) const = default;
};

namespace audio_tracks {

// One track per language and role, the original first, then in the order
// the site lists them.
QList<AudioTrack> of(const MediaDetails &details, const QString &codecPreference);

// A picker is worth showing: more than one language.
bool offersChoice(const QList<AudioTrack> &tracks);

// The track the download takes unless the user picks: the first whose
// language starts with `preferredLanguage` ("fr" takes "fr-FR"), else the
// original, else the first.
qsizetype preferredIndex(const QList<AudioTrack> &tracks, const QString &preferredLanguage);

// "original", "dubbed", "descriptive", or empty.
QString roleText(AudioTrack::Role role);
// "Spanish" in the user's words, or "unknown".
QString languageText(const QString &tag, const QLocale &locale = QLocale());
// "Spanish · dubbed · 128 kbit/s".
QString label(const AudioTrack &track, const QLocale &locale = QLocale());

} // namespace audio_tracks

} // namespace vexlo
