#pragma once

#include <QString>
#include <QStringList>

namespace vexlo {

// What a download that ended well learned about its end.
struct DownloadResult
{
    // The files it saved, absolute, in the order they were final: the
    // file of a single link, one per entry of a playlist, none when the
    // download archive held everything asked for.
    QStringList savedFiles;
    // Every saved file was there already: nothing was downloaded, and the
    // user's file of that name stayed as it was.
    bool alreadyThere = false;
    // The download archive held everything asked for, so nothing was
    // saved: the title (or id) of its last entry. Empty otherwise.
    QString archivedTitle;
};

} // namespace vexlo
