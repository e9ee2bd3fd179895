#pragma once

#include "engine/download_record.h"
#include "engine/download_request.h"
#include "engine/run_folder.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace vexlo {

// Collects the records of one link's download from yt-dlp's output: yt-dlp
// prints a line of its own, after a private marker word, for each entry it
// has saved (its title, uploader, length and final path), and the recorder
// takes those lines out of the output before anything else reads it.
class DownloadRecorder
{
public:
    DownloadRecorder(const DownloadRequest &request, QString link, QString marker,
                     QString ytDlpVersion);

    // A fresh marker word for one yt-dlp run.
    static QString randomMarker();
    // yt-dlp's arguments that print the lines for `marker`.
    static QStringList arguments(const QString &marker);

    // Takes this recorder's lines out of whole lines of output and notes
    // what every line says; returns the rest.
    QString take(const QString &piece);
    // The same for one line: true when the line was the recorder's own.
    bool takeLine(QStringView line);

    // A file yt-dlp saved in the run's folder is now where `moved` says
    // (or was there already): its records name that, whichever came first.
    void fileMoved(const RunFolder::Moved &moved);

    // The records of the ended download: each saved entry, and for a
    // failure or a stop one more for the link itself. Handed to
    // DownloadRecords as well.
    QList<DownloadRecord> finish(DownloadRecord::Outcome outcome, const QString &reason = {});

private:
    DownloadRecord base() const;

    DownloadRecord m_template;
    QString m_marker;
    QDateTime m_entryStarted;
    bool m_sawAlreadyDownloaded = false;
    QList<DownloadRecord> m_entries;
    QList<RunFolder::Moved> m_moved;
};

} // namespace vexlo
