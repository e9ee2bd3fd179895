#pragma once

#include <QString>

#include <optional>

namespace vexlo {

// An alert for connection options that cannot be used as they are set.
struct ConnectionProblem
{
    QString title;
    QString message;
};

// Proxies switched on need at least one address; cookies switched on need a
// file that exists (the path taken trimmed).
std::optional<ConnectionProblem> connectionOptionsProblem(bool useProxy, const QString &proxyURL,
                                                          bool useCookies,
                                                          const QString &cookiesFilePath);

} // namespace vexlo
