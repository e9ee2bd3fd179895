/*
 * Gives each way a download can end early its sentence for the user and wraps both in an Error.
 * The enum value becomes the code within the Download domain, and that code is what isError goes
 * by.
 */
#include "engine/ytdlp_error.h"

#include "engine/download_failure.h"

#include <QCoreApplication>

namespace vexlo {

namespace {
// Free functions have no tr() of their own; this empty type lends them one. Translations are
// looked up under the context "YtdlpError", so renaming it would lose them.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(YtdlpError)
};
} // namespace

QString description(YtdlpError error)
{
    // Without a default branch the compiler can warn when a new case has no sentence.
    switch (error) {
    case YtdlpError::ytDlpNotFound:
        return Texts::tr("The download component is not installed. Please restart the app and try again.");
    case YtdlpError::ffmpegNotFound:
        return Texts::tr("The media conversion component is not installed. Please restart the app and try again.");
    case YtdlpError::proxyRequired:
        return Texts::tr("Please enter one or more proxy addresses separated by commas, or turn off proxy support.");
    case YtdlpError::cookiesFileNotFound:
        return Texts::tr("Please choose a valid cookies.txt file or turn off cookies support.");
    case YtdlpError::outputFolderUnavailable:
        return Texts::tr("The selected save folder is not available. Please choose another folder and try again.");
    case YtdlpError::outputFolderNotWritable:
        return Texts::tr("The app cannot save to the selected folder. Please choose another folder and try again.");
    case YtdlpError::downloadFailed:
        return Texts::tr("The download could not be completed. Please check the link and your connection, then try again.");
    case YtdlpError::downloadStopped:
        return Texts::tr("The download was stopped before it finished.");
    case YtdlpError::browserRequired:
        return Texts::tr("Please choose a browser to take cookies from, or turn off browser cookies.");
    case YtdlpError::browserCookiesUnreadable:
        // The space before the closing quote parts this sentence from the advice.
        return Texts::tr("The cookies of the chosen browser could not be read. ")
            + browserCookiesAdvice();
    case YtdlpError::downloadPaused:
        return Texts::tr("The download was paused.");
    }
    return {};
}

Error makeError(YtdlpError error)
{
    return makeError(error, description(error));
}

Error makeError(YtdlpError error, const QString &text)
{
    // A case put in the middle of the enum shifts the code of every later one.
    return Error(ErrorDomain::Download, int(error), text);
}

bool isError(const Error &error, YtdlpError which)
{
    // The error made here carries the standard sentence, so the test relies on Error's comparison
    // leaving the text out.
    return error == makeError(which);
}

Error browserCookiesError(const QString &problem)
{
    // The advice follows after one space, so the problem should end with its own full stop.
    return makeError(YtdlpError::browserCookiesUnreadable,
                     problem + QLatin1Char(' ') + browserCookiesAdvice());
}

} // namespace vexlo
