#pragma once

#include "engine/cookies_copy.h"
#include "engine/download_request.h"
#include "platform/child_run.h"
#include "storage/file_manager_helper.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <QCoroTask>

#include <memory>

namespace vexlo {

// What kind of yt-dlp run is prepared: a download saves media (and needs
// ffmpeg and its output folder), a probe only reads the link's details.
enum class RunKind { download, probe };

// One yt-dlp run, ready to start but for its links: its checks passed, its
// private files made and held until it goes.
struct PreparedRun
{
    QString id;            // names the run in the debug log
    QStringList arguments; // without the links
    QStringList redactions;
    CookiesCopy cookiesCopy;
    CookiesCopy proxyConfig; // the proxy's private configuration file

    // yt-dlp's child run with these arguments, in `folder` (empty: ours);
    // the caller adds its output handlers.
    ChildRun childRun(const FileManagerHelper &fileManager, const QStringList &withLinks,
                      const QString &folder = {}) const;
};

// The checks and the private files every yt-dlp run starts with: the
// components, the output folder (a download), the connection options, the
// cookies copy, the browser's store and the proxy's file. `logName`
// ("Download", "Media details") begins its log lines. Throws an Error (a
// YtdlpError case, or the platform's error for the folder or a private
// file); throws downloadFailed when `owner` goes meanwhile.
QCoro::Task<std::shared_ptr<PreparedRun>> prepareRun(FileManagerHelper fileManager,
                                                     DownloadRequest request, RunKind kind,
                                                     QPointer<QObject> owner, QString logName);

// The clear line when the chosen browser's store cannot be used, logged
// (after `logPrefix`) with its secrets redacted; empty when it can or none
// is chosen. Awaited: the check reads files on a worker thread.
QCoro::Task<QString> checkBrowserCookies(DownloadOptions options, QString logPrefix);

// Throws outputFolderUnavailable / outputFolderNotWritable or the folder
// creation's error.
void validateOutputFolder(const QString &path);

// "yt-dlp 2026.10.26, stable channel", for the debug log's failure lines.
QString ytDlpDescription(const QString &ytDlpPath);

} // namespace vexlo
