#include "engine/ytdlp_manager.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace vexlo {

const QString &processToolsFolderPath()
{
    static const FileManagerHelper helper;
    return helper.toolsFolderPath;
}

QStringList YtdlpManager::parseProxyList(const QString &text)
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

std::optional<QString> YtdlpManager::pickProxy(const QString &text)
{
    const QStringList proxies = parseProxyList(text);
    if (proxies.isEmpty())
        return std::nullopt;
    return proxies.at(int(QRandomGenerator::system()->bounded(quint32(proxies.size()))));
}

static QStringList videoQualityArguments(const QString &quality)
{
    const QString sort = QStringLiteral("vcodec:h264,res,acodec:aac");
    const auto capped = [](const char *height) {
        return QStringLiteral("bestvideo[height<=%1]+bestaudio/best[height<=%1]")
            .arg(QLatin1String(height));
    };
    if (quality == QLatin1String("Best"))
        return {QStringLiteral("-f"), QStringLiteral("best")};
    if (quality == QLatin1String("Highest Available"))
        return {QStringLiteral("-f"), QStringLiteral("bestvideo+bestaudio")};
    if (quality == QLatin1String("Lowest Available"))
        return {QStringLiteral("-f"), QStringLiteral("worst")};
    if (quality == QLatin1String("2160p"))
        return {QStringLiteral("-f"), capped("2160")};
    if (quality == QLatin1String("1440p"))
        return {QStringLiteral("-f"), capped("1440")};
    for (const char *height : {"1080", "720", "480", "360"}) {
        if (quality == QLatin1String(height) + QLatin1Char('p'))
            return {QStringLiteral("-S"), sort, QStringLiteral("-f"), capped(height)};
    }
    return {QStringLiteral("-f"), QStringLiteral("bestvideo+bestaudio")};
}

QStringList YtdlpManager::buildArguments(const QString &format, const QString &videoQuality,
                                         const QString &audioQuality, bool downloadPlaylists,
                                         bool useProxy, const QString &proxyURL, bool useCookies,
                                         const QString &cookiesFilePath)
{
    QStringList args{QStringLiteral("-o"), QStringLiteral("%(title)s.%(ext)s"),
                     QStringLiteral("--add-metadata"), QStringLiteral("--newline")};
    if (!downloadPlaylists)
        args << QStringLiteral("--no-playlist");
    if (useProxy) {
        if (const auto proxy = pickProxy(proxyURL))
            args << QStringLiteral("--proxy") << *proxy;
    }
    if (useCookies && QFileInfo::exists(cookiesFilePath))
        args << QStringLiteral("--cookies") << cookiesFilePath;
    if (download_values::isAudioFormat(format)) {
        args << QStringLiteral("--embed-thumbnail") << QStringLiteral("--extract-audio")
             << QStringLiteral("--audio-format") << format.toLower()
             << QStringLiteral("--audio-quality") << audioQuality
             << QStringLiteral("--convert-thumbnails") << QStringLiteral("jpg")
             << QStringLiteral("--ffmpeg-location") << processToolsFolderPath();
        return args;
    }
    args << QStringLiteral("--merge-output-format") << QStringLiteral("mp4")
         << QStringLiteral("--postprocessor-args") << QStringLiteral("-c:v copy -c:a aac -b:a 192k")
         << QStringLiteral("--ffmpeg-location") << processToolsFolderPath();
    args << videoQualityArguments(videoQuality);
    return args;
}

} // namespace vexlo

namespace vexlo {

YtdlpManager::YtdlpManager(QObject *parent) : QObject(parent) {}

YtdlpManager::~YtdlpManager() = default;

QCoro::Task<void> YtdlpManager::downloadVideo(DownloadRequest, ProgressHandler, LogHandler)
{
    throw makeError(YtdlpError::downloadFailed);
    co_return;
}

void YtdlpManager::cancelActiveDownloads() {}

} // namespace vexlo
