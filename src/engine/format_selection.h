#pragma once

#include <QString>
#include <QStringList>

namespace vexlo {

// Streams the user picked by yt-dlp's format ids, in the stream table or the
// audio-track picker; empty: the quality chooses.
struct FormatPicks
{
    QString videoFormatId; // video-only or combined
    QString audioFormatId; // audio-only

    bool isEmpty() const { return videoFormatId.isEmpty() && audioFormatId.isEmpty(); }
    bool operator==(const FormatPicks &) const = default;
};

// Everything that decides which of a link's formats yt-dlp fetches.
struct FormatChoice
{
    QString format;
    QString videoQuality;
    QString codecPreference;   // one of download_values::codecPreferences()
    QString preferredLanguage; // a language prefix ("fr"); empty: the original
    FormatPicks picks;
};

namespace format_selection {

// yt-dlp's -S and -f for the choice. The original-language audio comes
// first in every sort, so a dubbed track is never taken by accident.
QStringList arguments(const FormatChoice &choice);

// The -S text for a codec preference.
QString sortText(const QString &codecPreference, bool audio);

// A typed language made fit for a prefix filter ("FR-fr " gives "fr-FR"),
// or empty when it is no language tag.
QString preferredLanguageTag(const QString &text);

// A format id yt-dlp can be given in -f without it reading as a selector.
bool isPickable(const QString &formatId);

} // namespace format_selection

} // namespace vexlo
