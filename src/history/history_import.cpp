/*
 * Builds the starting rows of a new history from two older sources: the lines of the download
 * archive and the queue's completed entries. Archive rows are appended first and queue rows after
 * them, so a listing that runs newest first by order of adding puts the queue's entries on top. An
 * archive id found in a completed entry's link is dropped, which keeps one download from being
 * listed by both sources.
 */
#include "history/history_import.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vexlo::history_import {

namespace {

// The archive writes "<extractor> <id>" a line; a YouTube id is a link too.
DownloadRecord archiveRow(const QString &line, const QDateTime &when)
{
    DownloadRecord record;
    record.archiveId = line;
    const qsizetype space = line.indexOf(u' ');
    const QString extractor = line.left(space);
    const QString id = line.mid(space + 1);
    if (extractor == QLatin1String("youtube"))
        record.link = QStringLiteral("https://www.youtube.com/watch?v=") + id;
    // An archive line holds no title, so the id stands in for it.
    record.title = id;
    record.outcome = DownloadRecord::Outcome::saved;
    record.ended = when;
    return record;
}

} // namespace

QList<DownloadRecord> firstRows(const QList<QueueEntry> &completed, const QDateTime &queueTime,
                                const QString &archivePath)
{
    QList<DownloadRecord> rows;
    QFile archive(archivePath);
    const QDateTime archiveTime = QFileInfo(archivePath).lastModified().toUTC();
    if (archive.open(QIODevice::ReadOnly)) {
        while (!archive.atEnd()) {
            const QString line = QString::fromUtf8(archive.readLine()).trimmed();
            // After trimming, a single space has text on both sides, so the id below is not empty;
            // an empty one would be contained in any link and count as named.
            if (line.count(u' ') != 1)
                continue;
            const QString id = line.mid(line.indexOf(u' ') + 1);
            const bool named = std::any_of(completed.cbegin(), completed.cend(),
                                           [&id](const QueueEntry &entry) { return entry.link.contains(id); });
            if (!named)
                rows << archiveRow(line, archiveTime);
        }
    }
    for (const QueueEntry &entry : completed) {
        DownloadRecord record;
        record.link = entry.link;
        record.title = entry.title;
        record.options.format = entry.format;
        record.options.videoQuality = entry.videoQuality;
        record.options.audioQuality = entry.audioQuality;
        record.outcome = DownloadRecord::Outcome::saved;
        // A queue entry carries no time of its own, so these rows share one.
        record.ended = queueTime;
        rows << record;
    }
    return rows;
}

} // namespace vexlo::history_import
