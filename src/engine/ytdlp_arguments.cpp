/*
 * Turns download options into yt-dlp's command line. The pieces are lists that stay empty when
 * there is nothing to say, so build and probe join them without testing each one. The two share
 * the proxy and cookie pieces, but each call draws its own proxy from the list. The runtime and
 * plugin pieces depend on the recorded yt-dlp version and stay out when it is unknown or too old.
 * The link is added by the caller, after all options.
 */
#include "engine/ytdlp_arguments.h"

#include "engine/plugin_folder.h"
#include "components/component_records.h"
#include "components/component_version.h"
#include "engine/browser_profiles.h"
#include "engine/download_request.h"
#include "engine/format_selection.h"
#include "engine/more_options.h"
#include "engine/run_folder.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

namespace vexlo {

namespace {

const FileManagerHelper &processFolders()
{
    // Built on the first call and kept until exit, so the reference processToolsFolderPath hands
    // out stays valid.
    static const FileManagerHelper helper;
    return helper;
}

// The first yt-dlp that takes its JavaScript runtime by path.
const QString firstVersionWithRuntimePaths = QStringLiteral("2025.11.12");
// The first yt-dlp with --plugin-dirs.
const QString firstVersionWithPluginDirs = QStringLiteral("2025.02.19");

QStringList proxy(const DownloadOptions &options)
{
    if (!options.useProxy)
        return {};
    // Drawn anew on each call: two runs with the same list may go through different proxies.
    if (const auto picked = ytdlp_arguments::pickProxy(options.proxyURL))
        return {QStringLiteral("--proxy"), *picked};
    return {};
}

QStringList cookiesFile(const DownloadOptions &options)
{
    if (options.useCookies && QFileInfo::exists(options.cookiesFilePath))
        return {QStringLiteral("--cookies"), options.cookiesFilePath};
    return {};
}

} // namespace

const QString &processToolsFolderPath()
{
    return processFolders().toolsFolderPath;
}

namespace ytdlp_arguments {

QStringList parseProxyList(const QString &text)
{
    QStringList result;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        const QString trimmed = piece.trimmed();
        if (trimmed.isEmpty())
            continue;
        result.append(trimmed.contains(QLatin1String("://")) ? trimmed
                                                              : QStringLiteral("http://") + trimmed);
    }
    return result;
}

std::optional<QString> pickProxy(const QString &text)
{
    const QStringList proxies = parseProxyList(text);
    if (proxies.isEmpty())
        return std::nullopt;
    // bounded() leaves its upper limit out, so three proxies give an index of 0 to 2. The empty
    // list has to be ruled out first, as at() needs an existing index.
    return proxies.at(int(QRandomGenerator::system()->bounded(quint32(proxies.size()))));
}

QStringList build(const DownloadOptions &options, const FormatPicks &picks)
{
    const QString &format = options.format;
    const bool audio = download_values::isAudioFormat(format);
    QStringList args{QStringLiteral("-o"), outputTemplate(options.more.fileNamePattern)};
    if (options.more.embedMetadata)
        args << QStringLiteral("--add-metadata");
    args << QStringLiteral("--newline");
    if (!options.downloadPlaylists)
        args << QStringLiteral("--no-playlist");
    args << proxy(options) << cookiesFile(options);
    // One archive for both windows: what either saved is skipped by both.
    if (options.skipAlreadyDownloaded)
        args << QStringLiteral("--download-archive") << processFolders().downloadArchivePath;
    // Gives nothing when a cookies file is switched on, so at most one of the two cookie sources
    // is passed.
    args << browserCookies(options);
    if (audio) {
        // yt-dlp names its audio formats in lower case, so "MP3" has to go in as "mp3".
        args << QStringLiteral("--embed-thumbnail") << QStringLiteral("--extract-audio")
             << QStringLiteral("--audio-format") << format.toLower()
             << QStringLiteral("--audio-quality") << options.audioQuality
             << QStringLiteral("--convert-thumbnails") << QStringLiteral("jpg")
             << QStringLiteral("--ffmpeg-location") << processToolsFolderPath();
    } else {
        // Separate video and audio streams are joined into an mp4: the picture is copied without
        // loss, and only the sound is encoded, to AAC at 192 kbit/s.
        args << QStringLiteral("--merge-output-format") << QStringLiteral("mp4")
             // Named for the merger alone: unnamed, they reach every post-processor
             // (the metadata step then encodes the audio again).
             << QStringLiteral("--postprocessor-args")
             << QStringLiteral("Merger+ffmpeg:-c:v copy -c:a aac -b:a 192k")
             << QStringLiteral("--ffmpeg-location") << processToolsFolderPath();
    }
    args << format_selection::arguments(FormatChoice{format, options.videoQuality,
                                                     options.codecPreference,
                                                     options.preferredAudioLanguage, picks});
    args << moreOptionArguments(options.more, audio) << concurrentFragments(options.more.parallelFragments);
    return args;
}

QStringList probe(const DownloadOptions &options)
{
    // -J prints the details as one JSON document and downloads nothing; --flat-playlist lists a
    // playlist's entries without opening each one, which keeps a long playlist quick.
    QStringList args{QStringLiteral("-J"), QStringLiteral("--flat-playlist")};
    if (!options.downloadPlaylists)
        args << QStringLiteral("--no-playlist");
    args << proxy(options) << cookiesFile(options) << browserCookies(options);
    return args;
}

QStringList browserCookies(const DownloadOptions &options)
{
    // The cookies file's switch alone decides here, whether or not the file exists.
    if (!options.useBrowserCookies || options.useCookies || !options.browserCookies.isSet())
        return {};
    return {QStringLiteral("--cookies-from-browser"),
            cookiesFromBrowserValue(options.browserCookies)};
}

QStringList concurrentFragments(int fragments)
{
    // One at a time is yt-dlp's own way: nothing to say.
    if (fragments <= 1)
        return {};
    // Held to the limit: 4 stays 4, 40 becomes 16.
    return {QStringLiteral("--concurrent-fragments"), QString::number(std::min(fragments, 16))};
}

QStringList sleepRequests(double seconds)
{
    if (seconds <= 0)
        return {};
    // Up to four significant digits, so 1.23456 becomes "1.235". QString::number writes a decimal
    // point in every locale, as yt-dlp expects.
    return {QStringLiteral("--sleep-requests"), QString::number(seconds, 'g', 4)};
}

QStringList runtime(const FileManagerHelper &fileManager)
{
    // Named by path, so a system-wide runtime of another version is never
    // picked; the tools folder on PATH still serves an older yt-dlp.
    const auto version = component_records::recordedVersion(fileManager.ytDlpPath);
    // The path is given only when the yt-dlp version is on record, the runtime is usable and its
    // own record is valid. Otherwise yt-dlp is left to look for a runtime itself.
    if (!version || !FileManagerHelper::isToolUsable(fileManager.denoPath)
        || !component_records::isRecordedValid(fileManager.denoPath))
        return {};
    const auto order = component_version::compare(*version, firstVersionWithRuntimePaths);
    // The first version itself compares as 0 and passes. A version that cannot be compared counts
    // as too old.
    if (!order || *order < 0)
        return {};
    return {QStringLiteral("--js-runtimes"), QStringLiteral("deno:") + fileManager.denoPath};
}

QStringList plugins(const FileManagerHelper &fileManager)
{
    const auto version = component_records::recordedVersion(fileManager.ytDlpPath);
    if (!version)
        return {};
    const auto order = component_version::compare(*version, firstVersionWithPluginDirs);
    // No order means the version text could not be compared; the option is then left out, as for
    // an older yt-dlp.
    if (!order || *order < 0)
        return {};
    return pluginFolderArguments(fileManager.pluginsFolderPath);
}

QString takeProxy(QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--proxy"));
    // A "--proxy" at the very end has no value to take, so the list is left untouched.
    if (at < 0 || at + 1 >= arguments.size())
        return {};
    const QString address = arguments.at(at + 1);
    // Flag and address go together; an address left behind would be read as a link. Only the first
    // pair is taken, and build adds no more than one.
    arguments.remove(at, 2);
    return address;
}

QStringList configLocation(const QString &path)
{
    return {QStringLiteral("--config-locations"), path};
}

QStringList runFolderHome(const RunFolder &folder)
{
    // Only the last part of the path is used: "/data/Videos/run1" gives "home:run1". The path must
    // not end in a slash, or fileName() would be empty.
    return {QStringLiteral("-P"), QStringLiteral("home:") + QFileInfo(folder.path()).fileName()};
}

QStringList runFolder(const RunFolder &folder, const QString &marker)
{
    // yt-dlp fills in the path after its last move of the file, so the marked line names a
    // finished file. The reader knows the line by the marker at its start, then cuts it off, so
    // the marker must come first.
    return runFolderHome(folder)
        + QStringList{QStringLiteral("--print-to-file"),
                      QStringLiteral("after_move:") + marker + QStringLiteral("%(filepath)s"),
                      QStringLiteral("/dev/stdout")};
}

QStringList live(bool fromStart, bool waitForStart)
{
    QStringList result;
    if (fromStart)
        result << QStringLiteral("--live-from-start");
    // Asked again every half minute to two minutes.
    if (waitForStart)
        result << QStringLiteral("--wait-for-video") << QStringLiteral("30-120");
    return result;
}

// The line comes before each entry's download, so a playlist gives several. The download's reader
// takes them out by the marker and acts on "is_live" alone.
QStringList liveStatusReport(const QString &marker)
{
    // --print-to-file leaves yt-dlp's own output be, as --print would not.
    return {QStringLiteral("--print-to-file"),
            QStringLiteral("before_dl:") + marker + QStringLiteral("%(live_status)s"),
            QStringLiteral("/dev/stdout")};
}

} // namespace ytdlp_arguments

} // namespace vexlo
