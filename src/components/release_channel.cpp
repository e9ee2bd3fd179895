#include "components/release_channel.h"

#include "components/component_files.h"

#include <QDateTime>
#include <QList>

namespace vexlo::release_channel {

QString rawValue(ReleaseChannel channel)
{
    return channel == ReleaseChannel::nightly ? QStringLiteral("nightly") : QStringLiteral("stable");
}

ReleaseChannel fromRawValue(const QString &text)
{
    return text.trimmed() == QLatin1String("nightly") ? ReleaseChannel::nightly
                                                       : ReleaseChannel::stable;
}

QString repository(ReleaseChannel channel)
{
    return channel == ReleaseChannel::nightly ? QStringLiteral("yt-dlp/yt-dlp-nightly-builds")
                                              : QStringLiteral("yt-dlp/yt-dlp");
}

QString displayName(ReleaseChannel channel)
{
    return channel == ReleaseChannel::nightly ? QStringLiteral("Nightly") : QStringLiteral("Stable");
}

namespace {

std::optional<QList<qulonglong>> versionParts(const QString &text)
{
    const QString normalized = component_files::normalizeVersion(text);
    if (normalized.isEmpty() || normalized.size() > 64)
        return std::nullopt;
    QList<qulonglong> parts;
    for (const QString &piece : normalized.split(QLatin1Char('.'))) {
        bool ok = false;
        // Digits only: toULongLong would also take a sign or white space.
        for (const QChar c : piece) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        const qulonglong value = piece.toULongLong(&ok);
        if (!ok)
            return std::nullopt;
        parts.append(value);
    }
    return parts;
}

} // namespace

std::optional<int> compareVersions(const QString &left, const QString &right)
{
    const auto a = versionParts(left);
    const auto b = versionParts(right);
    if (!a || !b)
        return std::nullopt;
    const qsizetype count = std::max(a->size(), b->size());
    for (qsizetype i = 0; i < count; ++i) {
        if (i >= a->size())
            return -1;
        if (i >= b->size())
            return 1;
        if (a->at(i) != b->at(i))
            return a->at(i) < b->at(i) ? -1 : 1;
    }
    return 0;
}

bool isNewerVersion(const QString &left, const QString &right)
{
    const auto order = compareVersions(left, right);
    return order && *order > 0;
}

std::optional<int> versionAgeDays(const QString &version, std::optional<QDate> today)
{
    const auto parts = versionParts(version);
    if (!parts || parts->size() < 3 || parts->at(0) > 9999 || parts->at(1) > 12 || parts->at(2) > 31)
        return std::nullopt;
    const QDate date(int(parts->at(0)), int(parts->at(1)), int(parts->at(2)));
    if (!date.isValid())
        return std::nullopt;
    return int(date.daysTo(today.value_or(QDateTime::currentDateTimeUtc().date())));
}

} // namespace vexlo::release_channel
