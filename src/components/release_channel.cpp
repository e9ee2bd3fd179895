/*
 * Maps each release channel to its stored text, its repository and its label, and turns a dated
 * version into an age in days.
 */
#include "components/release_channel.h"

#include "components/component_version.h"

#include <QCoreApplication>
#include <QDateTime>

namespace vexlo::release_channel {

namespace {
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(ReleaseChannel)
};
} // namespace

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
    return channel == ReleaseChannel::nightly ? Texts::tr("Nightly") : Texts::tr("Stable");
}

std::optional<int> versionAgeDays(const QString &version, std::optional<QDate> today)
{
    const auto parts = component_version::parts(version);
    // The bounds are tested before the conversion to int below, so a huge part cannot wrap round
    // to a plausible date. 2026.02.31 passes here and is turned away by isValid().
    if (!parts || parts->size() < 3 || parts->at(0) > 9999 || parts->at(1) > 12 || parts->at(2) > 31)
        return std::nullopt;
    const QDate date(int(parts->at(0)), int(parts->at(1)), int(parts->at(2)));
    if (!date.isValid())
        return std::nullopt;
    // A version dated later than today gives a negative number: 2026.12.09 is 3 on 2026.12.12 and
    // -1 on 2026.12.08.
    return int(date.daysTo(today.value_or(QDateTime::currentDateTimeUtc().date())));
}

} // namespace vexlo::release_channel
