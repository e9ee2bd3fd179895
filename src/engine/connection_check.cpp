/*
 * Checks that the proxy and cookie options switched on also have what they need, and turns the
 * first gap found into an error or a titled alert.
 */
#include "engine/connection_check.h"

#include "engine/ytdlp_arguments.h"

#include "platform/user_file.h"

#include <QCoreApplication>

namespace vexlo {

namespace {
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(ConnectionCheck)
};
} // namespace

std::optional<YtdlpError> connectionOptionsError(const DownloadOptions &options)
{
    if (options.useProxy && ytdlp_arguments::parseProxyList(options.proxyURL).isEmpty())
        return YtdlpError::proxyRequired;
    // A cookies file takes precedence over browser cookies, so a missing browser matters only when
    // no file is in use.
    if (options.useBrowserCookies && !options.useCookies && !options.browserCookies.isSet())
        return YtdlpError::browserRequired;
    if (!options.useCookies)
        return std::nullopt;
    const QString cookies = options.cookiesFilePath.trimmed();
    // Only a regular file: a FIFO or device chosen here would never end a read.
    if (!cookies.isEmpty() && user_file::isRegular(cookies))
        return std::nullopt;
    // An empty path ends here too.
    return YtdlpError::cookiesFileNotFound;
}

std::optional<ConnectionProblem> connectionOptionsProblem(const DownloadOptions &options)
{
    const std::optional<YtdlpError> error = connectionOptionsError(options);
    if (!error)
        return std::nullopt;
    // The last branch takes every remaining error, so a new error in connectionOptionsError needs
    // its own title here.
    const QString title = *error == YtdlpError::proxyRequired     ? Texts::tr("Proxy Required")
                          : *error == YtdlpError::browserRequired ? Texts::tr("Browser Required")
                                                                  : Texts::tr("cookies.txt Required");
    return ConnectionProblem{title, description(*error)};
}

} // namespace vexlo
