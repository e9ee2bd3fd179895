#pragma once

#include "engine/browser_profiles.h"
#include "engine/more_options.h"

#include <QString>

namespace vexlo {

// How to download, apart from the link: what to save, where, and how to
// connect. Both download windows hold one and hand it to the engine, which
// turns it into yt-dlp's arguments (ytdlp_arguments::build).
struct DownloadOptions
{
    QString format = QStringLiteral("MP4");
    QString videoQuality = QStringLiteral("1080p");
    QString audioQuality = QStringLiteral("192k");
    QString outputPath;
    bool downloadPlaylists = false;

    // Connection.
    bool useProxy = false;
    QString proxyURL;
    bool useCookies = false;
    QString cookiesFilePath;
    // Cookies read by yt-dlp from a browser's own store; never together
    // with a cookies.txt file.
    bool useBrowserCookies = false;
    BrowserCookiesChoice browserCookies;

    // How yt-dlp ranks codecs: one of download_values::codecPreferences().
    QString codecPreference = QStringLiteral("Most compatible (H.264/AAC)");
    // An audio language taken where a link offers it ("fr" takes "fr-FR");
    // empty: the original language.
    QString preferredAudioLanguage;

    // Pass yt-dlp the one download archive, so what it recorded is skipped.
    bool skipAlreadyDownloaded = false;

    // Subtitles, SponsorBlock, embedding, a time range, a speed limit and
    // the file name: the "More Options" section.
    MoreOptions more;

    bool operator==(const DownloadOptions &) const = default;
};

} // namespace vexlo
