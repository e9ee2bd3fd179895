#include "components/component_records.h"

#include "components/component_files.h"
#include "platform/app_settings.h"

#include <QFileInfo>

namespace vexlo::component_records {

QString checkedAtKey(const QString &record)
{
    return QStringLiteral("componentCheckedAt.") + record;
}

QString provedAtKey(const QString &record)
{
    return QStringLiteral("componentProvedAt.") + record;
}

QString channelKey(const QString &record)
{
    return QStringLiteral("componentChannel.") + record;
}

QString previousVersionKey(const QString &record)
{
    return QStringLiteral("componentPreviousVersion.") + record;
}

QString previousChannelKey(const QString &record)
{
    return QStringLiteral("componentPreviousChannel.") + record;
}

QString rolledBackKey(const QString &record)
{
    return QStringLiteral("componentRolledBack.") + record;
}

QString previousPath(const QString &path)
{
    return path + QStringLiteral(".previous");
}

bool isRecordedValid(const QString &path)
{
    const auto fingerprint = component_files::componentFingerprint(path);
    if (!fingerprint)
        return false;
    const QVariant record =
        appSettings().value(QStringLiteral("componentValidation.") + QFileInfo(path).fileName());
    return record.isValid() && record.toString() == *fingerprint;
}

std::optional<QString> recordedVersion(const QString &path)
{
    if (!isRecordedValid(path))
        return std::nullopt;
    const QString version =
        appSettings().value(QStringLiteral("componentVersion.") + QFileInfo(path).fileName()).toString();
    if (version.isEmpty())
        return std::nullopt;
    return version;
}

QString recordedChannel(const QString &path)
{
    const QString channel = appSettings().value(channelKey(QFileInfo(path).fileName())).toString();
    return channel.isEmpty() ? QStringLiteral("stable") : channel;
}

} // namespace vexlo::component_records
