/*
 * Turns download options into compact JSON and back, so that they can be stored as bytes. encode()
 * writes each option under a fixed key, and decode() starts from default options and overwrites
 * those whose key holds a value of the right type. Data written before an option existed therefore
 * still reads, with the default in its place. The key names are repeated in both functions and
 * must match: one changed on a single side makes that option silently fall back.
 */
#include "history/history_options_codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vexlo::history_options_codec {

namespace {

QString text(const QJsonObject &object, const char *name, const QString &fallback)
{
    // A missing key gives an undefined value, which is not a string, so it takes the fallback as a
    // wrong type does. A stored empty string is a string and is kept.
    const QJsonValue value = object.value(QLatin1String(name));
    return value.isString() ? value.toString() : fallback;
}

bool flag(const QJsonObject &object, const char *name, bool fallback)
{
    // There is no conversion: a stored 1 or "true" is not a JSON boolean and gives the fallback.
    return object.value(QLatin1String(name)).toBool(fallback);
}

} // namespace

QByteArray encode(const DownloadOptions &options)
{
    using namespace more_option_values;
    const MoreOptions &more = options.more;
    // QJsonObject keeps its keys sorted, so equal options give equal bytes whatever the order of
    // the lines here. Modes are written as text keys rather than enum numbers, so stored data does
    // not depend on the order of the enumerators.
    QJsonObject object{
        {QStringLiteral("format"), options.format},
        {QStringLiteral("videoQuality"), options.videoQuality},
        {QStringLiteral("audioQuality"), options.audioQuality},
        {QStringLiteral("outputPath"), options.outputPath},
        {QStringLiteral("downloadPlaylists"), options.downloadPlaylists},
        {QStringLiteral("skipAlreadyDownloaded"), options.skipAlreadyDownloaded},
        {QStringLiteral("subtitles"), keyOf(more.subtitles)},
        {QStringLiteral("subtitleLanguages"), more.subtitleLanguages},
        {QStringLiteral("automaticCaptions"), more.automaticCaptions},
        {QStringLiteral("sponsorBlock"), keyOf(more.sponsorBlock)},
        {QStringLiteral("sponsorBlockCategories"), QJsonArray::fromStringList(more.sponsorBlockCategories)},
        {QStringLiteral("embedThumbnail"), more.embedThumbnail},
        {QStringLiteral("embedMetadata"), more.embedMetadata},
        {QStringLiteral("embedChapters"), more.embedChapters},
        {QStringLiteral("rangeStart"), more.rangeStart},
        {QStringLiteral("rangeEnd"), more.rangeEnd},
        {QStringLiteral("speedLimitKilobytes"), more.speedLimitKilobytes},
        {QStringLiteral("fileNamePattern"), keyOf(more.fileNamePattern)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

DownloadOptions decode(const QByteArray &data)
{
    using namespace more_option_values;
    // Bytes that are not valid JSON, or whose top level is not an object, give an empty object
    // here, and the result is then the default options.
    const QJsonObject object = QJsonDocument::fromJson(data).object();
    DownloadOptions options;
    options.format = text(object, "format", options.format);
    options.videoQuality = text(object, "videoQuality", options.videoQuality);
    options.audioQuality = text(object, "audioQuality", options.audioQuality);
    options.outputPath = text(object, "outputPath", options.outputPath);
    options.downloadPlaylists = flag(object, "downloadPlaylists", options.downloadPlaylists);
    options.skipAlreadyDownloaded = flag(object, "skipAlreadyDownloaded", options.skipAlreadyDownloaded);
    MoreOptions &more = options.more;
    // The default mode goes through its text key as well, so a missing value and a stored one take
    // the same way back to the enum.
    more.subtitles = subtitleModeOf(text(object, "subtitles", keyOf(more.subtitles)));
    more.subtitleLanguages = text(object, "subtitleLanguages", more.subtitleLanguages);
    more.automaticCaptions = flag(object, "automaticCaptions", more.automaticCaptions);
    more.sponsorBlock = sponsorBlockModeOf(text(object, "sponsorBlock", keyOf(more.sponsorBlock)));
    const QJsonValue categories = object.value(QLatin1String("sponsorBlockCategories"));
    if (categories.isArray()) {
        // The stored list replaces the default one instead of adding to it. An empty stored array
        // thus stays an empty choice, while a missing key keeps the defaults.
        more.sponsorBlockCategories.clear();
        for (const QJsonValue &category : categories.toArray())
            more.sponsorBlockCategories << category.toString();
    }
    more.embedThumbnail = flag(object, "embedThumbnail", more.embedThumbnail);
    more.embedMetadata = flag(object, "embedMetadata", more.embedMetadata);
    more.embedChapters = flag(object, "embedChapters", more.embedChapters);
    more.rangeStart = text(object, "rangeStart", more.rangeStart);
    more.rangeEnd = text(object, "rangeEnd", more.rangeEnd);
    // toInt() returns the current default unless the value is a whole number that fits an int, so
    // a limit stored as the string "500" is not taken.
    more.speedLimitKilobytes = object.value(QLatin1String("speedLimitKilobytes")).toInt(more.speedLimitKilobytes);
    more.fileNamePattern = fileNamePatternOf(text(object, "fileNamePattern", keyOf(more.fileNamePattern)));
    return options;
}

} // namespace vexlo::history_options_codec
