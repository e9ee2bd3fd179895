#pragma once

#include <QList>
#include <QString>

namespace vexlo::test::pages {

// A web page describing one video the way many sites do (a schema.org
// VideoObject), which yt-dlp's generic extractor reads: its name, author,
// length and picture, with the media at `contentUrl` (a DASH manifest, say).
struct VideoPage
{
    QString title;
    QString uploader;
    QString duration; // ISO 8601, "PT3S"
    QString thumbnailUrl;
    QString contentUrl;
};
// Writes the page into `folder` as `name` and answers its path.
QString writeVideoPage(const QString &folder, const QString &name, const VideoPage &page);

// A page with one <video> element and a <track> of subtitles per language,
// which yt-dlp's generic extractor reads as the video's subtitles.
struct SubtitleTrack
{
    QString language;
    QString url;
};
QString writeSubtitledPage(const QString &folder, const QString &name, const QString &title,
                           const QString &mediaUrl, const QList<SubtitleTrack> &tracks);

// An RSS feed with one media enclosure per item, which yt-dlp lists as a
// playlist.
struct FeedItem
{
    QString title;
    QString mediaUrl;
};
QString writeFeed(const QString &folder, const QString &name, const QString &title,
                  const QList<FeedItem> &items);

} // namespace vexlo::test::pages
