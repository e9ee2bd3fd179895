#include "engine/connection_check.h"

#include "engine/ytdlp_manager.h"

#include "platform/user_file.h"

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
    // Only a regular file: a FIFO or device chosen here would never end a read.
    if (!cookies.isEmpty() && user_file::isRegular(cookies))
        return std::nullopt;
    return ConnectionProblem{
        QStringLiteral("cookies.txt Required"),
        QStringLiteral("Please choose a valid cookies.txt file or turn off cookies support.")};
}

} // namespace vexlo
