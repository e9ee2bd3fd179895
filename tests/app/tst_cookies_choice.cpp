// The cookies choice in both download windows: the browsers and profiles
// found in a sandbox home made at test time, the keyring for the Chromium
// family, one source of cookies at a time, what is stored (never a cookie),
// and the way there after a failure that cookies would mend.
#include "bulk/bulk_download_view.h"
#include "bulk/bulk_download_view_model.h"
#include "options/download_options_model.h"
#include "engine/ytdlp_error.h"
#include "main_window/main_window_view.h"
#include "main_window/main_window_view_model.h"
#include "platform/settings.h"
#include "support/option_edits.h"
#include "support/browser_fixtures.h"
#include "support/test_sandbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QtTest/QtTest>

#include <memory>

using namespace vexlo;
using namespace vexlo::test;

namespace {

// Written into the test browsers' cookie stores and later searched for in the settings file, where
// it must not appear.
const QString cookieValue = QStringLiteral("secret-cookie-value");

// One download window with its options.
struct Window
{
    // Owns the window. The options pointer below comes from this window's view model, so it must
    // not be used once the view is gone.
    std::unique_ptr<QWidget> view;
    DownloadOptionsModel *options = nullptr;
    // The name the window was made with, also used as the settings prefix when the stored options
    // are read back.
    QString prefix;

    // Each window type has its own view model, so the options are fetched while the concrete type
    // is known. After that only the QWidget is kept. Any name other than "main" makes the bulk
    // window.
    explicit Window(const QString &which)
    {
        if (which == QLatin1String("main")) {
            auto *main = new MainWindowView;
            options = main->viewModel()->downloadOptions();
            view.reset(main);
        } else {
            auto *bulk = new BulkDownloadView;
            options = bulk->viewModel()->downloadOptions();
            view.reset(bulk);
        }
        prefix = which;
        view->show();
        // Folded connection options open as the user opens them.
        if (auto *header = view->findChild<QAbstractButton *>(QStringLiteral("connectionOptionsHeader")))
            header->click();
    }

    // Never returns null: a missing child ends the run with its name, so callers can use the
    // result directly.
    template<typename T = QWidget>
    T *child(const char *name) const
    {
        T *found = view->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no %s", name);
        return found;
    }

    // Gives the entries in the order shown, so comparisons check the order as well.
    QStringList items(const char *picker) const
    {
        QStringList texts;
        auto *box = child<QComboBox>(picker);
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

    // Chooses an entry as a user would. setCurrentIndex() does not emit activated(), which Qt
    // keeps for user actions, so the signal is sent by hand. The text must be in the list, as
    // findText() gives -1 otherwise.
    void pick(const char *picker, const QString &text) const
    {
        auto *box = child<QComboBox>(picker);
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
};

} // namespace

// The browser profiles are written once into the sandbox home and then only read. Every data row
// opens its own window and switches browser cookies off at the end, because later rows expect to
// start without them.
class CookiesChoiceTest : public QObject
{
    Q_OBJECT

    QString firefoxProfile;
    // The folder that holds the Chromium profiles. A chosen profile is stored as a path below it.
    QString chromiumRoot;

private slots:
    void initTestCase()
    {
        const QString home = Sandbox::current().home();
        firefoxProfile = writeFirefoxProfile(home + QStringLiteral("/.mozilla/firefox"),
                                             QStringLiteral("abc.default-release"),
                                             QStringLiteral("default-release"));
        writeFirefoxCookie(firefoxProfile, QStringLiteral("SID"), cookieValue);
        chromiumRoot = home + QStringLiteral("/.config/chromium");
        // The names come in pairs of folder and display name: "Default" is shown as "Person 1" and
        // "Profile 2" as "Work".
        writeChromiumLocalState(chromiumRoot, {QStringLiteral("Default"), QStringLiteral("Person 1"),
                                               QStringLiteral("Profile 2"), QStringLiteral("Work")});
        writeChromiumCookie(chromiumRoot + QStringLiteral("/Default"), QStringLiteral("SID"), cookieValue, 24);
        writeChromiumCookie(chromiumRoot + QStringLiteral("/Profile 2"), QStringLiteral("SID"), cookieValue, 24);
        // A browser whose profile list is damaged is named, not offered.
        QDir().mkpath(home + QStringLiteral("/.config/google-chrome"));
        // The content written below is not JSON, so the profile list cannot be parsed.
        QFile state(home + QStringLiteral("/.config/google-chrome/Local State"));
        QVERIFY(state.open(QIODevice::WriteOnly));
        state.write("not json");
    }

    void choiceInBothWindows_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("main window") << "main";
        QTest::newRow("bulk window") << "bulk";
    }

    void choiceInBothWindows()
    {
        QFETCH(QString, which);
        Window w(which);
        DownloadOptionsModel *options = w.options;
        // Browsers are scanned in the background, so the pickers are read only after the scan has
        // finished.
        QTRY_VERIFY(options->hasScannedBrowsers());
        // Google Chrome is missing from the list because its profile list cannot be read.
        QCOMPARE(w.items("cookiesBrowserPicker"), (QStringList{"Firefox", "Chromium"}));
        // Nothing chosen yet: the first profile found, off until switched on.
        QCOMPARE(options->options().browserCookies, (BrowserCookiesChoice{QStringLiteral("firefox"), firefoxProfile, QString()}));
        QVERIFY(!w.child("cookiesBrowserPicker")->isEnabled());
        QVERIFY(w.child("cookiesKeyringPicker")->isHidden());
        // The damaged list stays unmentioned while browser cookies are off. It is reported only
        // after the switch below.
        QVERIFY(w.child("browserCookiesProblems")->isHidden());

        QTest::mouseClick(w.child("useBrowserCookiesToggle"), Qt::LeftButton);
        QVERIFY(options->options().useBrowserCookies);
        QVERIFY(w.child("cookiesBrowserPicker")->isEnabled());
        QTRY_VERIFY(w.child("browserCookiesProblems")->isVisible());
        QVERIFY2(w.child<QLabel>("browserCookiesProblems")->text().startsWith(QStringLiteral("The Google Chrome profile list")),
                 qPrintable(w.child<QLabel>("browserCookiesProblems")->text()));

        // The browser comes first, because choosing it fills the profile picker with that
        // browser's profiles.
        w.pick("cookiesBrowserPicker", QStringLiteral("Chromium"));
        QCOMPARE(w.items("cookiesProfilePicker"), (QStringList{"Person 1", "Work"}));
        w.pick("cookiesProfilePicker", QStringLiteral("Work"));
#ifdef Q_OS_LINUX
        // Hidden for Firefox above and shown for Chromium, and checked on Linux only.
        QVERIFY(!w.child("cookiesKeyringPicker")->isHidden());
        QCOMPARE(w.items("cookiesKeyringPicker"),
                 (QStringList{"Automatic", "basictext", "gnomekeyring", "kwallet5", "kwallet6"}));
        w.pick("cookiesKeyringPicker", QStringLiteral("basictext"));
#endif
        // A copy, kept for comparison with the options read back from the settings.
        const BrowserCookiesChoice chosen = options->options().browserCookies;
        QCOMPARE(chosen.browser, QStringLiteral("chromium"));
        // The picker shows "Work", but the choice holds the path of its folder, "Profile 2".
        QCOMPARE(chosen.profile, chromiumRoot + QStringLiteral("/Profile 2"));

        // Stored as a choice; the file holds no cookie.
        options->store();
        // Settings may still be in memory, so they are written out before the file is opened
        // below.
        settings::flush();
        // A second model with the same prefix starts from the stored settings, so it shows what
        // was saved and not what the window holds.
        DownloadOptionsModel reread({w.prefix});
        QVERIFY(reread.options().useBrowserCookies);
        QCOMPARE(reread.options().browserCookies, chosen);
        QFile file(settings::fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Searches the raw bytes of the whole file, so the value would be found under any key.
        QVERIFY(!file.readAll().contains(cookieValue.toUtf8()));

        // One source at a time.
        QTest::mouseClick(w.child("useCookiesToggle"), Qt::LeftButton);
        QVERIFY(options->options().useCookies);
        QVERIFY(!options->options().useBrowserCookies);
        QVERIFY(!w.child<QAbstractButton>("useBrowserCookiesToggle")->isChecked());
        // The same rule in the other direction: switching browser cookies on switches the cookies
        // option off.
        QTest::mouseClick(w.child("useBrowserCookiesToggle"), Qt::LeftButton);
        QVERIFY(!options->options().useCookies);
        // Switched off and stored, because the next test opens windows with the same prefixes and
        // expects browser cookies to be off.
        test::setOption(options, &DownloadOptions::useBrowserCookies, false);
        options->store();
    }

    // A failure that cookies would mend shows the way to the choice.
    void failureLeadsToTheChoice_data() { choiceInBothWindows_data(); }

    void failureLeadsToTheChoice()
    {
        QFETCH(QString, which);
        Window w(which);
        // Needed for the focus check at the end: without an active window QApplication has no
        // focus widget.
        w.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.view.get()));
        auto *button = w.child<QAbstractButton>("openBrowserCookiesButton");
        QVERIFY(button->isHidden());
        // An ordinary download failure must not bring up the button, as cookies would not help
        // there.
        w.options->noteFailure(makeError(YtdlpError::downloadFailed));
        QVERIFY(button->isHidden());
        w.options->noteFailure(browserCookiesError(QStringLiteral("The Firefox profile folder /p is gone.")));
        QVERIFY(!button->isHidden());
        // The failure only shows the way. Nothing is switched on until the button is pressed.
        QVERIFY(!w.options->options().useBrowserCookies);

        // One press switches browser cookies on, hides the button and moves the focus to the
        // browser picker.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(w.options->options().useBrowserCookies);
        QVERIFY(button->isHidden());
        // The focus may arrive a little later, so it is waited for.
        QTRY_COMPARE(QApplication::focusWidget(), w.child("cookiesBrowserPicker"));
        test::setOption(w.options, &DownloadOptions::useBrowserCookies, false);
    }
};

VEXLO_TEST_MAIN(CookiesChoiceTest)
#include "tst_cookies_choice.moc"
