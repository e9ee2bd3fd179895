/*
 * Finds the browser profiles whose cookies yt-dlp could read, checks a chosen profile before a
 * download, and builds the text that names the choice to yt-dlp. A scan first lists the folders
 * where each browser may live, then reads the profile list found there, and passes each entry
 * through one shared filter that either adds it to the result or writes a line saying why not.
 * Browsers reached twice are merged at the end. The check before a download repeats the same tests
 * on one folder, but is stricter: a missing cookie store is fine in a scan and a problem there.
 * The work is done with blocking file calls and changes nothing on disk.
 */
#include "engine/browser_profiles.h"

#include "platform/user_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace vexlo {

namespace {
// Free functions have no tr() of their own. This type lends them one whose translation context is
// "BrowserProfiles"; another context name would no longer find the translations stored under this
// one.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(BrowserProfiles)
};
} // namespace

namespace {

// Profile lists are small; anything larger is no profile list.
constexpr qint64 listSizeCap = 16 * 1024 * 1024;

// Where one browser keeps its profiles, and the name shown for that place.
struct BrowserRoot
{
    // Roots of one browser installed in several ways share this id, and only displayName tells
    // them apart.
    QString id;
    QString displayName;
    QString folder;
};

// packaged("Firefox", "Snap") gives "Firefox (Snap)". Both values go into one arg() call, so a
// percent sign in the first is not taken for a place marker.
QString packaged(const QString &name, const char *kind)
{
    return QStringLiteral("%1 (%2)").arg(name, QLatin1String(kind));
}

// Lists candidate places without looking at the disk; scanFirefox passes over those that have no
// profiles.ini. The order counts: when two places turn out to be the same folder, the earlier one
// stays, so the plain name comes before the packaged ones.
QList<BrowserRoot> firefoxRoots(const QString &home, const QString &configHome)
{
    const QString name = QStringLiteral("Firefox");
    const QString id = QStringLiteral("firefox");
#ifdef Q_OS_MACOS
    Q_UNUSED(configHome);
    return {{id, name, home + QStringLiteral("/Library/Application Support/Firefox")}};
#else
    const QString flatpak = home + QStringLiteral("/.var/app/org.mozilla.firefox");
    return {
        {id, name, home + QStringLiteral("/.mozilla/firefox")},
        // Newer Firefox releases follow the XDG folders.
        {id, name, configHome + QStringLiteral("/mozilla/firefox")},
        {id, packaged(name, "Flatpak"), flatpak + QStringLiteral("/.mozilla/firefox")},
        {id, packaged(name, "Flatpak"), flatpak + QStringLiteral("/config/mozilla/firefox")},
        {id, packaged(name, "Snap"), home + QStringLiteral("/snap/firefox/common/.mozilla/firefox")},
    };
#endif
}

// Holds plain C strings, so the table needs no QString objects built at start-up. A folder that
// does not exist for a browser must be an empty string, not a null pointer, because chromiumRoots
// reads its first character.
struct ChromiumBrowser
{
    const char *id;
    const char *displayName;
    const char *configFolder;  // below the XDG config folder
    const char *flatpakId;     // empty: none
    const char *snapFolder;    // below ~/snap; empty: none
    const char *macFolder;     // below Application Support
};

// The order of the rows is the order in which the browsers are scanned and appear in the result.
const ChromiumBrowser chromiumBrowsers[] = {
    {"chrome", "Google Chrome", "google-chrome", "com.google.Chrome", "", "Google/Chrome"},
    {"chromium", "Chromium", "chromium", "org.chromium.Chromium", "chromium/common/chromium",
     "Chromium"},
    {"brave", "Brave", "BraveSoftware/Brave-Browser", "com.brave.Browser",
     "brave/current/.config/BraveSoftware/Brave-Browser", "BraveSoftware/Brave-Browser"},
    {"edge", "Microsoft Edge", "microsoft-edge", "com.microsoft.Edge", "", "Microsoft Edge"},
    {"opera", "Opera", "opera", "com.opera.Opera", "opera/current/.config/opera",
     "com.operasoftware.Opera"},
    {"vivaldi", "Vivaldi", "vivaldi", "com.vivaldi.Vivaldi", "vivaldi/current/.config/vivaldi",
     "Vivaldi"},
};

// Gives up to three places for each browser, or one on macOS. With home /home/u, "vivaldi" yields
// its folder below configHome, then /home/u/.var/app/com.vivaldi.Vivaldi/config/vivaldi, then
// /home/u/snap/vivaldi/current/.config/vivaldi.
QList<BrowserRoot> chromiumRoots(const QString &home, const QString &configHome)
{
    QList<BrowserRoot> roots;
    for (const ChromiumBrowser &b : chromiumBrowsers) {
        const QString id = QLatin1String(b.id);
        const QString name = QLatin1String(b.displayName);
#ifdef Q_OS_MACOS
        Q_UNUSED(configHome);
        roots.append({id, name,
                      home + QStringLiteral("/Library/Application Support/")
                          + QLatin1String(b.macFolder)});
#else
        roots.append({id, name, configHome + u'/' + QLatin1String(b.configFolder)});
        // Tests the first character: for an empty string that is the terminating zero, so no
        // Flatpak place is added.
        if (*b.flatpakId) {
            roots.append({id, packaged(name, "Flatpak"),
                          home + QStringLiteral("/.var/app/") + QLatin1String(b.flatpakId)
                              + QStringLiteral("/config/") + QLatin1String(b.configFolder)});
        }
        if (*b.snapFolder) {
            roots.append({id, packaged(name, "Snap"),
                          home + QStringLiteral("/snap/") + QLatin1String(b.snapFolder)});
        }
#endif
    }
    return roots;
}

// A folder needs both rights here: read to list its entries, and execute to open the files in it.
bool isReadableFolder(const QString &path)
{
    return ::access(QFile::encodeName(path).constData(), R_OK | X_OK) == 0;
}

// yt-dlp reads "BROWSER:PROFILE::CONTAINER"; a path holding "::" would be
// cut there, and one with blanks at an end would be trimmed.
bool isPassable(const QString &path)
{
    return !path.contains(QLatin1String("::")) && path.trimmed() == path;
}

// "absent" is kept apart from "damaged" because a profile without a cookie store is still offered,
// while one with a broken store is not.
enum class Store { absent, usable, damaged };

// The first candidate that exists decides and the later ones are not looked at. With a broken
// "Cookies" the answer is damaged, even if a good "Network/Cookies" lies beside it.
Store storeState(const QStringList &candidates)
{
    for (const QString &path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        // A folder, FIFO or device under the store's name is no database, so it is turned down
        // before anything is opened.
        if (!user_file::isRegular(path))
            return Store::damaged;
        // Only the header is needed; a cookie store can be large.
        user_file::Failure failure = user_file::Failure::none;
        int errnoValue = 0;
        const int fd = user_file::openRegular(path, &failure, &errnoValue);
        if (fd < 0)
            return Store::damaged;
        // An SQLite 3 file starts with 16 bytes: the 15 characters of "SQLite format 3" and a zero
        // byte. The zero is written out in the literal below so that it counts towards the
        // compared length.
        QByteArray header(16, '\0');
        const ssize_t n = ::read(fd, header.data(), size_t(header.size()));
        ::close(fd);
        // The length is compared as well, so an empty file (n is 0), a shorter one or a failed
        // read (n is -1) ends as damaged.
        return n == header.size() && header == QByteArrayLiteral("SQLite format 3\0")
            ? Store::usable
            : Store::damaged;
    }
    return Store::absent;
}

// Adds the profile when its folder and store can be used, or says why not.
void offerProfile(InstalledBrowser &browser, BrowserProfile profile, const QStringList &stores,
                  QStringList &problems)
{
    // Comes first because a folder without the needed rights would hide its cookie store from the
    // later check, which would then take it for absent.
    if (!isReadableFolder(profile.path)) {
        problems << Texts::tr("The %1 profile \"%2\" cannot be read (%3), so it is not offered.")
                        .arg(browser.displayName, profile.name, profile.path);
        return;
    }
    if (!isPassable(profile.path)) {
        problems << Texts::tr("The %1 profile \"%2\" has a folder name the download component "
                                   "cannot take (%3).")
                        .arg(browser.displayName, profile.name, profile.path);
        return;
    }
    QStringList paths;
    for (const QString &store : stores)
        paths << profile.path + u'/' + store;
    // Only damaged turns the profile away. An absent store passes, since the browser may not have
    // saved a cookie yet.
    if (storeState(paths) == Store::damaged) {
        problems << Texts::tr("The cookies of the %1 profile \"%2\" are damaged (%3 is no "
                                   "cookie database), so it is not offered.")
                        .arg(browser.displayName, profile.name, stores.first());
        return;
    }
    // The move comes last because the messages above still read the profile's name and path.
    browser.profiles.append(std::move(profile));
}

// profiles.ini: [ProfileN] sections with Name, Path and IsRelative.
QList<BrowserProfile> firefoxProfiles(const QString &root, const QByteArray &ini)
{
    // Goes through the lines once and gathers one section at a time in `current`. With root /r,
    // the lines "[Profile0]", "Name=work", "IsRelative=1" and "Path=abc.work" give the name "work"
    // and the path "/r/abc.work".
    QList<BrowserProfile> profiles;
    BrowserProfile current;
    bool inProfile = false;
    // A section without IsRelative counts as relative to the root.
    bool relative = true;
    // Closes the section read so far. The path is resolved only here because IsRelative may stand
    // before or after Path. A section without a path is dropped, and one without a name takes the
    // name of its folder.
    const auto finish = [&] {
        if (inProfile && !current.path.isEmpty()) {
            if (relative)
                current.path = QDir::cleanPath(root + u'/' + current.path);
            if (current.name.isEmpty())
                current.name = QFileInfo(current.path).fileName();
            profiles.append(current);
        }
        // Both values are reset even when nothing was added, so that nothing leaks from one
        // section into the next.
        current = BrowserProfile();
        relative = true;
    };
    for (const QByteArray &raw : ini.split('\n')) {
        // Trimming also removes the carriage return left by files with CRLF line ends.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            finish();
            // Other sections, such as [General], switch the flag off, so their keys are passed
            // over below.
            inProfile = line.startsWith(QLatin1String("[Profile"), Qt::CaseInsensitive);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // An index of -1 means there is no equals sign, and 0 an empty key; neither is a setting.
        if (!inProfile || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // Only the first equals sign separates, so a folder name may contain more of them.
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Name"))
            current.name = value;
        else if (key == QLatin1String("Path"))
            current.path = value;
        else if (key == QLatin1String("IsRelative"))
            relative = value != QLatin1String("0");
    }
    // The last section has no header after it to close it.
    finish();
    return profiles;
}

// A root without profiles.ini is taken as a browser that is not there and gives no message. A list
// that exists but cannot be read does give one, and ends the scan of this root only.
void scanFirefox(const BrowserRoot &root, BrowserScan &scan)
{
    const QString iniPath = root.folder + QStringLiteral("/profiles.ini");
    if (!QFileInfo::exists(iniPath))
        return;
    const user_file::Read read = user_file::readNow(iniPath, listSizeCap);
    if (!read.ok()) {
        scan.problems << Texts::tr("The %1 profile list cannot be read (%2): %3")
                             .arg(root.displayName, iniPath, read.reason());
        return;
    }
    InstalledBrowser browser{root.id, root.displayName, {}};
    for (BrowserProfile &profile : firefoxProfiles(root.folder, read.data)) {
        // An entry whose folder is gone is passed over without a message, before offerProfile
        // could call it unreadable.
        if (!QFileInfo(profile.path).isDir())
            continue;
        offerProfile(browser, std::move(profile), {QStringLiteral("cookies.sqlite")},
                     scan.problems);
    }
    // Keeps the promise that each browser in the result has at least one profile.
    if (!browser.profiles.isEmpty())
        scan.browsers.append(std::move(browser));
}

// Works like scanFirefox, but the list is the JSON file "Local State": below profile.info_cache,
// each key is a profile's folder and its value holds the shown name.
void scanChromium(const BrowserRoot &root, BrowserScan &scan)
{
    const QString statePath = root.folder + QStringLiteral("/Local State");
    if (!QFileInfo::exists(statePath))
        return;
    const user_file::Read read = user_file::readNow(statePath, listSizeCap);
    if (!read.ok()) {
        scan.problems << Texts::tr("The %1 profile list cannot be read (%2): %3")
                             .arg(root.displayName, statePath, read.reason());
        return;
    }
    QJsonParseError error{};
    const QJsonDocument state = QJsonDocument::fromJson(read.data, &error);
    if (error.error != QJsonParseError::NoError || !state.isObject()) {
        scan.problems << Texts::tr("The %1 profile list (%2) is damaged, so its profiles are "
                                        "not offered.")
                             .arg(root.displayName, statePath);
        return;
    }
    // A missing or wrongly typed member turns into an empty object at each step, so the loop below
    // then finds nothing and no message is given.
    const QJsonObject profiles =
        state.object().value(QLatin1String("profile")).toObject().value(QLatin1String("info_cache")).toObject();
    InstalledBrowser browser{root.id, root.displayName, {}};
    const QStringList stores{QStringLiteral("Cookies"), QStringLiteral("Network/Cookies")};
    for (auto it = profiles.begin(); it != profiles.end(); ++it) {
        const QString folder = it.key();
        // The key becomes part of a path. One with a slash, or "." or "..", would lead to a place
        // other than a direct subfolder of the browser's folder.
        if (folder.isEmpty() || folder.contains(u'/') || folder == QLatin1String("..")
            || folder == QLatin1String("."))
            continue;
        QString path = root.folder + u'/' + folder;
        // Opera keeps its one profile in the browser folder itself.
        if (!QFileInfo(path).isDir() && folder == QLatin1String("Default"))
            path = root.folder;
        if (!QFileInfo(path).isDir())
            continue;
        QString name = it.value().toObject().value(QLatin1String("name")).toString();
        // Without a shown name the folder stands in, for example "Profile 1".
        if (name.isEmpty())
            name = folder;
        offerProfile(browser, {name, path}, stores, scan.problems);
    }
    if (!browser.profiles.isEmpty())
        scan.browsers.append(std::move(browser));
}

// Must name the same files, in the same order, as the two scans do, or a profile could be offered
// there and judged by another store here. An id other than "firefox" counts as Chromium.
QStringList storeNames(const QString &browserId)
{
    if (browserId == QLatin1String("firefox"))
        return {QStringLiteral("cookies.sqlite")};
    return {QStringLiteral("Cookies"), QStringLiteral("Network/Cookies")};
}

// A Chromium profile's list sits in the browser folder above it (Opera's in
// the profile folder itself); missing is no fault, unreadable JSON is.
QString localStateProblem(const QString &browserName, const QString &profile)
{
    // The folder above is tried first. The first list that exists gives the answer, good or bad,
    // so the second is read only when the first is missing.
    for (const QString &folder : {QFileInfo(profile).absolutePath(), profile}) {
        const QString path = folder + QStringLiteral("/Local State");
        if (!QFileInfo::exists(path))
            continue;
        const user_file::Read read = user_file::readNow(path, listSizeCap);
        QJsonParseError error{};
        // Text that does not parse gives a null document, which is no object, so this one test
        // covers both broken JSON and JSON of another shape.
        if (read.ok() && QJsonDocument::fromJson(read.data, &error).isObject())
            return {};
        return Texts::tr("The %1 profile list (%2) is damaged or cannot be read.")
            .arg(browserName, path);
    }
    return {};
}

// Tests the same header as storeState, but puts the outcome into words and keeps a system error,
// such as a denied right, apart from a file with the wrong content.
QString storeProblem(const QString &browserName, const QString &store, const QString &path)
{
    user_file::Failure failure = user_file::Failure::none;
    int errnoValue = 0;
    const int fd = user_file::openRegular(path, &failure, &errnoValue);
    if (fd < 0 && failure == user_file::Failure::system) {
        return Texts::tr("The cookies of the %1 profile cannot be read (%2: %3).")
            .arg(browserName, store, QString::fromLocal8Bit(std::strerror(errnoValue)));
    }
    QByteArray header(16, '\0');
    // A file that could not be opened for another reason than a system error gets -1 here, which
    // can never equal 16, and so ends in the "damaged" message.
    const ssize_t n = fd < 0 ? -1 : ::read(fd, header.data(), size_t(header.size()));
    if (fd >= 0)
        ::close(fd);
    if (n == header.size() && header == QByteArrayLiteral("SQLite format 3\0"))
        return {};
    return Texts::tr("The cookies of the %1 profile are damaged (%2 is no cookie database).")
        .arg(browserName, store);
}

} // namespace

// The id carries no trace of the packaging, so a Flatpak or Snap browser gets its plain name here.
// An unknown id is returned unchanged.
QString browserDisplayName(const QString &browserId)
{
    if (browserId == QLatin1String("firefox"))
        return QStringLiteral("Firefox");
    for (const ChromiumBrowser &b : chromiumBrowsers) {
        if (browserId == QLatin1String(b.id))
            return QLatin1String(b.displayName);
    }
    return browserId;
}

// The tests go from the outside in, and the first that fails gives the message: folder, its
// rights, its name, the Chromium list, the store.
QString browserCookiesProblem(const BrowserCookiesChoice &choice)
{
    // Without a profile yt-dlp looks for the store itself, so there is no folder to test.
    if (!choice.isSet() || choice.profile.isEmpty())
        return {};
    const QString name = browserDisplayName(choice.browser);
    const QString &folder = choice.profile;
    // Stands before the rights test, which also fails for a missing folder and would report it as
    // unreadable.
    if (!QFileInfo(folder).isDir())
        return Texts::tr("The %1 profile folder %2 is gone.").arg(name, folder);
    if (!isReadableFolder(folder))
        return Texts::tr("The %1 profile folder %2 cannot be read.").arg(name, folder);
    if (!isPassable(folder)) {
        return Texts::tr("The %1 profile folder %2 has a name the download component cannot "
                              "take.")
            .arg(name, folder);
    }
    if (choice.browser != QLatin1String("firefox")) {
        if (const QString problem = localStateProblem(name, folder); !problem.isEmpty())
            return problem;
    }
    // As in storeState, the first store that exists decides.
    for (const QString &store : storeNames(choice.browser)) {
        const QString path = folder + u'/' + store;
        if (QFileInfo::exists(path))
            return storeProblem(name, store, path);
    }
    return Texts::tr("The %1 profile in %2 holds no cookies yet.").arg(name, folder);
}

// Collects from each place in turn, Firefox first. Problems of one place do not stop the others,
// so the result may hold both browsers and messages.
BrowserScan scanInstalledBrowsers(const QString &home, const QString &configHome)
{
    BrowserScan scan;
    for (const BrowserRoot &root : firefoxRoots(home, configHome))
        scanFirefox(root, scan);
    for (const BrowserRoot &root : chromiumRoots(home, configHome))
        scanChromium(root, scan);
    // One folder reached through two names is one browser.
    QList<InstalledBrowser> unique;
    // Two entries are the same when their ids match and their first profiles lead to one real
    // folder after links are resolved. If ~/.mozilla/firefox links to ~/.config/mozilla/firefox,
    // both places list the same profiles and the first is kept. The checks for empty lists guard
    // the calls to first().
    for (InstalledBrowser &browser : scan.browsers) {
        const bool seen = std::any_of(unique.cbegin(), unique.cend(), [&](const InstalledBrowser &b) {
            return b.id == browser.id && !b.profiles.isEmpty() && !browser.profiles.isEmpty()
                && QFileInfo(b.profiles.first().path).canonicalFilePath()
                       == QFileInfo(browser.profiles.first().path).canonicalFilePath();
        });
        if (!seen)
            unique.append(std::move(browser));
    }
    scan.browsers = std::move(unique);
    return scan;
}

BrowserScan scanInstalledBrowsers()
{
    return scanInstalledBrowsers(QDir::homePath(),
                                 QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

// Built once, on the first call, and kept until the program ends, so the reference stays valid.
// QT_TRANSLATE_NOOP only marks "Automatic" for translation; the label is stored in English and
// must be translated when shown.
const QList<CookieKeyring> &cookieKeyrings()
{
    static const QList<CookieKeyring> keyrings{
        {QString(), QStringLiteral(QT_TRANSLATE_NOOP("vexlo::BrowserCookiesPicker", "Automatic"))},
        {QStringLiteral("basictext"), QStringLiteral("basictext")},
        {QStringLiteral("gnomekeyring"), QStringLiteral("gnomekeyring")},
        {QStringLiteral("kwallet5"), QStringLiteral("kwallet5")},
        {QStringLiteral("kwallet6"), QStringLiteral("kwallet6")},
    };
    return keyrings;
}

// Only the Chromium family on Linux keeps its cookie key in a keyring; Firefox stores its cookies
// unencrypted.
bool browserUsesKeyring(const QString &browserId)
{
#ifdef Q_OS_LINUX
    return browserId != QLatin1String("firefox");
#else
    Q_UNUSED(browserId);
    return false;
#endif
}

// "chrome" with the keyring "kwallet6" and the profile "/p/Default" gives
// "chrome+KWALLET6:/p/Default" on Linux. A keyring left over from an earlier choice is dropped for
// Firefox and on other systems. An empty browser is not refused here, so ask isSet() first.
QString cookiesFromBrowserValue(const BrowserCookiesChoice &choice)
{
    QString value = choice.browser;
    if (!choice.keyring.isEmpty() && browserUsesKeyring(choice.browser))
        value += u'+' + choice.keyring.toUpper();
    if (!choice.profile.isEmpty())
        value += u':' + choice.profile;
    return value;
}

} // namespace vexlo
