#pragma once

#include <QString>

namespace vexlo {

// Where the application keeps its temporary files and the outside
// programs. Every user creates its own; all compute the same paths.
class FileManagerHelper
{
public:
    FileManagerHelper();

    // Makes the temp and tools folders; a failure is printed and skipped.
    void createDirectories() const;

    // True when the file exists, is executable by us and is over 1024 bytes.
    static bool isToolUsable(const QString &path);

    const QString tempFolderPath;
    const QString ytDlpPath;
    const QString ffmpegPath;
    const QString ffprobePath;
    // The JavaScript runtime yt-dlp uses for YouTube; found through PATH.
    const QString denoPath;
    const QString toolsFolderPath;
    // yt-dlp's record of what was downloaded, one for both windows.
    const QString downloadArchivePath;
    // yt-dlp plugins the user adds (PO-token providers), given to every run
    // with --plugin-dirs; each plugin in a folder of its own holding
    // yt_dlp_plugins/.
    const QString pluginsFolderPath;
};

} // namespace vexlo
