#pragma once

#include "engine/download_options.h"
#include "engine/format_selection.h"
#include "storage/file_manager_helper.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vexlo {

class RunFolder;

// yt-dlp's command line, piece by piece: what each option and each kind of
// run adds. Nothing here reads or writes a file but to see whether one is
// there.
namespace ytdlp_arguments {

// Comes first in every yt-dlp run: the user's own yt-dlp configuration
// (~/.config/yt-dlp/config, one beside the program, /etc) is for their
// terminal; only the files we name with --config-locations are read.
inline const QString ignoreConfig = QStringLiteral("--ignore-config");

// The proxies of a comma-separated text, each with a scheme.
QStringList parseProxyList(const QString &text);
// One of them, picked at random; none when the text holds none.
std::optional<QString> pickProxy(const QString &text);

// A download's arguments for these options, without the link. The cookies
// pair comes only when the path exists exactly as given. Picked streams
// replace the quality's choice.
QStringList build(const DownloadOptions &options, const FormatPicks &picks = {});
// A details probe's arguments (`-J --flat-playlist`) for these options,
// without the link: only the playlist switch and the connection count.
QStringList probe(const DownloadOptions &options);
// --cookies-from-browser and its value when browser cookies are chosen
// (a cookies.txt file, when also chosen, wins).
QStringList browserCookies(const DownloadOptions &options);
// How many fragments of a stream yt-dlp fetches at once (at most 16);
// empty for one at a time.
QStringList concurrentFragments(int fragments);
// yt-dlp's pause between the requests of one run; empty for none.
QStringList sleepRequests(double seconds);
// "--js-runtimes deno:<path>" when the tools folder's runtime is proved
// and the recorded yt-dlp takes a runtime by path; empty otherwise.
QStringList runtime(const FileManagerHelper &fileManager);
// "--plugin-dirs <plugins folder>" when the recorded yt-dlp takes it and the
// folder is one yt-dlp can read; empty otherwise, and the run goes on
// without the user's plugins (an older yt-dlp stops at an unknown option,
// a newer one at a folder it cannot read).
QStringList plugins(const FileManagerHelper &fileManager);
// Takes the "--proxy" pair out of `arguments` and answers the address, or
// empty when there is none: the proxy goes into a private file.
QString takeProxy(QStringList &arguments);
// The pair naming yt-dlp's configuration file (the proxy's) at `path`.
QStringList configLocation(const QString &path);
// A run in `folder` that prints `marker` and the path of each file once it
// is final. The folder is named relative to the output folder, yt-dlp's
// working directory: yt-dlp expands "$NAME" and "~" in a path it is given,
// and the user's folder may hold them.
QStringList runFolder(const RunFolder &folder, const QString &marker);
// The folder alone, for a run that reports its files otherwise.
QStringList runFolderHome(const RunFolder &folder);

// A live stream recorded from its beginning (--live-from-start), and an
// upcoming one asked for again until it is up (--wait-for-video).
QStringList live(bool fromStart, bool waitForStart);
// Has yt-dlp print `marker` and the link's live_status before it downloads.
QStringList liveStatusReport(const QString &marker);

} // namespace ytdlp_arguments

// The tools folder handed to yt-dlp as its ffmpeg location, from one helper
// kept for the life of the process.
const QString &processToolsFolderPath();

} // namespace vexlo
