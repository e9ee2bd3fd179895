#include "components/app_updater.h"

namespace vexlo {

ComponentServices ComponentServices::fromSettings()
{
    return {};
}

AppUpdater::AppUpdater(ComponentServices services, QObject *parent)
    : QObject(parent), services(std::move(services))
{
}

AppUpdater::~AppUpdater() = default;

QCoro::Task<bool> AppUpdater::ensureRequiredComponents(StatusHandler)
{
    co_return false;
}

QCoro::Task<bool> AppUpdater::ensureMediaComponents(StatusHandler)
{
    co_return false;
}

} // namespace vexlo
