/*
 * Keeps the latest YouTube link and the latest YouTube failure in the application's settings. Both
 * writers put the link through isYoutubeLink first, so another site's link leaves the two settings
 * as they were. The failure is one compact JSON text, written and read back here under the same
 * five keys.
 */
#include "engine/youtube_record.h"

#include "platform/settings.h"
#include "platform/settings_keys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace vexlo::youtube_record {

bool isYoutubeLink(const QString &url)
{
    QString text = url.trimmed();
    // Without a scheme QUrl takes "youtu.be/abc" for a path and finds no host.
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("https://"));
    const QString host = QUrl(text).host().toLower();
    for (const char *domain : {"youtube.com", "youtu.be", "youtube-nocookie.com"}) {
        // The dot put before the domain lets "music.youtube.com" through and keeps
        // "notyoutube.com" out.
        const QLatin1String d(domain);
        if (host == d || host.endsWith(QLatin1Char('.') + d))
            return true;
    }
    return false;
}

void noteLink(const QString &url)
{
    const QString link = url.trimmed();
    // Only a change is written: a queue of YouTube links costs one write each.
    if (isYoutubeLink(link) && settings::get(setting_keys::youtubeLastLink) != link)
        settings::setValue(setting_keys::youtubeLastLink.name, link);
}

void noteFailure(const QString &url, const DownloadFailure &failure)
{
    if (!isYoutubeLink(url))
        return;
    // lastFailure reads these keys and this date format back, so a change here needs the same
    // change there.
    const QJsonObject stored{
        {QStringLiteral("link"), url.trimmed()},
        {QStringLiteral("at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
        {QStringLiteral("kind"), downloadFailureKindName(failure.kind)},
        {QStringLiteral("sentence"), failure.sentence},
        {QStringLiteral("advice"), failure.advice},
    };
    settings::setValue(setting_keys::youtubeLastFailure.name,
                       QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
}

QString lastLink()
{
    return settings::get(setting_keys::youtubeLastLink);
}

std::optional<Failure> lastFailure()
{
    // Missing or broken JSON becomes an empty object, so every field comes out empty.
    const QJsonObject stored =
        QJsonDocument::fromJson(settings::get(setting_keys::youtubeLastFailure).toUtf8()).object();
    Failure failure{stored.value(QStringLiteral("link")).toString(),
                    QDateTime::fromString(stored.value(QStringLiteral("at")).toString(), Qt::ISODate),
                    stored.value(QStringLiteral("kind")).toString(),
                    stored.value(QStringLiteral("sentence")).toString(),
                    stored.value(QStringLiteral("advice")).toString()};
    // The sentence decides: a record without one counts as none, even if it has a link.
    if (failure.sentence.isEmpty())
        return std::nullopt;
    return failure;
}

} // namespace vexlo::youtube_record
