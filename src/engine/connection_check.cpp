#include "engine/connection_check.h"

#include "engine/ytdlp_manager.h"

#include <QFileInfo>

namespace vexlo {

std::optional<ConnectionProblem> connectionOptionsProblem(bool useProxy, const QString &proxyURL,
                                                          bool useCookies,
                                                          const QString &cookiesFilePath)
{
    if (useProxy && YtdlpManager::parseProxyList(proxyURL).isEmpty()) {
        return ConnectionProblem{QStringLiteral("Proxy Required"),
                                 QStringLiteral("Please enter one or more proxy addresses separated "
                                                "by commas, or turn off proxy support.")};
    }
    if (!useCookies)
        return std::nullopt;
    const QString cookies = cookiesFilePath.trimmed();
    if (!cookies.isEmpty() && QFileInfo::exists(cookies))
        return std::nullopt;
    return ConnectionProblem{
        QStringLiteral("cookies.txt Required"),
        QStringLiteral("Please choose a valid cookies.txt file or turn off cookies support.")};
}

} // namespace vexlo
