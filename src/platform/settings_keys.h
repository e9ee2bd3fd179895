#pragma once

#include "platform/settings.h"

namespace vexlo::setting_keys {

// Every stored key, with its default, apart from the download options of
// both windows (rows of options/option_fields.h); component records carry a
// dotted prefix and the file's name.

// The bulk queue's politeness: the random wait between YouTube entries, the
// pause yt-dlp makes between its requests, the pause after a rate limit.
inline const SettingKey<double> queueWaitMinSeconds{QStringLiteral("bulkQueueWaitMinSeconds"), 5};
inline const SettingKey<double> queueWaitMaxSeconds{QStringLiteral("bulkQueueWaitMaxSeconds"), 10};
inline const SettingKey<double> queueSleepRequestsSeconds{
    QStringLiteral("bulkQueueSleepRequestsSeconds"), 0.75};
inline const SettingKey<double> queueRateLimitPauseMinutes{
    QStringLiteral("bulkQueueRateLimitPauseMinutes"), 60};

// Component records.
inline SettingKey<QString> componentValidation(const QString &fileName)
{
    return {QStringLiteral("componentValidation.") + fileName, QString()};
}
inline SettingKey<QString> componentVersion(const QString &fileName)
{
    return {QStringLiteral("componentVersion.") + fileName, QString()};
}
// The last release answer and its ETag, so the next request is conditional.
inline SettingKey<QByteArray> componentRelease(const QString &fileName)
{
    return {QStringLiteral("componentRelease.") + fileName, QByteArray()};
}
inline SettingKey<QByteArray> componentReleaseETag(const QString &fileName)
{
    return {QStringLiteral("componentReleaseETag.") + fileName, QByteArray()};
}

// When a component was last checked and proved (ISO 8601 UTC).
inline SettingKey<QString> componentCheckedAt(const QString &fileName)
{
    return {QStringLiteral("componentCheckedAt.") + fileName, QString()};
}
inline SettingKey<QString> componentProvedAt(const QString &fileName)
{
    return {QStringLiteral("componentProvedAt.") + fileName, QString()};
}
// The channel the installed yt-dlp came from, and the version and channel
// of the copy kept beside it for rollback.
inline SettingKey<QString> componentChannel(const QString &fileName)
{
    return {QStringLiteral("componentChannel.") + fileName, QStringLiteral("stable")};
}
inline SettingKey<QString> componentPreviousVersion(const QString &fileName)
{
    return {QStringLiteral("componentPreviousVersion.") + fileName, QString()};
}
inline SettingKey<QString> componentPreviousChannel(const QString &fileName)
{
    return {QStringLiteral("componentPreviousChannel.") + fileName, QStringLiteral("stable")};
}
// A version rolled back from: not offered again until a newer one appears.
inline SettingKey<QString> componentRolledBack(const QString &fileName)
{
    return {QStringLiteral("componentRolledBack.") + fileName, QString()};
}

// The last release check of a component: "pending", "current" or
// "failed", and the sentence the Components window shows for it.
inline SettingKey<QString> componentCheckState(const QString &fileName)
{
    return {QStringLiteral("componentCheckState.") + fileName, QString()};
}
inline SettingKey<QString> componentCheckNote(const QString &fileName)
{
    return {QStringLiteral("componentCheckNote.") + fileName, QString()};
}
// A release refused ("<tag> <digest>") and why: not fetched again until the
// service names another.
inline SettingKey<QString> componentRefused(const QString &fileName)
{
    return {QStringLiteral("componentRefused.") + fileName, QString()};
}
inline SettingKey<QString> componentRefusedReason(const QString &fileName)
{
    return {QStringLiteral("componentRefusedReason.") + fileName, QString()};
}
// A release held back by its `_update_spec` ("<tag> <digest> <installed
// file's fingerprint>") and why: not asked about again while both stay.
inline SettingKey<QString> componentHeld(const QString &fileName)
{
    return {QStringLiteral("componentHeld.") + fileName, QString()};
}
inline SettingKey<QString> componentHeldReason(const QString &fileName)
{
    return {QStringLiteral("componentHeldReason.") + fileName, QString()};
}
// "<fingerprint> <SHA-256>" of the installed file, so that a release of the
// same version is compared by its bytes without hashing at every check.
inline SettingKey<QString> componentDigest(const QString &fileName)
{
    return {QStringLiteral("componentDigest.") + fileName, QString()};
}

// Where components come from (an organisation's mirror; tests on loopback).
inline const SettingKey<QString> componentsPrimaryHostURL{
    QStringLiteral("componentsPrimaryHostURL"), QString()};
inline const SettingKey<QString> componentsBackupHostURL{
    QStringLiteral("componentsBackupHostURL"), QString()};
inline const SettingKey<QString> componentsReleaseServiceURL{
    QStringLiteral("componentsReleaseServiceURL"), QStringLiteral("https://api.github.com")};
inline const SettingKey<QString> componentsSigningPublicKey{
    QStringLiteral("componentsSigningPublicKey"), QString()};
inline const SettingKey<QString> componentsTrustedCertificatesFile{
    QStringLiteral("componentsTrustedCertificatesFile"), QString()};
// yt-dlp's channel: "stable" or "nightly".
inline const SettingKey<QString> componentsDownloadChannel{
    QStringLiteral("componentsDownloadChannel"), QStringLiteral("stable")};
// A file with the OpenPGP public key that replaces yt-dlp's release key.
inline const SettingKey<QString> componentsReleaseSigningKeyFile{
    QStringLiteral("componentsReleaseSigningKeyFile"), QString()};

// Opt-in: the main window offers a link it finds on the clipboard when it
// becomes active.
inline const SettingKey<bool> offerClipboardLinks{QStringLiteral("offerClipboardLinks"), false};

// The link domains the bulk intake takes, comma-separated; empty: YouTube's.
inline const SettingKey<QString> bulkAcceptedLinkDomains{QStringLiteral("bulkAcceptedLinkDomains"),
                                                         QString()};

// The bulk queue starts one yt-dlp per entry instead of one for each run of
// entries that share their options (slower; for comparison and as a fallback).
inline const SettingKey<bool> bulkOneProcessPerEntry{QStringLiteral("bulkOneProcessPerEntry"), false};
// How many hosts' entries the bulk queue downloads at once (1 to 4).
inline const SettingKey<int> bulkParallelEntries{QStringLiteral("bulkParallelEntries"), 1};

inline const SettingKey<QString> aboutWebsiteURL{QStringLiteral("aboutWebsiteURL"),
                                                 QStringLiteral("https://vexlo.app")};

// How many days the download history keeps a row: -1 forever, 0 none.
inline const SettingKey<int> historyKeepDays{QStringLiteral("historyKeepDays"), -1};

// The YouTube readiness check's link, and the last YouTube download that
// failed (its link, time, kind, sentence and advice), from either window.
inline const SettingKey<QString> youtubeLastLink{QStringLiteral("youtubeLastLink"), QString()};
inline const SettingKey<QString> youtubeLastFailure{QStringLiteral("youtubeLastFailure"), QString()};

} // namespace vexlo::setting_keys
