#pragma once

#include <QList>
#include <QString>

#include <optional>

// The one comparer of component versions. yt-dlp's are dated dotted numbers:
// "2026.12.09" for a stable release, "2026.12.09.232724" for a nightly build
// of that day; Deno's are "2.9.10". A leading "v" and surrounding white space
// are dropped first.
namespace vexlo::component_version {

// Trimmed, with one leading "v" removed: the form versions are stored in.
QString normalized(const QString &text);
// The same version written alike once normalized; for any program's version
// text, dotted numbers or not ("n7.1", "6.1.1-3").
bool isSame(const QString &left, const QString &right);
// The numbers of a version; nothing for a text that is not digits and dots.
std::optional<QList<qulonglong>> parts(const QString &text);
// Part by part as numbers; a version that lacks a part the other has is the
// older one, so a nightly build is newer than its day's stable release.
// Nothing when either text is not a version.
std::optional<int> compare(const QString &left, const QString &right);
// True only when both are versions and `left` is the newer.
bool isNewer(const QString &left, const QString &right);
// True only when both are versions and `version` is not older than `minimum`.
bool isAtLeast(const QString &version, const QString &minimum);

} // namespace vexlo::component_version
