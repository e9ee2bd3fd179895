#pragma once

#include <QString>

namespace vexlo {

// A private folder inside the output folder where one yt-dlp run does all
// its work. yt-dlp takes any file in its folder that bears the name of an
// intermediate as its own (and deletes it after converting): a user's
// clip.mp4 became the input of a later MP3 of the same link. Here it sees
// no file of the user's, and each finished file moves out into the output
// folder without replacing anything there. The same file system, so a
// move is a rename.
class RunFolder
{
public:
    // Creates the folder (owner only); `error()` tells why it could not.
    // With a `keptName` the folder is the one of that name, taken as it is
    // when a paused or killed run left it: its partial files go on.
    explicit RunFolder(const QString &outputFolder, const QString &keptName = {});
    // Removes what is still inside (blocking; `removeFolder` first, off the
    // main thread, leaves nothing to do here), unless it is kept.
    ~RunFolder();
    RunFolder(const RunFolder &) = delete;
    RunFolder &operator=(const RunFolder &) = delete;

    const QString &path() const { return m_path; }
    int error() const { return m_error; }

    // A paused run leaves its folder for the next one, with a record of its
    // partial files (name, size, time, inode) so the next run can tell
    // they are still the ones it left.
    void keepPaused();
    enum class Leftover {
        none,    // nothing to go on from
        same,    // the files a paused (or killed) run left, as it left them
        changed, // deleted, truncated or replaced since: removed, it starts over
    };
    // What this folder held when it was taken; removes changed files.
    // Blocking file work.
    Leftover takeLeftover();

    // The kept folder of that name in `outputFolder`; empty for a name that
    // is not a plain word (letters, digits, dashes).
    static QString keptPath(const QString &outputFolder, const QString &keptName);

    struct Moved
    {
        QString from;                 // the file in this folder, absolute
        QString path;                 // in the output folder; empty when nothing moved
        bool wasAlreadyThere = false; // a file of that name was there: it stays, ours goes
        int error = 0;                // the move's errno, when it failed
    };
    // Moves a finished file of this run (absolute, or relative to the output
    // folder), and the subtitle files named after it, into the output
    // folder. A file outside this folder is not touched.
    Moved moveOut(const QString &file) const;

    // Whether `path` names a run folder (by its name; a symbolic link is none).
    static bool isRunFolder(const QString &path);
    // Removes a run folder and all it holds. Blocking file work.
    static void removeFolder(const QString &path);

private:
    QString m_outputFolder;
    QString m_path;
    int m_error = 0;
    bool m_kept = false;
};

} // namespace vexlo
