/*
 * Builds the header text by testing the three switches in a fixed order, so the parts read proxy,
 * file, browser whatever was turned on last.
 */
#include "options/connection_summary.h"

#include "engine/download_options.h"

#include <QCoreApplication>
#include <QStringList>

namespace vexlo {

QString connectionSummary(const DownloadOptions &options)
{
    QStringList on;
    if (options.useProxy)
        on << QCoreApplication::translate("ConnectionSummary", "Proxy");
    if (options.useCookies)
        on << QCoreApplication::translate("ConnectionSummary", "cookies.txt");
    if (options.useBrowserCookies)
        on << QCoreApplication::translate("ConnectionSummary", "Browser cookies");
    // Joining an empty list would give an empty line, so nothing turned on gets a word of its own.
    if (on.isEmpty())
        return QCoreApplication::translate("ConnectionSummary", "Off");
    return on.join(QCoreApplication::translate("ConnectionSummary", ", "));
}

} // namespace vexlo
