#pragma once

#include "engine/download_options.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace vexlo {

// How one download of either window ended, one record for each entry of a
// playlist: what the history keeps of it.
struct DownloadRecord
{
    enum class Outcome { saved, alreadyThere, failed, stopped };

    QString link;
    QString title;
    QString uploader;
    double durationSeconds = -1; // -1: not known
    // The download's options without the connection's addresses and paths
    // (a proxy address may carry a password).
    DownloadOptions options;
    QDateTime started;
    QDateTime ended;
    Outcome outcome = Outcome::saved;
    QString reason; // failed: what the user was told
    QStringList files; // absolute paths
    QList<qint64> sizes; // one per file; -1 while not known
    QString ytDlpVersion;
    // The entry as yt-dlp's download archive names it ("youtube <id>").
    QString archiveId;

    // "saved", "alreadyThere", "failed", "stopped": the stored words.
    static QString outcomeKey(Outcome outcome);
    static std::optional<Outcome> outcomeOf(const QString &key);
    // The options as a record keeps them.
    static DownloadOptions withoutConnection(DownloadOptions options);
};

// Where every engine hands the records of its ended downloads, on the main
// thread; the application connects its history here.
class DownloadRecords : public QObject
{
    Q_OBJECT
public:
    static DownloadRecords &shared();
    void add(const DownloadRecord &record) { emit recorded(record); }

signals:
    void recorded(const DownloadRecord &record);
};

} // namespace vexlo
