#pragma once

#include "platform/settings_keys.h"

#include <QString>

#include <optional>

// The installer's records beyond the validation and version records: when a
// component was last checked and proved, where the installed yt-dlp came
// from, the one kept for rollback, and a version rolled back from. The keys
// themselves live in settings_keys.h.
namespace vexlo::component_records {

// <record> is a component's record name: "yt-dlp", "ffmpeg", "ffprobe", "deno".
// ISO 8601 UTC times.
inline SettingKey<QString> checkedAtKey(const QString &record) { return setting_keys::componentCheckedAt(record); }
inline SettingKey<QString> provedAtKey(const QString &record) { return setting_keys::componentProvedAt(record); }
// "stable" or "nightly": the channel of the installed yt-dlp.
inline SettingKey<QString> channelKey(const QString &record) { return setting_keys::componentChannel(record); }
// The version and channel of the copy kept beside it for rollback.
inline SettingKey<QString> previousVersionKey(const QString &record)
{
    return setting_keys::componentPreviousVersion(record);
}
inline SettingKey<QString> previousChannelKey(const QString &record)
{
    return setting_keys::componentPreviousChannel(record);
}
// A version rolled back from; the release check does not offer it (or an
// older one) again.
inline SettingKey<QString> rolledBackKey(const QString &record) { return setting_keys::componentRolledBack(record); }

// The file kept beside an installed component for rollback.
QString previousPath(const QString &path);

// Whether the validation record still fits the file at `path`.
bool isRecordedValid(const QString &path);
// The recorded version of the yt-dlp at `path` while its validation record
// fits, and the channel it came from ("stable" unless recorded).
std::optional<QString> recordedVersion(const QString &path);
QString recordedChannel(const QString &path);

} // namespace vexlo::component_records
