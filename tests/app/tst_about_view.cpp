/*
 * Checks the About window: the version texts and features it shows, its logo under light and dark
 * palettes, closing on Escape, and the pages its buttons open. Handlers for https and http send
 * every such address to one shared recorder, so the tests compare what was opened without starting
 * a browser. The recorder, the saved website address and the application palette outlive a single
 * test, so init() resets them before each one.
 */
#include "app/about_view.h"
#include "ui/appearance.h"
#include "ui/button_styles.h"
#include "support/test_sandbox.h"

#include <QDesktopServices>
#include <QLabel>
#include "platform/settings.h"
#include <QtTest/QtTest>

using namespace vexlo;

// Stands in for the browser: records what the About window asks to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this by the name given to setUrlHandler, so it must stay a slot
    // called "open" that takes one QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

class AboutViewTest : public QObject
{
    Q_OBJECT

private:

    // Matches the whole text exactly and ends the test program when nothing matches, so callers
    // can use the result without a null check.
    static QAbstractButton *button(const AboutView &view, const QString &text)
    {
        for (auto *candidate : view.findChildren<QAbstractButton *>()) {
            if (candidate->text() == text)
                return candidate;
        }
        qFatal("no button");
    }

    UrlRecorder recorder;

private slots:
    void initTestCase()
    {
        QApplication::setPalette(lightPalette());
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
    }
    void cleanupTestCase()
    {
        // The handlers are set for the whole process, so they are taken off before the recorder
        // they point to is destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }
    // Qt Test runs this before every data row too, so an address saved by one row cannot reach the
    // next, and a palette left dark by a test does not carry over.
    void init()
    {
        recorder.opened.clear();
        settings::remove(QLatin1String(AboutView::websiteURLKey));
        QApplication::setPalette(lightPalette());
    }

    void showsTheBuildsNumbers()
    {
        AboutView view;
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("versionLabel"))->text(),
                 QStringLiteral("Version ") + QStringLiteral(VEXLO_VERSION_TEXT));
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("buildLabel"))->text(),
                 QStringLiteral("Build ") + QStringLiteral(VEXLO_BUILD_NUMBER_TEXT));
        QCOMPARE(view.findChild<QWidget *>(QStringLiteral("aboutFrame"))->size(), QSize(500, 700));
        QCOMPARE(view.logo()->size(), QSize(200, 40));
        // Collects the matching labels in the order they are found, so the comparison also fails
        // on a repeated or reordered line.
        QStringList features;
        for (auto *label : view.findChildren<QLabel *>()) {
            if (label->text().startsWith(QLatin1String("Download YouTube"))
                || label->text().startsWith(QLatin1String("Choose output")))
                features << label->text();
        }
        QCOMPARE(features, (QStringList{"Download YouTube videos in MP4 format",
                                        "Choose output directory"}));
    }

    void fallsBackWhenAValueIsMissingOrNotText_data()
    {
        QTest::addColumn<QVariant>("version");
        QTest::addColumn<QVariant>("build");
        QTest::addColumn<QString>("versionText");
        QTest::addColumn<QString>("buildText");
        QTest::newRow("missing") << QVariant() << QVariant() << "Version 1.0.0" << "Build 1";
        // Both values would convert to text, the number to "2" and the one-item list to "7".
        // Expecting the fallback shows that the stored type counts, not whether it can be
        // converted.
        QTest::newRow("not text") << QVariant(2) << QVariant(QStringList{"7"}) << "Version 1.0.0"
                                  << "Build 1";
        QTest::newRow("text") << QVariant(QStringLiteral("3.4.5")) << QVariant(QStringLiteral("88"))
                              << "Version 3.4.5" << "Build 88";
    }

    void fallsBackWhenAValueIsMissingOrNotText()
    {
        QFETCH(QVariant, version);
        QFETCH(QVariant, build);
        QFETCH(QString, versionText);
        QFETCH(QString, buildText);
        AboutView view(BundleInfo{version, build});
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("versionLabel"))->text(), versionText);
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("buildLabel"))->text(), buildText);
    }

    void escapeClosesTheWindow()
    {
        AboutView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTest::keyClick(&view, Qt::Key_Escape);
        QVERIFY(!view.isVisible());
    }

    void logoFollowsTheAppearance()
    {
        AboutView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.logo()->imageName(), QStringLiteral("Logo"));
        QApplication::setPalette(darkPalette());
        // Retries while events are processed, because the palette change may reach the logo only
        // after setPalette() has returned.
        QTRY_COMPARE(view.logo()->imageName(), QStringLiteral("LogoDark"));
        // The drawing changes with it: the word mark turns light.
        const QImage dark = view.logo()->grab().toImage();
        QApplication::setPalette(lightPalette());
        QTRY_COMPARE(view.logo()->imageName(), QStringLiteral("Logo"));
        const QImage light = view.logo()->grab().toImage();
        QVERIFY(dark != light);

        // Built while the light palette is set and never shown, so the change to dark has to reach
        // a hidden window as well.
        AboutView darkFromTheStart;
        QApplication::setPalette(darkPalette());
        QTRY_COMPARE(darkFromTheStart.logo()->imageName(), QStringLiteral("LogoDark"));
    }

    void linksOpenTheSitesPages_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("base");
        QTest::newRow("built-in") << QString() << AboutView::defaultWebsiteURL();
        QTest::newRow("setting") << QStringLiteral("https://mirror.example.org")
                                 << QStringLiteral("https://mirror.example.org");
    }

    void linksOpenTheSitesPages()
    {
        QFETCH(QString, setting);
        QFETCH(QString, base);
        // The built-in row saves nothing, so the key stays absent after init() and the default
        // address must be used.
        if (!setting.isEmpty())
            settings::setValue(QLatin1String(AboutView::websiteURLKey), setting);
        // Created only after the setting is saved, so the test does not depend on whether the
        // window reads it when built or when clicked.
        AboutView view;
        QTest::mouseClick(button(view, QStringLiteral("Visit Website")), Qt::LeftButton);
        QTest::mouseClick(button(view, QStringLiteral("Support")), Qt::LeftButton);
        QTest::mouseClick(button(view, QStringLiteral("Privacy Policy")), Qt::LeftButton);
        // The list is in click order. The sub-pages are appended to the base as plain text, so a
        // base ending in a slash would make this expect a double slash.
        QCOMPARE(recorder.opened, (QList<QUrl>{QUrl(base), QUrl(base + "/contact/"),
                                               QUrl(base + "/privacy-policy/")}));
    }

    void unusableBaseAddressDoesNothing_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("spaces") << QStringLiteral("ht tp://bad address");
        QTest::newRow("no host") << QStringLiteral("not a url");
        QTest::newRow("empty") << QStringLiteral("");
    }

    void unusableBaseAddressDoesNothing()
    {
        QFETCH(QString, setting);
        settings::setValue(QLatin1String(AboutView::websiteURLKey), setting);
        AboutView view;
        // Each of the three buttons takes its address from the same setting, so each must stay
        // silent when that is unusable.
        for (const char *text : {"Visit Website", "Support", "Privacy Policy"})
            QTest::mouseClick(button(view, QLatin1String(text)), Qt::LeftButton);
        QVERIFY(recorder.opened.isEmpty());
    }

    void linkButtonsUseTheSecondaryStyle()
    {
        AboutView view;
        for (const char *text : {"Visit Website", "Support", "Privacy Policy"}) {
            auto *action = qobject_cast<ActionButton *>(button(view, QLatin1String(text)));
            QVERIFY(action);
            // Compares addresses, not contents: the button must refer to the one shared style
            // object. The cast gives both sides the same pointer type, which QCOMPARE needs.
            QCOMPARE(&action->buttonStyle(),
                     static_cast<const ActionButtonStyle *>(&SecondaryActionButtonStyle::shared()));
        }
    }
};

// The moc include that follows is needed because the Q_OBJECT classes are declared in a .cpp file
// rather than in a header.
VEXLO_TEST_MAIN(AboutViewTest)
#include "tst_about_view.moc"
