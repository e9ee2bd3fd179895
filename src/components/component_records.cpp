#include "components/component_records.h"

#include "components/component_files.h"

#include <QFileInfo>

namespace vexlo::component_records {

QString previousPath(const QString &path)
{
    return path + QStringLiteral(".previous");
}

bool isRecordedValid(const QString &path)
{
    const auto fingerprint = component_files::componentFingerprint(path);
    if (!fingerprint)
        return false;
    const QVariant record = settings::value(setting_keys::componentValidation(QFileInfo(path).fileName()).name);
    return record.isValid() && record.toString() == *fingerprint;
}

std::optional<QString> recordedVersion(const QString &path)
{
    if (!isRecordedValid(path))
        return std::nullopt;
    const QString version = settings::get(setting_keys::componentVersion(QFileInfo(path).fileName()));
    if (version.isEmpty())
        return std::nullopt;
    return version;
}

QString recordedChannel(const QString &path)
{
    const QString channel = settings::get(channelKey(QFileInfo(path).fileName()));
    return channel.isEmpty() ? QStringLiteral("stable") : channel;
}

} // namespace vexlo::component_records
