/*
 * Writes small web pages and an RSS feed that point at test media, for an extractor to read. Each
 * public function builds the whole document in memory, escapes the caller's text for the place it
 * goes to, and hands the bytes to one shared writer that answers the file's path. The folder must
 * exist already, and a file of the same name is replaced.
 */
#include "support/media_pages.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace vexlo::test::pages {

namespace {

QString writeText(const QString &folder, const QString &name, const QByteArray &text)
{
    const QString path = folder + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Covers <, >, & and the double quote, so the result fits element text and double-quoted
// attributes, in HTML and in the RSS feed alike; a single-quoted attribute would need more.
QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

} // namespace

QString writeVideoPage(const QString &folder, const QString &name, const VideoPage &page)
{
    const QJsonObject video{
        {QStringLiteral("@context"), QStringLiteral("https://schema.org")},
        {QStringLiteral("@type"), QStringLiteral("VideoObject")},
        {QStringLiteral("name"), page.title},
        {QStringLiteral("author"),
         QJsonObject{{QStringLiteral("@type"), QStringLiteral("Person")},
                     {QStringLiteral("name"), page.uploader}}},
        {QStringLiteral("duration"), page.duration},
        {QStringLiteral("thumbnailUrl"), page.thumbnailUrl},
        {QStringLiteral("contentUrl"), page.contentUrl},
        {QStringLiteral("uploadDate"), QStringLiteral("2024-01-01")}};
    // "</" cannot end the script element early once written as "<\/".
    QByteArray json = QJsonDocument(video).toJson(QJsonDocument::Compact);
    // JSON reads "\/" as a plain slash, so the parsed values stay the same. HTML escaping would
    // not do here, because entities are not decoded inside a script element.
    json.replace("</", "<\\/");
    const QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>"
        + escaped(page.title) + "</title><script type=\"application/ld+json\">" + json
        + "</script></head><body><h1>" + escaped(page.title) + "</h1></body></html>\n";
    return writeText(folder, name, html);
}

QString writeSubtitledPage(const QString &folder, const QString &name, const QString &title,
                           const QString &mediaUrl, const QList<SubtitleTrack> &tracks)
{
    // Addresses are escaped too: "?a=1&b=2" is written with "&amp;" and read back as it was.
    QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + escaped(title)
        + "</title></head><body><video controls src=\"" + escaped(mediaUrl) + "\">";
    for (const SubtitleTrack &track : tracks)
        html += "<track kind=\"subtitles\" srclang=\"" + escaped(track.language) + "\" src=\""
            + escaped(track.url) + "\">";
    html += "</video></body></html>\n";
    return writeText(folder, name, html);
}

QString writeFeed(const QString &folder, const QString &name, const QString &title,
                  const QList<FeedItem> &items)
{
    QByteArray rss = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel><title>"
        + escaped(title) + "</title><link>http://127.0.0.1/</link>\n";
    int number = 0;
    for (const FeedItem &item : items) {
        // Numbering from 1 keeps the guids distinct even when items share a title or address, but
        // ties them to the order of the list.
        ++number;
        rss += "<item><title>" + escaped(item.title) + "</title><guid>item-"
            + QByteArray::number(number) + "</guid><enclosure url=\"" + escaped(item.mediaUrl)
            + "\" type=\"video/mp4\" length=\"1000\"/></item>\n";
    }
    rss += "</channel></rss>\n";
    return writeText(folder, name, rss);
}

} // namespace vexlo::test::pages
