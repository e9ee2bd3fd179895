/*
 * Runs installTranslations with different languages and folders and checks what the application
 * then says: bracketed pseudo-locale text, or plain English when no file can serve. The brackets
 * are the measure, since a text that comes out without them did not pass through a translator.
 * Translators sit on the shared qApp, so cleanup takes them off after each test, and a test that
 * needs the English wording reads it before it installs anything. What a load did is read from the
 * TranslationsLoad it returns, from a menu text looked up afresh, and from the debug log.
 */
#include "app/app_history.h"
#include "app/app_translations.h"
#include "app/auxiliary_windows.h"
#include "app/vexlo_app.h"
#include "bulk/bulk_download_view.h"
#include "main_window/main_window_view.h"
#include "engine/download_failure.h"
#include "engine/ytdlp_error.h"
#include "platform/platform_words.h"
#include "platform/settings.h"
#include "storage/support_failure.h"
#include "storage/debug_logger.h"
#include "support/test_sandbox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <functional>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTableView>
#include <QTranslator>
#include <QtTest/QtTest>

using namespace vexlo;

// Loading the translation for the user's language: the pseudo-locale the
// build makes (en_XA, chosen here through LANGUAGE like a user's language),
// and files that cannot serve, which leave the windows in English.
class TranslationsTest : public QObject
{
    Q_OBJECT

private:
    // Looked up anew at each call, so it answers for the translators installed at that moment;
    // with none it gives back the source text, "&File".
    static QString menuText() { return QCoreApplication::translate("AppMenu", "&File"); }

    // Finds the translators as children of the application object. The list is complete before the
    // loop starts, so deleting its members on the way does not disturb it.
    static void removeTranslations()
    {
        for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

    // Names of formats and qualities, numbers, paths and links are the same
    // in every language.
    static bool needsNoTranslation(const QString &text)
    {
        // The anchors make the whole text match, not a part of it: "1080p" passes, "Download
        // 1080p" does not. A text without Latin letters passes, the empty one included, and so
        // does a single word with a slash or colon in it.
        static const QRegularExpression same(QStringLiteral(
            "^(MP3|MP4|M4A|MOV|\\d+p|\\d+k|Vexlo|basictext|gnomekeyring|kwallet\\d|[^A-Za-z]*|\\S*[/:]\\S*|.*://.*)$"));
        return same.match(text).hasMatch();
    }

    // Every text a window shows, with where it is shown.
    static QStringList shownTexts(QWidget *window)
    {
        // Hidden children are collected too, so texts that show up only in another state of the
        // window are checked as well.
        QStringList texts;
        // The text comes first and " (" follows it, because everyWindowSaysItsTextsTranslated cuts
        // there to get the bare text back. Giving the three values to one arg call keeps a "%2"
        // inside the text from being filled in.
        const auto add = [&texts](const QObject *where, const QString &text) {
            texts << QStringLiteral("%1 (%2 %3)").arg(text, QLatin1String(where->metaObject()->className()),
                                                      where->objectName());
        };
        QList<QWidget *> widgets = window->findChildren<QWidget *>();
        // findChildren leaves out the window itself, whose own name or tooltip also counts.
        widgets.prepend(window);
        for (QWidget *widget : widgets) {
            if (!widget->accessibleName().isEmpty())
                add(widget, widget->accessibleName());
            if (!widget->toolTip().isEmpty())
                add(widget, widget->toolTip());
            if (auto *label = qobject_cast<QLabel *>(widget))
                add(label, label->text());
            if (auto *button = qobject_cast<QAbstractButton *>(widget))
                add(button, button->text());
            if (auto *field = qobject_cast<QLineEdit *>(widget))
                add(field, field->placeholderText());
            if (auto *box = qobject_cast<QComboBox *>(widget)) {
                add(box, box->placeholderText());
                // All entries are read, not just the chosen one that the closed box displays.
                for (int i = 0; i < box->count(); ++i)
                    add(box, box->itemText(i));
            }
            // Column titles come from the model and not from child labels, so the walk over
            // widgets alone would miss them. A table without a model adds nothing.
            if (auto *table = qobject_cast<QTableView *>(widget)) {
                for (int i = 0; table->model() && i < table->model()->columnCount(); ++i)
                    add(table, table->model()->headerData(i, Qt::Horizontal).toString());
            }
        }
        return texts;
    }

    static QString debugLog()
    {
        // Lines may still be on their way to the file; reading before the wait could miss the one
        // a test looks for. A log that cannot be opened gives an empty string, so the search for a
        // message in it fails.
        DebugLogger::shared().waitUntilWritten();
        QFile log(DebugLogger::shared().logFilePath());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

private slots:
    void cleanup() { removeTranslations(); }

    void loadsTheSystemLanguage()
    {
        // Neither languages nor folders are passed here, unlike in the tests further down, so the
        // choice is left to the function's own defaults.
        const TranslationsLoad load = installTranslations(*qApp);
        QCOMPARE(QFileInfo(load.file).fileName(), QStringLiteral("vexlo_en_XA.qm"));
        QVERIFY(load.problem.isEmpty());
        QCOMPARE(menuText(), QStringLiteral("[&File~~]"));
        // Placeholders and plural forms come through whole.
        QCOMPARE(QCoreApplication::translate("vexlo::LinkHandoff", "Refused %n more handed-over links.",
                                             nullptr, 3),
                 QStringLiteral("[Refused 3 more handed-over links.~~~~~~~~~~~~~~]"));
        QVERIFY(debugLog().contains(load.file));
    }

    // A text without brackets bypasses translation.
    void everyWindowSaysItsTextsTranslated()
    {
        // The component hosts point at the local machine before a window opens, because a main
        // window checks its components as it appears and the test must not depend on a network.
        for (const char *key : {"componentsPrimaryHostURL", "componentsBackupHostURL",
                                "componentsReleaseServiceURL"})
            settings::setValue(QLatin1String(key), QStringLiteral("https://127.0.0.1:9"));
        // Comes before the first window is made, so that texts set while a window is built are
        // already translated.
        installTranslations(*qApp);
        // Every window the menus open, as a user finds them.
        QWidget *main = VexloApp::openMainWindow();
        for (QMenu *menu : main->findChildren<QMenu *>()) {
            for (QAction *action : menu->actions()) {
                // Separators, checkable actions and the one with the quit role are passed over;
                // triggering the last would ask the application to end in the middle of the test.
                if (!action->isSeparator() && !action->isCheckable() && action->menuRole() != QAction::QuitRole)
                    action->trigger();
            }
        }
        QStringList untranslated;
        // Going through the top-level widgets finds whatever the actions opened, without a list of
        // windows to keep up to date.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || qobject_cast<QMenu *>(window))
                continue;
            // Opens the folded sections first, so that their contents are in place when shownTexts
            // walks the window.
            for (QAbstractButton *header : window->findChildren<QAbstractButton *>(QStringLiteral("moreOptionsHeader")))
                header->setChecked(true);
            const QString title = window->windowTitle();
            if (!title.isEmpty() && !title.contains(QLatin1Char('[')) && !needsNoTranslation(title))
                untranslated << QStringLiteral("%1 (window title)").arg(title);
            for (const QString &shown : shownTexts(window)) {
                // "Stop (QLabel x)" gives "Stop". A text with a parenthesis of its own is cut
                // early, but "[Size (MB)~~] (QLabel x)" still leaves "[Size", whose bracket is
                // enough. An empty text leaves nothing and is skipped.
                const QString text = shown.section(QStringLiteral(" ("), 0, 0);
                if (!text.isEmpty() && !text.contains(QLatin1Char('[')) && !needsNoTranslation(text))
                    untranslated << shown;
            }
        }
        // The windows close before the verdict, because a failing QVERIFY2 returns at once and
        // would leave them open for the next test.
        for (QWidget *window : QApplication::topLevelWidgets())
            window->close();
        // As the application does when it quits: the history's worker is
        // done before Qt's SQL connections go.
        flushApplicationHistory();
        untranslated.removeDuplicates();
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
    }

    // Texts the core makes (error descriptions, the failure table, the
    // platform's words) are translated where they are said.
    void coreTextsAreTranslated_data()
    {
        // Each row holds a function, not a finished text: the same call has to be made once before
        // and once after the translation is installed.
        QTest::addColumn<std::function<QString()>>("text");
        QTest::newRow("download error") << std::function([] { return description(YtdlpError::downloadFailed); });
        QTest::newRow("failure table") << std::function(
            [] { return classifyDownloadFailure(QStringLiteral("ERROR: [youtube] x: Private video")).userText(); });
        QTest::newRow("cookies advice") << std::function([] { return browserCookiesAdvice(); });
        QTest::newRow("network error") << std::function([] { return Error::urlLoading(-1001).description(); });
        QTest::newRow("storage error") << std::function([] { return Error::storage(640).description(); });
        QTest::newRow("platform words") << std::function([] { return platform_words::accessDeniedSentence(); });
        QTest::newRow("support sentence") << std::function(
            [] { return SupportFailure::from(Error::storage(640)).message(); });
    }

    void coreTextsAreTranslated()
    {
        QFETCH(std::function<QString()>, text);
        // Must run before installTranslations, or both texts would be the translated one.
        const QString english = text();
        installTranslations(*qApp);
        const QString translated = text();
        // The comparison with the English text rules out a sentence that starts with a bracket of
        // its own.
        QVERIFY2(translated.startsWith(QLatin1Char('[')) && translated != english, qPrintable(translated));
    }

    void englishNeedsNoFile()
    {
        // Neither a file nor a problem is reported: running in English is a normal outcome, not a
        // failed load.
        const TranslationsLoad load = installTranslations(
            *qApp, {QStringLiteral("en-US"), QStringLiteral("en")}, translationFolders());
        QVERIFY(load.file.isEmpty());
        QVERIFY(load.problem.isEmpty());
        QCOMPARE(menuText(), QStringLiteral("&File"));
    }

    void unusableFilesLeaveEnglish_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Tells "missing" from "empty": both have no bytes, but only the second gets a file on
        // disk.
        QTest::addColumn<bool>("present");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("damaged") << QByteArray("<TS version=\"2.1\"><context>not compiled") << true;
        // The last row needs a real compiled file, so VEXLO_TRANSLATIONS must name the folder that
        // holds it. Its first 40 bytes start correctly and then stop.
        QFile pseudo(QDir(qEnvironmentVariable("VEXLO_TRANSLATIONS")).filePath(QStringLiteral("vexlo_en_XA.qm")));
        QVERIFY(pseudo.open(QIODevice::ReadOnly));
        QTest::newRow("cut short") << pseudo.readAll().left(40) << true;
    }

    void unusableFilesLeaveEnglish()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, present);
        // Named after the row, so that a file written for one row is not found by another.
        const QString folder = test::Sandbox::current().makeFolder(QString::fromLatin1(QTest::currentDataTag()));
        if (present) {
            // The file object ends with this block, which flushes and closes it before
            // installTranslations reads the folder.
            QFile file(folder + QStringLiteral("/vexlo_de.qm"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const TranslationsLoad load = installTranslations(
            *qApp, {QStringLiteral("de-DE"), QStringLiteral("de")}, {folder});
        QVERIFY(load.file.isEmpty());
        QVERIFY(load.qtFile.isEmpty());
        QVERIFY(!load.problem.isEmpty());
        QVERIFY(load.problem.contains(QLatin1String("English")));
        QCOMPARE(menuText(), QStringLiteral("&File"));
        // A rejected file must not leave a translator behind on the application, not even an empty
        // one.
        QVERIFY(qApp->findChildren<QTranslator *>().isEmpty());
        QVERIFY2(debugLog().contains(load.problem), qPrintable(load.problem));
    }
};

VEXLO_TEST_MAIN(TranslationsTest)
#include "tst_translations.moc"
