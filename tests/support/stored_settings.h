#pragma once

#include "platform/settings.h"

#include <QSettings>

namespace vexlo::test {

// Empties the settings file and the settings module's picture of it.
inline void clearStoredSettings()
{
    settings::flush();
    {
        QSettings file(QStringLiteral("Kitra"), QStringLiteral("Vexlo"));
        file.clear();
        file.sync();
    }
    settings::reload();
}

} // namespace vexlo::test
