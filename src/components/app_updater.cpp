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
{
}

AppUpdater::~AppUpdater() = default;

// Every coroutine below keeps its own reference to the installer, so the
// installer outlives this object while the call runs.

QCoro::Task<bool> AppUpdater::ensureRequiredComponents(StatusHandler statusHandler)
{
    const std::shared_ptr<ComponentInstaller> installer = m_installer;
    try {
        co_return co_await installer->runPass(true, std::move(statusHandler));
    } catch (...) {
        DebugLogger::shared().log(QStringLiteral("Component check ended unexpectedly."),
                                  QStringLiteral("Components"));
        co_return false;
    }
}

QCoro::Task<bool> AppUpdater::ensureMediaComponents(StatusHandler statusHandler)
{
    const std::shared_ptr<ComponentInstaller> installer = m_installer;
    try {
        co_return co_await installer->runPass(false, std::move(statusHandler));
    } catch (...) {
        DebugLogger::shared().log(QStringLiteral("Component check ended unexpectedly."),
                                  QStringLiteral("Components"));
        co_return false;
    }
}

QCoro::Task<QByteArray> AppUpdater::downloadData(QUrl url, bool sendHeaders, int timeoutSeconds)
{
    const auto installer = m_installer;
    co_return co_await installer->downloadData(url, sendHeaders, timeoutSeconds);
}

QCoro::Task<QByteArray> AppUpdater::downloadFromHosts(const ToolSource &source, StatusHandler statusHandler)
{
    const auto installer = m_installer;
    co_return co_await installer->downloadFromHosts(source, std::move(statusHandler));
}

bool AppUpdater::architectureMatches(const QString &path, const ToolSource &source) const
{
    return m_installer->architectureMatches(path, source);
}

QCoro::Task<bool> AppUpdater::installComponent(QString path, const ToolSource &source,
                                               QStringList arguments, StatusHandler statusHandler)
{
    const auto installer = m_installer;
    co_return co_await installer->installComponent(path, source, arguments, std::move(statusHandler));
}

QCoro::Task<QString> AppUpdater::validateComponent(QString path, QStringList arguments)
{
    const auto installer = m_installer;
    co_return co_await installer->validateComponent(path, arguments);
}

bool AppUpdater::isComponentValidated(const QString &path) const
{
    return m_installer->isComponentValidated(path);
}

void AppUpdater::markComponentValidated(const QString &path) const
{
    m_installer->markComponentValidated(path);
}

std::optional<QString> AppUpdater::storedComponentVersion(const QString &path,
                                                          const ToolSource &source) const
{
    return m_installer->storedComponentVersion(path, source);
}

void AppUpdater::storeComponentVersion(const QString &version, const ToolSource &source) const
{
    m_installer->storeComponentVersion(version, source);
}

QCoro::Task<std::optional<DownloadComponentUpdate>>
AppUpdater::fetchLatestDownloadComponentUpdate(const ToolSource &source)
{
    const auto installer = m_installer;
    co_return co_await installer->fetchLatestDownloadComponentUpdate(source);
}

QCoro::Task<UpdateOutcome> AppUpdater::updateDownloadComponentIfNeeded(QString path,
                                                                       const ToolSource &source,
                                                                       QStringList arguments,
                                                                       StatusHandler statusHandler)
{
    const auto installer = m_installer;
    co_return co_await installer->updateDownloadComponentIfNeeded(path, source, arguments,
                                                                  std::move(statusHandler));
}

QCoro::Task<bool> AppUpdater::ensureComponent(const ToolSource &source, QString path,
                                              QStringList arguments, QString readyLine,
                                              QString installingLine, StatusHandler statusHandler)
{
    const auto installer = m_installer;
    co_return co_await installer->ensureComponent(source, path, arguments, readyLine, installingLine,
                                                  std::move(statusHandler));
}

} // namespace vexlo
