/*
 * Maps outcomes to their stored words and back, strips the connection settings from a record's
 * options, and holds the one object that announces records.
 */
#include "engine/download_record.h"

namespace vexlo {

QString DownloadRecord::outcomeKey(Outcome outcome)
{
    switch (outcome) {
    case Outcome::saved:
        return QStringLiteral("saved");
    case Outcome::alreadyThere:
        return QStringLiteral("alreadyThere");
    case Outcome::failed:
        return QStringLiteral("failed");
    case Outcome::stopped:
        return QStringLiteral("stopped");
    }
    return {};
}

std::optional<DownloadRecord::Outcome> DownloadRecord::outcomeOf(const QString &key)
{
    // The words come from outcomeKey, so both directions agree. A new outcome must join this list
    // too, or its word reads back as nullopt.
    for (Outcome outcome : {Outcome::saved, Outcome::alreadyThere, Outcome::failed, Outcome::stopped}) {
        if (outcomeKey(outcome) == key)
            return outcome;
    }
    return std::nullopt;
}

DownloadOptions DownloadRecord::withoutConnection(DownloadOptions options)
{
    // Default-constructed options supply the reset values.
    const DownloadOptions plain;
    options.useProxy = plain.useProxy;
    options.proxyURL = plain.proxyURL;
    options.useCookies = plain.useCookies;
    options.cookiesFilePath = plain.cookiesFilePath;
    options.useBrowserCookies = plain.useBrowserCookies;
    options.browserCookies = plain.browserCookies;
    return options;
}

DownloadRecords &DownloadRecords::shared()
{
    // Created on first use and never deleted, so it stays valid while other statics are destroyed
    // at exit.
    static DownloadRecords *records = new DownloadRecords;
    return *records;
}

} // namespace vexlo
