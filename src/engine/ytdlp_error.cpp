#include "engine/ytdlp_error.h"

#include "engine/download_failure.h"

namespace vexlo {

QString description(YtdlpError error)
{
    switch (error) {
    case YtdlpError::ytDlpNotFound:
        return QStringLiteral("The download component is not installed. Please restart the app and try again.");
    case YtdlpError::ffmpegNotFound:
        return QStringLiteral("The media conversion component is not installed. Please restart the app and try again.");
    case YtdlpError::proxyRequired:
        return QStringLiteral("Please enter one or more proxy addresses separated by commas, or turn off proxy support.");
    case YtdlpError::cookiesFileNotFound:
        return QStringLiteral("Please choose a valid cookies.txt file or turn off cookies support.");
    case YtdlpError::outputFolderUnavailable:
        return QStringLiteral("The selected save folder is not available. Please choose another folder and try again.");
    case YtdlpError::outputFolderNotWritable:
        return QStringLiteral("The app cannot save to the selected folder. Please choose another folder and try again.");
    case YtdlpError::downloadFailed:
        return QStringLiteral("The download could not be completed. Please check the link and your connection, then try again.");
    case YtdlpError::downloadStopped:
        return QStringLiteral("The download was stopped before it finished.");
    case YtdlpError::browserRequired:
        return QStringLiteral("Please choose a browser to take cookies from, or turn off browser cookies.");
    case YtdlpError::browserCookiesUnreadable:
        return QStringLiteral("The cookies of the chosen browser could not be read. ")
            + browserCookiesAdvice();
    }
    return {};
}

Error makeError(YtdlpError error)
{
    return makeError(error, description(error));
}

Error makeError(YtdlpError error, const QString &text)
{
    return Error(ErrorDomain::Download, int(error), text);
}

bool isError(const Error &error, YtdlpError which)
{
    return error == makeError(which);
}

Error browserCookiesError(const QString &problem)
{
    return makeError(YtdlpError::browserCookiesUnreadable,
                     problem + QLatin1Char(' ') + browserCookiesAdvice());
}

} // namespace vexlo
