#pragma once

#include "engine/download_record.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace vexlo::history_import {

// A Bulk Download entry that completed, as the queue keeps it.
struct QueueEntry
{
    QString link;
    QString title;
    QString format;
    QString videoQuality;
    QString audioQuality;
};

// The first rows of a new history, from what was there before it: the
// queue's completed entries (at `queueTime`), then each id of yt-dlp's
// download archive at `archivePath` that no such entry names (at the
// archive's last change). Blocking: reads the archive.
QList<DownloadRecord> firstRows(const QList<QueueEntry> &completed, const QDateTime &queueTime,
                                const QString &archivePath);

} // namespace vexlo::history_import
