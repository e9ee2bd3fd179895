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

inline SettingKey<QString> refusedKey(const QString &record) { return setting_keys::componentRefused(record); }
inline SettingKey<QString> refusedReasonKey(const QString &record)
{
    return setting_keys::componentRefusedReason(record);
}
inline SettingKey<QString> heldKey(const QString &record) { return setting_keys::componentHeld(record); }
inline SettingKey<QString> heldReasonKey(const QString &record)
{
    return setting_keys::componentHeldReason(record);
}
inline SettingKey<QString> digestKey(const QString &record) { return setting_keys::componentDigest(record); }

// What the last release check of a component found, for the Components window.
struct ReleaseCheck
{
    enum class State { none, pending, current, failed };
    State state = State::none;
    QString note; // the sentence shown; empty when none
};
ReleaseCheck releaseCheck(const QString &record);
void noteReleaseCheck(const QString &record, ReleaseCheck::State state, const QString &note);
// Whether this process is asking the release service about the component
// right now (a "pending" record left by a killed run is not).
bool isReleaseCheckRunning(const QString &record);
// Counts a running check while it lives. Main thread only.
class RunningReleaseCheck
{
public:
    explicit RunningReleaseCheck(QString record);
    ~RunningReleaseCheck();
    RunningReleaseCheck(const RunningReleaseCheck &) = delete;
    RunningReleaseCheck &operator=(const RunningReleaseCheck &) = delete;

private:
    QString m_record;
};

// The file kept beside an installed component for rollback.
QString previousPath(const QString &path);

// Whether the validation record still fits the file at `path`.
bool isRecordedValid(const QString &path);
// The recorded version of the yt-dlp at `path` while its validation record
// fits, and the channel it came from ("stable" unless recorded).
std::optional<QString> recordedVersion(const QString &path);
QString recordedChannel(const QString &path);

} // namespace vexlo::component_records
