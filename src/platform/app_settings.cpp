#include "platform/app_settings.h"

namespace vexlo {

QSettings appSettings()
{
    return QSettings(QStringLiteral("Kitra"), QStringLiteral("Vexlo"));
}

} // namespace vexlo
