#pragma once

#include <QString>
#include <QStringList>

namespace vexlo {

// A record of the files one running download is creating, kept in the temp
// folder while it runs and removed when the run has ended, however it ended.
// When the application itself ends without its own clean-up (killed, a
// lost display, a termination signal), the record stays behind, and the next
// start removes the partial files it names. A running download holds its
// record locked, so another instance's sweep leaves it alone.
class DownloadJournal
{
public:
    DownloadJournal(const QString &tempFolder, const QString &outputFolder);
    ~DownloadJournal();
    DownloadJournal(const DownloadJournal &) = delete;
    DownloadJournal &operator=(const DownloadJournal &) = delete;

    // Adds file names (inside the output folder) the download announced.
    void add(const QStringList &names);

    // Removes the partial files of every record no running download holds,
    // then the record. Blocking file work: off the main thread. Answers how
    // many records were cleared.
    static int removeLeftovers(const QString &tempFolder);

private:
    QString m_path;
    int m_fd = -1;
    QStringList m_written;
};

// Removes what a stopped download left in `folder`: the files it named and
// their partial, fragment and temporary companions. Only names inside the
// folder are touched. Blocking file work: off the main thread.
void removePartialFiles(const QString &folder, const QStringList &names);

} // namespace vexlo
