/*
 * Opens the settings file after flushing the settings module's pending changes.
 */
#include "platform/app_settings.h"

#include "platform/settings.h"

namespace vexlo {

QSettings appSettings()
{
    settings::flush();
    return QSettings(QStringLiteral("Kitra"), QStringLiteral("Vexlo"));
}

} // namespace vexlo
