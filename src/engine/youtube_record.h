#pragma once

#include "engine/download_failure.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace vexlo::youtube_record {

// youtube.com (any part of it), youtu.be, youtube-nocookie.com.
bool isYoutubeLink(const QString &url);

// Kept for the readiness check: the link of the latest YouTube download,
// and the latest YouTube failure. Any other link is passed over.
void noteLink(const QString &url);
void noteFailure(const QString &url, const DownloadFailure &failure);

QString lastLink();

struct Failure
{
    QString link;
    QDateTime at;
    QString kind; // downloadFailureKindName
    QString sentence;
    QString advice;
};
// None when nothing is stored or what is stored cannot be read.
std::optional<Failure> lastFailure();

} // namespace vexlo::youtube_record
