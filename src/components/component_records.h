#pragma once

#include <QString>

#include <optional>

// Names of the installer's records in the settings beyond the validation and
// version records: when a component was last checked and proved, where the
// installed yt-dlp came from, the one kept for rollback, and a version
// rolled back from.
namespace vexlo::component_records {

// <record> is a component's record name: "yt-dlp", "ffmpeg", "ffprobe", "deno".
// ISO 8601 UTC times.
QString checkedAtKey(const QString &record);
QString provedAtKey(const QString &record);
// "stable" or "nightly": the channel of the installed yt-dlp.
QString channelKey(const QString &record);
// The version and channel of the copy kept beside it for rollback.
QString previousVersionKey(const QString &record);
QString previousChannelKey(const QString &record);
// A version rolled back from; the release check does not offer it (or an
// older one) again.
QString rolledBackKey(const QString &record);

// The file kept beside an installed component for rollback.
QString previousPath(const QString &path);

// Whether the validation record still fits the file at `path`.
bool isRecordedValid(const QString &path);
// The recorded version of the yt-dlp at `path` while its validation record
// fits, and the channel it came from ("stable" unless recorded).
std::optional<QString> recordedVersion(const QString &path);
QString recordedChannel(const QString &path);

} // namespace vexlo::component_records
