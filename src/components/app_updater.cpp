#include "components/app_updater.h"

#include "components/component_installer.h"
#include "storage/debug_logger.h"

namespace vexlo {

AppUpdater::AppUpdater(ComponentServices services, QObject *parent)
    : QObject(parent)
    , services(services)
    , m_installer(std::make_shared<ComponentInstaller>(std::move(services)))
    , fileManager(m_installer->fileManager)
    , githubLatestReleaseURL(m_installer->githubLatestReleaseURL)
    , downloadComponentSource(m_installer->downloadComponentSource)
    , ffmpegSource(m_installer->ffmpegSource)
    , ffprobeSource(m_installer->ffprobeSource)
    , javaScriptRuntimeSource(m_installer->javaScriptRuntimeSource)
{
}

AppUpdater::~AppUpdater() = default;

// Every coroutine below keeps its own reference to the installer, so the
// installer outlives this object while the call runs.

QCoro::Task<bool> AppUpdater::ensureRequiredComponents(StatusHandler statusHandler)
{
    return runPass(true, std::move(statusHandler));
}

QCoro::Task<bool> AppUpdater::ensureMediaComponents(StatusHandler statusHandler)
{
    return runPass(false, std::move(statusHandler));
}

QCoro::Task<bool> AppUpdater::runPass(bool includeDownloadComponent, StatusHandler statusHandler)
{
    const std::shared_ptr<ComponentInstaller> installer = m_installer;
    try {
        co_return co_await installer->runPass(includeDownloadComponent, std::move(statusHandler));
    } catch (...) {
        DebugLogger::shared().log(QStringLiteral("Component check ended unexpectedly."),
                                  QStringLiteral("Components"));
        co_return false;
    }
}

} // namespace vexlo
