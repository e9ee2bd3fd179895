#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace vexlo {

// Where yt-dlp's releases come from: the stable releases of yt-dlp/yt-dlp or
// the nightly builds of yt-dlp/yt-dlp-nightly-builds. Both carry the same
// asset names and the same signed SHA2-256SUMS.
enum class ReleaseChannel { stable, nightly };

namespace release_channel {

// "stable" or "nightly", as stored in the settings.
QString rawValue(ReleaseChannel channel);
// The stored text; anything unknown is stable.
ReleaseChannel fromRawValue(const QString &text);
// "yt-dlp/yt-dlp" or "yt-dlp/yt-dlp-nightly-builds".
QString repository(ReleaseChannel channel);
// "Stable" or "Nightly", for the windows.
QString displayName(ReleaseChannel channel);

// Days from the date a version names ("2026.12.09[.…]") to `today` (UTC
// today when not given); nothing for a text that names no date.
std::optional<int> versionAgeDays(const QString &version, std::optional<QDate> today = std::nullopt);

} // namespace release_channel
} // namespace vexlo
