// Which browsers and profiles the cookies choice offers: found in a home made
// at test time, the way each browser lays out its folders.
#include "engine/browser_profiles.h"
#include "support/browser_fixtures.h"
#include "support/test_sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest/QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Creates missing parent folders and replaces an existing file, so a test can write a store deep
// inside a profile in one call. A failed open ends this helper and marks the test as failed, but
// the caller continues.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// "Firefox: default-release, work" for each browser found.
QStringList summary(const BrowserScan &scan)
{
    // Puts the id before the display name, as in "firefox/Firefox (Snap): snappy", and keeps the
    // order of the scan. Comparing the list therefore also pins the order of browsers and of their
    // profiles.
    QStringList lines;
    for (const InstalledBrowser &browser : scan.browsers) {
        QStringList names;
        for (const BrowserProfile &profile : browser.profiles)
            names << profile.name;
        lines << browser.id + QLatin1Char('/') + browser.displayName + QStringLiteral(": ")
                + names.join(QStringLiteral(", "));
    }
    return lines;
}

} // namespace

// Each test builds browser folders in a home of its own, scans it and compares the browsers
// offered and the problems reported. The last two tests need no folders: they check how a choice
// becomes yt-dlp's argument and which keyrings are listed.
class TestBrowserProfiles : public QObject
{
    Q_OBJECT

    int round = 0;
    QString home;
    // Derived from `home` on each call, so it follows the new folder that init() sets.
    QString config() const { return home + QStringLiteral("/.config"); }

private slots:
    void init()
    {
        // Qt Test calls init() before each test function and before each data row, so no row finds
        // the browsers of an earlier one.
        home = Sandbox::current().makeFolder(QStringLiteral("home%1").arg(++round));
    }

    void nothingInstalled()
    {
        // A home without browsers is a normal case: the result is empty and no problem is
        // reported.
        const BrowserScan scan = scanInstalledBrowsers(home, config());
        QVERIFY(scan.browsers.isEmpty());
        QVERIFY(scan.problems.isEmpty());
    }

    void firefoxEverywhere()
    {
        const QString root = home + QStringLiteral("/.mozilla/firefox");
        // "work" stands before "default-release" in this file although its section number is
        // higher, and the expected result keeps the file's order. "gone" names a folder that is
        // never made and must be left out silently. The Install and General sections describe no
        // profile.
        write(root + QStringLiteral("/profiles.ini"),
              "[Install4F96D1932A9F858E]\nDefault=abcd.default-release\n\n"
              "[Profile1]\nName=work\nIsRelative=1\nPath=efgh.work\n\n"
              "[Profile0]\nName=default-release\nIsRelative=1\nPath=abcd.default-release\nDefault=1\n\n"
              "[Profile2]\nName=gone\nIsRelative=1\nPath=never.made\n\n"
              "[General]\nStartWithLastProfile=1\n");
        QDir().mkpath(root + QStringLiteral("/abcd.default-release"));
        QDir().mkpath(root + QStringLiteral("/efgh.work"));
        // Only this profile gets a cookie store; "work" has just an empty folder and is still
        // offered.
        writeFirefoxCookie(root + QStringLiteral("/abcd.default-release"), QStringLiteral("sid"), QStringLiteral("v"));
        // An absolute profile path elsewhere.
        const QString elsewhere = home + QStringLiteral("/profiles/elsewhere");
        // The folder has to exist, as a listed profile without one is not offered. It lies outside
        // the Flatpak folder, which shows that IsRelative=0 makes the scan take the path as it is.
        QDir().mkpath(elsewhere);
        write(home + QStringLiteral("/.var/app/org.mozilla.firefox/.mozilla/firefox/profiles.ini"),
              QStringLiteral("[Profile0]\nName=flat\nIsRelative=0\nPath=%1\n").arg(elsewhere).toUtf8());
        writeFirefoxProfile(home + QStringLiteral("/snap/firefox/common/.mozilla/firefox"),
                            QStringLiteral("x.snappy"), QStringLiteral("snappy"));

        const BrowserScan scan = scanInstalledBrowsers(home, config());
        QCOMPARE(summary(scan), (QStringList{QStringLiteral("firefox/Firefox: work, default-release"),
                                             QStringLiteral("firefox/Firefox (Flatpak): flat"),
                                             QStringLiteral("firefox/Firefox (Snap): snappy")}));
        // The second entry is "default-release", whose relative path must have been joined to the
        // folder that holds profiles.ini.
        QCOMPARE(scan.browsers.at(0).profiles.at(1).path, root + QStringLiteral("/abcd.default-release"));
        QCOMPARE(scan.browsers.at(1).profiles.at(0).path, elsewhere);
        QVERIFY(scan.problems.isEmpty());
    }

    void chromiumFamily()
    {
        // The list alternates folder and shown name: "Default" is shown as "Person 1" and "Profile
        // 2" as "Work". The path check below relies on this, expecting the folder "Profile 2" for
        // the second entry.
        writeChromiumLocalState(config() + QStringLiteral("/google-chrome"),
                                {QStringLiteral("Default"), QStringLiteral("Person 1"),
                                 QStringLiteral("Profile 2"), QStringLiteral("Work")});
        writeChromiumCookie(config() + QStringLiteral("/google-chrome/Default"), QStringLiteral("a"),
                            QStringLiteral("b"), 24);
        writeChromiumLocalState(config() + QStringLiteral("/BraveSoftware/Brave-Browser"),
                                {QStringLiteral("Default"), QStringLiteral("Brave One")});
        writeChromiumLocalState(home + QStringLiteral("/.var/app/com.vivaldi.Vivaldi/config/vivaldi"),
                                {QStringLiteral("Default"), QStringLiteral("V")});
        writeChromiumLocalState(home + QStringLiteral("/snap/chromium/common/chromium"),
                                {QStringLiteral("Default"), QStringLiteral("C")});
        // Opera keeps its profile in the browser folder itself.
        write(config() + QStringLiteral("/opera/Local State"),
              "{\"profile\":{\"info_cache\":{\"Default\":{\"name\":\"Opera User\"}}}}");
        // A Local State naming folders that do not exist, or that climb out.
        write(config() + QStringLiteral("/microsoft-edge/Local State"),
              "{\"profile\":{\"info_cache\":{\"Missing\":{},\"../..\":{\"name\":\"up\"}}}}");

        // Edge must be absent from the result: one of its entries has no folder and the other
        // leads out of the browser's own folder. With no profile left the browser itself is
        // dropped, and this counts as no problem.
        const BrowserScan scan = scanInstalledBrowsers(home, config());
        // The order is the scan's own, neither that of creation nor the alphabet: Chromium comes
        // before Brave although Brave was written first.
        QCOMPARE(summary(scan), (QStringList{QStringLiteral("chrome/Google Chrome: Person 1, Work"),
                                             QStringLiteral("chromium/Chromium (Snap): C"),
                                             QStringLiteral("brave/Brave: Brave One"),
                                             QStringLiteral("opera/Opera: Opera User"),
                                             QStringLiteral("vivaldi/Vivaldi (Flatpak): V")}));
        QCOMPARE(scan.browsers.at(0).profiles.at(1).path, config() + QStringLiteral("/google-chrome/Profile 2"));
        QCOMPARE(scan.browsers.at(3).profiles.at(0).path, config() + QStringLiteral("/opera"));
        QVERIFY(scan.problems.isEmpty());
    }

    // Bad input gives a clear line and offers nothing it cannot use.
    void badInput_data()
    {
        // %C stands for the configuration folder and %H for the home, filled in by the test
        // because both change with each row. The lines are compared as beginnings only, so the
        // FIFO row can stop where the reason for the failure follows.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("line");
        QTest::newRow("Local State not JSON") << "state" << "The Google Chrome profile list (%C/google-chrome/Local State) is damaged, so its profiles are not offered.";
        QTest::newRow("damaged cookies.sqlite") << "sqlite" << "The cookies of the Firefox profile \"main\" are damaged (cookies.sqlite is no cookie database), so it is not offered.";
        QTest::newRow("damaged Cookies") << "cookies" << "The cookies of the Chromium profile \"Person\" are damaged (Cookies is no cookie database), so it is not offered.";
        QTest::newRow("profiles.ini is a FIFO") << "fifo" << "The Firefox profile list cannot be read (%H/.mozilla/firefox/profiles.ini): ";
        if (geteuid() != 0)
            QTest::newRow("unreadable profile folder") << "unreadable" << "The Firefox profile \"main\" cannot be read (%H/.mozilla/firefox/main), so it is not offered.";
    }

    void badInput()
    {
        QFETCH(QString, kind);
        QFETCH(QString, line);
        const QString firefox = home + QStringLiteral("/.mozilla/firefox");
        if (kind == QLatin1String("state")) {
            // The JSON breaks off in the middle. The Default folder does exist, so the test would
            // notice if the scan offered it without a readable list.
            write(config() + QStringLiteral("/google-chrome/Local State"), "{\"profile\": {\"info_cache\": ");
            QDir().mkpath(config() + QStringLiteral("/google-chrome/Default"));
        } else if (kind == QLatin1String("sqlite")) {
            // writeFirefoxProfile returns the profile's folder, so the profile list is sound and
            // only the store inside is bad. The text lacks the string that opens an SQLite file.
            write(writeFirefoxProfile(firefox, QStringLiteral("main"), QStringLiteral("main"))
                      + QStringLiteral("/cookies.sqlite"),
                  "this is no database at all");
        } else if (kind == QLatin1String("cookies")) {
            writeChromiumLocalState(config() + QStringLiteral("/chromium"), {QStringLiteral("Default"), QStringLiteral("Person")});
            // The store lies in the profile's Network folder, so the scan has to look there to
            // find the damage. Its 4096 bytes rule out a check by size alone.
            write(config() + QStringLiteral("/chromium/Default/Network/Cookies"), QByteArray(4096, 'x'));
        } else if (kind == QLatin1String("fifo")) {
            QDir().mkpath(firefox);
            // Opening a FIFO for reading normally blocks until a writer comes, and none ever does
            // here. The scan has to report the list instead of hanging.
            QVERIFY(::mkfifo(QFile::encodeName(firefox + QStringLiteral("/profiles.ini")).constData(), 0600) == 0);
        } else {
            const QString profile = writeFirefoxProfile(firefox, QStringLiteral("main"), QStringLiteral("main"));
            QVERIFY(QFile::setPermissions(profile, QFileDevice::Permissions()));
        }

        const BrowserScan scan = scanInstalledBrowsers(home, config());
        QVERIFY(scan.browsers.isEmpty());
        // Exactly one line is expected, so a fault must not be reported twice, for instance once
        // for the list and once for the profile.
        QCOMPARE(scan.problems.size(), 1);
        QVERIFY2(scan.problems.first().startsWith(QString(line).replace(QStringLiteral("%C"), config()).replace(QStringLiteral("%H"), home)), qPrintable(scan.problems.first()));
    }

    void argument_data()
    {
        // The value is the browser, then "+" and the keyring in capitals, then ":" and the
        // profile, with an empty part left out together with its sign. "brave" with "kwallet6" and
        // no profile gives "brave+KWALLET6". Firefox drops the keyring even when one is set, and a
        // space in a path stays unquoted.
        QTest::addColumn<QString>("browser");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("keyring");
        QTest::addColumn<QString>("value");
        QTest::newRow("firefox, newest store") << "firefox" << "" << "" << "firefox";
        QTest::newRow("firefox profile") << "firefox" << "/h/.mozilla/firefox/a b" << "" << "firefox:/h/.mozilla/firefox/a b";
        QTest::newRow("firefox takes no keyring") << "firefox" << "/p" << "basictext" << "firefox:/p";
#ifdef Q_OS_LINUX
        QTest::newRow("chrome, basictext") << "chrome" << "/h/.config/google-chrome/Default" << "basictext" << "chrome+BASICTEXT:/h/.config/google-chrome/Default";
        QTest::newRow("brave, kwallet6") << "brave" << "" << "kwallet6" << "brave+KWALLET6";
#endif
        QTest::newRow("chromium, automatic") << "chromium" << "/c/Profile 1" << "" << "chromium:/c/Profile 1";
    }

    void argument()
    {
        QFETCH(QString, browser);
        QFETCH(QString, profile);
        QFETCH(QString, keyring);
        QFETCH(QString, value);
        QCOMPARE(cookiesFromBrowserValue({browser, profile, keyring}), value);
    }

    void keyrings()
    {
        QStringList labels;
        for (const CookieKeyring &keyring : cookieKeyrings())
            labels << keyring.label;
        // Labels are compared in order because the first entry has a meaning of its own:
        // "Automatic" carries an empty value, which makes cookiesFromBrowserValue leave out the
        // "+" part, as in the "chromium, automatic" row.
        QCOMPARE(labels, (QStringList{QStringLiteral("Automatic"), QStringLiteral("basictext"),
                                      QStringLiteral("gnomekeyring"), QStringLiteral("kwallet5"),
                                      QStringLiteral("kwallet6")}));
        QVERIFY(cookieKeyrings().first().value.isEmpty());
    }
};

VEXLO_TEST_MAIN(TestBrowserProfiles)
#include "tst_browser_profiles.moc"
