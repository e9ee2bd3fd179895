#pragma once

#include "engine/download_options.h"
#include "engine/format_selection.h"

#include <QString>
#include <QStringList>

namespace vexlo {

// The values the windows offer, in the order they offer them. They are held
// as plain text everywhere, in the models and in the stored queue.
namespace download_values {

inline const QStringList &formats()
{
    static const QStringList values{QStringLiteral("MP3"), QStringLiteral("MP4"),
                                    QStringLiteral("M4A")};
    return values;
}

inline const QStringList &videoQualities()
{
    static const QStringList values{
        QStringLiteral("Best"),  QStringLiteral("Highest Available"), QStringLiteral("2160p"),
        QStringLiteral("1440p"), QStringLiteral("1080p"), QStringLiteral("720p"),
        QStringLiteral("480p"),  QStringLiteral("360p"), QStringLiteral("Lowest Available")};
    return values;
}

inline const QStringList &audioQualities()
{
    static const QStringList values{QStringLiteral("320k"), QStringLiteral("256k"),
                                    QStringLiteral("192k"), QStringLiteral("128k"),
                                    QStringLiteral("96k"),  QStringLiteral("64k")};
    return values;
}

// How yt-dlp ranks codecs; the first is the default.
inline const QStringList &codecPreferences()
{
    static const QStringList values{QStringLiteral("Most compatible (H.264/AAC)"),
                                    QStringLiteral("Best quality (any codec)"),
                                    QStringLiteral("Smallest (AV1/VP9/Opus where offered)")};
    return values;
}

// Only these exact texts take the audio path; everything else is video.
inline bool isAudioFormat(const QString &format)
{
    return format == QLatin1String("MP3") || format == QLatin1String("M4A");
}

} // namespace download_values

// One download: a link and the options to fetch it with.
struct DownloadRequest : DownloadOptions
{
    QString url;
    // yt-dlp's --playlist-items ("1,3-5"): only these entries of a playlist.
    QString playlistItems;
    // yt-dlp's pause between the requests of one download (a polite queue
    // asks for one on YouTube); 0: none.
    double sleepRequestsSeconds = 0;
    // Streams picked for this link; empty: the quality chooses.
    FormatPicks picks;
    // A live stream: recorded from its beginning (where the site keeps it)
    // rather than from now; an upcoming one is waited for by yt-dlp too.
    bool liveFromStart = false;
    bool waitForStart = false;
    // A download that can pause does its work in a run folder of this name
    // (a queue entry's id), which a Pause or a killed application leaves
    // with its partial files, so the next run with the same options goes on
    // from there. Empty: a fresh folder, removed when the run ends.
    QString keptRunName;

    static DownloadRequest of(QString link, DownloadOptions options)
    {
        DownloadRequest request;
        static_cast<DownloadOptions &>(request) = std::move(options);
        request.url = std::move(link);
        return request;
    }
    const DownloadOptions &options() const { return *this; }
};

// A download that a Pause ended with its partial files kept, handed to the
// queue, which keeps it across restarts and resumes it.
struct PausedDownload
{
    QString keptRunName; // its run folder's name; the queue entry's id
    QString url;
    QString format;
    QString videoQuality;
    QString audioQuality;
    QString outputPath;  // where its kept run folder is
    double progress = 0;
};

} // namespace vexlo
