#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vexlo {

// One profile of an installed browser: what the browser calls it and its
// folder, which yt-dlp searches for the cookie store.
struct BrowserProfile
{
    QString name;
    QString path;

    bool operator==(const BrowserProfile &) const = default;
};

// A browser whose cookies yt-dlp can read, as installed for this user.
struct InstalledBrowser
{
    QString id;           // yt-dlp's name: "firefox", "chrome", "chromium", "brave", ...
    QString displayName;  // "Firefox", "Google Chrome", "Firefox (Flatpak)", ...
    QList<BrowserProfile> profiles;
};

struct BrowserScan
{
    QList<InstalledBrowser> browsers;
    // One clear line for each browser folder or file that could not be used.
    QStringList problems;
};

// The browsers with at least one profile under `home` (and `configHome`,
// the XDG config folder), with their profiles; Firefox from profiles.ini
// (also its Flatpak and Snap folders), the Chromium family from Local State.
// Blocking file work: call it away from the main thread.
BrowserScan scanInstalledBrowsers(const QString &home, const QString &configHome);
// The same for the user's own folders.
BrowserScan scanInstalledBrowsers();

// The keyrings yt-dlp can read a Chromium key from on Linux: the value it
// takes (empty: let it choose) and the label shown.
struct CookieKeyring
{
    QString value;
    QString label;
};
const QList<CookieKeyring> &cookieKeyrings();
bool browserUsesKeyring(const QString &browserId);

// A choice of browser cookies, as the settings keep it.
struct BrowserCookiesChoice
{
    QString browser;  // yt-dlp's name; empty: none chosen
    QString profile;  // the profile folder; empty: the browser's newest store
    QString keyring;  // a CookieKeyring value; empty: automatic

    bool isSet() const { return !browser.isEmpty(); }
    bool operator==(const BrowserCookiesChoice &) const = default;
};

// yt-dlp's value for --cookies-from-browser: BROWSER[+KEYRING][:PROFILE].
QString cookiesFromBrowserValue(const BrowserCookiesChoice &choice);

// The name shown for a browser: "Firefox", "Google Chrome", ...
QString browserDisplayName(const QString &browserId);

// Before a download with the browser's cookies: one clear line when the
// chosen profile's store cannot be used (its folder unreadable or gone, the
// store missing, unreadable or damaged, the Chromium profile list not
// JSON), or empty. yt-dlp would otherwise go on without the cookies or fail
// with its own words. Blocking file work: call it away from the main thread.
QString browserCookiesProblem(const BrowserCookiesChoice &choice);

} // namespace vexlo
