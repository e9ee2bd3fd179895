#pragma once

#include "platform/file_writer.h"
#include "platform/locked_file.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace vexlo {

// A record of the files one running download is creating, kept in the temp
// folder while it runs and removed when the run has ended, however it ended.
// An entry's files leave the record the moment they are final, so only those
// of entries still running stay named. When the application itself ends
// without its own clean-up (killed, a lost display, a termination signal),
// the record stays behind, and the next start removes the partial files it
// names. A running download holds its record locked, so another instance's
// sweep leaves it alone.
class DownloadJournal
{
public:
    DownloadJournal(const QString &tempFolder, const QString &outputFolder);
    DownloadJournal(const DownloadJournal &) = delete;
    DownloadJournal &operator=(const DownloadJournal &) = delete;

    // Adds file names (inside the output folder) the download announced.
    // Answers the write's outcome; a record that could not be made fails.
    file_writer::Written add(const QStringList &names);
    // The named files are final: a sweep leaves them alone.
    file_writer::Written finish(const QStringList &names);
    // The run records a live stream: what it has written plays up to its
    // last whole segment, so a sweep keeps its partial files, renamed
    // "<name> (partial recording).<ext>" into the output folder.
    file_writer::Written markLive();

    // Removes the partial files of every record no running download holds,
    // then the record; a file in `protectedPaths` (absolute paths of files a
    // finished entry or the history names) always stays. Blocking file work:
    // off the main thread. Answers how many records were cleared. The
    // record of a run folder in `ownedFolders` (a paused entry's, or one
    // that ran when the application was killed) goes, its files stay.
    static int removeLeftovers(const QString &tempFolder, const QSet<QString> &protectedPaths = {},
                               const QSet<QString> &ownedFolders = {});

private:
    file_writer::Written append(const QByteArray &bytes);

    LockedFile m_file;
    int m_failedErrno = 0;
    QStringList m_written;
};

// Removes what a stopped download left in `folder`: the files it named and
// their partial, fragment and temporary companions. Only names inside the
// folder are touched, never a path in `protectedPaths`. Blocking file work:
// off the main thread.
void removePartialFiles(const QString &folder, const QStringList &names,
                        const QSet<QString> &protectedPaths = {});

} // namespace vexlo
