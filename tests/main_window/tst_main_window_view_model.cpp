/*
 * Checks the main window's view model from the outside: its starting values, what it refuses, how
 * a download starts, fails and stops, and which options outlive it. Tests set options through
 * helpers, call the model, then read back its log lines, the alerts caught by a recording prompt
 * object and the stored settings. Downloads never get past the component check here, because
 * component requests are pointed at a closed port. The stored settings are shared between tests,
 * so they are cleared before each one, and values a model should pick up must be written before it
 * is constructed.
 */
#include "main_window/main_window_view_model.h"
#include "support/option_edits.h"
#include "support/recording_prompts.h"
#include "storage/debug_logger.h"
#include "support/hostile_files.h"
#include "support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include "platform/app_settings.h"
#include "platform/settings_keys.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest/QtTest>

using namespace vexlo;
using vexlo::test::RecordingPrompts;

// Qt Test runs the private slots as tests, in the order they are declared. The plain private
// members above them are helpers and are not run by themselves.
class MainWindowViewModelTest : public QObject
{
    Q_OBJECT

private:
    // The file once every change the models made is in it.
    static QSettings settings() { return appSettings(); }

    // Pairs a model with the prompts it talks to, so a test can script answers and read alerts
    // without a real dialog. Each test builds its own, so the alert list counts only that test's
    // alerts.
    struct Fixture
    {
        // Members are built in declaration order, so the model exists before the prompts do.
        // Handing them over is therefore left to the body, when both are ready.
        Fixture() : prompts(std::make_shared<RecordingPrompts>())
        {
            model.setUserPrompts(prompts);
        }
        MainWindowViewModel model;
        std::shared_ptr<RecordingPrompts> prompts;
    };

    static void clearStoredSettings()
    {
        // Both settings:: and the helper settings() work inside this class, since a name before ::
        // is never looked up as a function. A test that stores a further key must add it here, or
        // its value leaks into later tests.
        for (const char *key : {"mainUseProxy", "mainProxyURL", "mainUseCookies", "mainCookiesFilePath",
                                "mainSkipAlreadyDownloaded"})
            settings::remove(QLatin1String(key));
    }

private slots:
    // Runs once before the first test. With the port closed, component installs fail without
    // depending on a real server, which the setup failure tests rely on.
    void initTestCase() { test::pointComponentsAtClosedPort(); }
    // Runs before each test function and before each data row, so the checks for missing keys
    // below start from a clean store.
    void init() { clearStoredSettings(); }

    void startsWithItsInitialValues()
    {
        // Stored before the model is created, because construction is when these values are read.
        settings::setValue(QStringLiteral("mainUseProxy"), true);
        settings::setValue(QStringLiteral("mainProxyURL"), QStringLiteral("p:1"));
        settings::setValue(QStringLiteral("mainUseCookies"), true);
        settings::setValue(QStringLiteral("mainCookiesFilePath"),
                           QStringLiteral("/c.txt"));

        MainWindowViewModel model;
        QCOMPARE(model.urlText(), QString());
        QCOMPARE(test::optionsOf(model)->options().format, QStringLiteral("MP3"));
        QCOMPARE(test::optionsOf(model)->options().videoQuality, QStringLiteral("1080p"));
        QCOMPARE(test::optionsOf(model)->options().audioQuality, QStringLiteral("192k"));
        // The output folder and the format choices start from defaults, while the proxy and
        // cookies options below come back as stored.
        QCOMPARE(test::optionsOf(model)->options().outputPath, test::Sandbox::current().downloadsFolder());
        QVERIFY(model.logMessages().isEmpty());
        QCOMPARE(model.downloadProgress(), 0.0);
        QVERIFY(!model.isDownloading());
        QVERIFY(!test::optionsOf(model)->options().downloadPlaylists);
        QVERIFY(test::optionsOf(model)->options().useProxy);
        QCOMPARE(test::optionsOf(model)->options().proxyURL, QStringLiteral("p:1"));
        QVERIFY(test::optionsOf(model)->options().useCookies);
        QCOMPARE(test::optionsOf(model)->options().cookiesFilePath, QStringLiteral("/c.txt"));
        // Creation makes the application's folders.
        QVERIFY(QFileInfo(model.fileManager.toolsFolderPath).isDir());
        // The folders are checked on disk, not just as path strings, so construction must really
        // have created them.
        QVERIFY(QFileInfo(model.fileManager.tempFolderPath).isDir());
    }

    void everyPropertyHasItsChangeSignal()
    {
        MainWindowViewModel model;
        // The window's own, and the download options it shares in kind
        // with the bulk window.
        for (const QObject *part : {static_cast<const QObject *>(&model),
                                    static_cast<const QObject *>(model.downloadOptions())}) {
            const QMetaObject *meta = part->metaObject();
            // Starting at propertyOffset() leaves out properties inherited from base classes, so
            // only those the class itself declares have to follow the naming rule.
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
                const QMetaProperty property = meta->property(i);
                QVERIFY2(property.hasNotifySignal(), property.name());
                // The signal name is the property name plus "Changed": urlText needs
                // urlTextChanged. A new property with another signal name fails here.
                QCOMPARE(property.notifySignal().name(), QByteArray(property.name()) + "Changed");
            }
        }

        QSignalSpy spy(&model, &MainWindowViewModel::urlTextChanged);
        model.setUrlText(QStringLiteral("a"));
        // Setting the same text again must not signal, so two calls give a count of 1.
        model.setUrlText(QStringLiteral("a"));
        QCOMPARE(spy.count(), 1);
    }

    void addLogTimestampsAndWritesTheDebugLog()
    {
        MainWindowViewModel model;
        model.addLog(QStringLiteral("first line"));
        model.addLog(QStringLiteral("second line"));
        QCOMPARE(model.logMessages().size(), 2);
        QVERIFY(test::isLogLine(model.logMessages().at(0), QStringLiteral("first line")));
        QVERIFY(test::isLogLine(model.logMessages().at(1), QStringLiteral("second line")));

        // Waits for pending log output, otherwise the file could be read before the lines have
        // reached it.
        DebugLogger::shared().waitUntilWritten();
        QFile log(DebugLogger::shared().logFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        // The match begins at the bracket closing the text before the tag, so the test need not
        // know that text. The trailing newline shows that the entry ends there.
        QVERIFY(text.contains(QStringLiteral("] [UserLog] second line\n")));
    }

    void refusedInput_data()
    {
        // Rows are streamed in the order of these columns and must match their types. Each row
        // breaks one input and leaves the others valid or switched off, so the expected alert can
        // have only one cause.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("useProxy");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<bool>("useCookies");
        QTest::addColumn<QString>("cookies");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");

        const QString urlMessage = QStringLiteral("Please enter a valid URL.");
        const QString proxyMessage = QStringLiteral(
            "Please enter one or more proxy addresses separated by commas, or turn off proxy support.");
        const QString cookiesMessage = QStringLiteral(
            "Please choose a valid cookies.txt file or turn off cookies support.");
        const QString link = QStringLiteral("https://example.com/v");
        QTest::newRow("empty link") << QString() << false << QString() << false << QString()
                                    << QStringLiteral("Error") << urlMessage;
        QTest::newRow("link of spaces") << QStringLiteral("   \n\t") << false << QString() << false
                                        << QString() << QStringLiteral("Error") << urlMessage;
        // The text is not empty, but splitting it at the commas leaves only blanks, so it counts
        // as no proxy at all.
        QTest::newRow("proxy of commas") << link << true << QStringLiteral(" , ,,") << false
                                         << QString() << QStringLiteral("Proxy Required")
                                         << proxyMessage;
        QTest::newRow("proxy empty") << link << true << QString() << false << QString()
                                     << QStringLiteral("Proxy Required") << proxyMessage;
        QTest::newRow("cookies path to nothing")
            << link << false << QString() << true << QStringLiteral("/nowhere/cookies.txt")
            << QStringLiteral("cookies.txt Required") << cookiesMessage;
        QTest::newRow("cookies path of spaces") << link << false << QString() << true
                                                << QStringLiteral("  ")
                                                << QStringLiteral("cookies.txt Required")
                                                << cookiesMessage;
        // Files that would hold a read for good are no cookies file.
        for (const auto &[name, path] :
             test::makeHostileFiles(test::Sandbox::current().makeFolder(QStringLiteral("hostile"))))
            QTest::newRow(name) << link << false << QString() << true << path
                                << QStringLiteral("cookies.txt Required") << cookiesMessage;
    }

    void refusedInput()
    {
        QFETCH(QString, url);
        QFETCH(bool, useProxy);
        QFETCH(QString, proxy);
        QFETCH(bool, useCookies);
        QFETCH(QString, cookies);
        QFETCH(QString, title);
        QFETCH(QString, message);

        Fixture f;
        // Gives the log something to lose: a refused start must leave this line in place, whereas
        // an accepted start clears the log.
        f.model.addLog(QStringLiteral("earlier line"));
        const QStringList logBefore = f.model.logMessages();
        f.model.setUrlText(url);
        test::setOption(f.model, &DownloadOptions::useProxy, useProxy);
        test::setOption(f.model, &DownloadOptions::proxyURL, proxy);
        test::setOption(f.model, &DownloadOptions::useCookies, useCookies);
        test::setOption(f.model, &DownloadOptions::cookiesFilePath, cookies);

        f.model.startDownload();

        // The count comes first because a failed QCOMPARE leaves the test, which keeps at(0) from
        // reading an empty list.
        QCOMPARE(f.prompts->alerts.size(), 1);
        QCOMPARE(f.prompts->alerts.at(0).first, title);
        QCOMPARE(f.prompts->alerts.at(0).second, message);
        QVERIFY(!f.model.isDownloading());
        QVERIFY(!f.model.isDownloadTaskRunning());
        QCOMPARE(f.model.logMessages(), logBefore);
        // Editing an option does not store it, and neither does a refused start, so the keys
        // cleared in init() are still absent.
        QVERIFY(!settings().contains(QStringLiteral("mainUseProxy")));
        QVERIFY(!settings().contains(QStringLiteral("mainProxyURL")));
    }

    void setupFailureEndsWithItsAlert()
    {
        Fixture f;
        f.model.addLog(QStringLiteral("start-up line"));
        f.model.setUrlText(QStringLiteral("https://example.com/v"));
        // With the proxy off its text is not checked, so this unusable value does not block the
        // start. It is still stored, as the end of the test shows.
        test::setOption(f.model, &DownloadOptions::proxyURL, QStringLiteral("edited but off"));
        QSignalSpy ended(&f.model, &MainWindowViewModel::downloadTaskEnded);

        f.model.startDownload();
        QVERIFY(f.model.logMessages().size() >= 1);
        // The line added before the start is gone from index 0, which shows that an accepted start
        // begins a new log.
        QVERIFY(test::isLogLine(f.model.logMessages().at(0), QStringLiteral("Preparing your download...")));
        // Keeps the event loop running so the background work can finish. It returns as soon as
        // the condition holds, and 60000 ms is only the upper limit.
        QTRY_VERIFY_WITH_TIMEOUT(!f.model.isDownloadTaskRunning(), 60000);
        QCOMPARE(ended.count(), 1);

        const QStringList log = f.model.logMessages();
        // Three lines guarantee that the last two are separate from the opening one: with 3
        // entries, the indexes checked are 1 and 2.
        QVERIFY(log.size() >= 3);
        QVERIFY(test::isLogLine(log.at(log.size() - 2),
                                QStringLiteral("Required components could not be installed.")));
        QVERIFY(test::isLogLine(log.last(), QStringLiteral("Debug log saved at: ")
                                                + DebugLogger::shared().logFileURL()));
        QVERIFY(!f.model.isDownloading());
        QCOMPARE(f.prompts->alerts.size(), 1);
        QCOMPARE(f.prompts->alerts.at(0).first, QStringLiteral("Setup Failed"));
        QCOMPARE(f.prompts->alerts.at(0).second,
                 QStringLiteral("The app could not install the required components. Please check "
                                "your internet connection and try again."));
        // The connection settings were stored when the checks passed.
        QCOMPARE(settings().value(QStringLiteral("mainProxyURL")).toString(),
                 QStringLiteral("edited but off"));
        QCOMPARE(settings().value(QStringLiteral("mainUseProxy")).toBool(), false);
    }

    void secondStartIsRefusedWhileDownloading()
    {
        Fixture f;
        f.model.setUrlText(QStringLiteral("https://example.com/v"));
        f.model.startDownload();
        // The component check awaits the network, so it cannot answer at once.
        QVERIFY(f.model.isDownloading());
        const QStringList log = f.model.logMessages();
        f.model.startDownload();
        // A refused second start is silent: it neither clears the log nor adds to it.
        QCOMPARE(f.model.logMessages(), log);
        QTRY_VERIFY_WITH_TIMEOUT(!f.model.isDownloadTaskRunning(), 60000);
        // The one alert is the setup failure of the first start. A second pass, or an alert for
        // the refused call, would make it two.
        QCOMPARE(f.prompts->alerts.size(), 1);
    }

    void stopDuringTheComponentCheckEndsQuietly()
    {
        Fixture f;
        f.model.setUrlText(QStringLiteral("https://example.com/v"));
        f.model.startDownload();
        QVERIFY(f.model.isDownloadTaskRunning());
        f.model.stopDownload();
        // The two flags part here: isDownloading() drops at once, while isDownloadTaskRunning()
        // stays true until the component pass has wound down.
        QVERIFY(!f.model.isDownloading());
        QTRY_VERIFY_WITH_TIMEOUT(!f.model.isDownloadTaskRunning(), 60000);

        // The pass goes on after the stop, and its lines (here: the failed
        // installs) still reach the log; the stopped download says no more.
        QStringList log;
        // Drops the 11 characters in front of each message, so that indexOf() and contains() below
        // can match whole lines exactly.
        for (const QString &line : f.model.logMessages())
            log << line.mid(11);
        // indexOf() gives -1 when the line is missing and 0 when it comes first, so requiring more
        // than 0 also demands a line logged before the stop.
        const qsizetype stopped = log.indexOf(QStringLiteral("Download was stopped by the user."));
        QVERIFY2(stopped > 0, qPrintable(log.join(QLatin1Char('\n'))));
        const QStringList afterStop = log.mid(stopped + 1);
        QVERIFY2(!afterStop.filter(QStringLiteral("Could not install download component.")).isEmpty(),
                 qPrintable(log.join(QLatin1Char('\n'))));
        QVERIFY(!log.contains(QStringLiteral("Required components could not be installed.")));
        QVERIFY(f.prompts->alerts.isEmpty());
    }

    void checkComponentsLogsAroundThePass()
    {
        MainWindowViewModel model;
        bool finished = false;
        model.checkComponents().then([&finished] { finished = true; });
        QTRY_VERIFY_WITH_TIMEOUT(finished, 60000);
        const QStringList log = model.logMessages();
        QVERIFY(test::isLogLine(log.first(), QStringLiteral("Checking required components...")));
        // The opening line must appear once in the whole log, not merely come first.
        QCOMPARE(log.filter(QStringLiteral("Checking required components")).size(), 1);
        QVERIFY(test::isLogLine(log.last(), QStringLiteral("Component check completed.")));
        QVERIFY(!model.isDownloading());
    }

    void modelGoneWhileCheckingIsLeftAlone()
    {
        auto *model = new MainWindowViewModel;
        bool finished = false;
        // The callback captures only the local flag, not the model, so it can still run after the
        // model is deleted.
        model->checkComponents().then([&finished] { finished = true; });
        // Deleted before the event loop runs again, so the pass has to finish without its model
        // and still complete the future.
        delete model;
        QTRY_VERIFY_WITH_TIMEOUT(finished, 60000);
    }

    void choosingACookiesFileStoresAllFourSettings()
    {
        Fixture f;
        // Only the folder is made here, so the choice is stored without the file check that
        // startDownload() applies.
        const QString cookies = test::Sandbox::current().makeFolder(QStringLiteral("c"))
            + QStringLiteral("/cookies.txt");
        f.prompts->fileAnswer = cookies;
        test::setOption(f.model, &DownloadOptions::useProxy, true);
        test::setOption(f.model, &DownloadOptions::proxyURL, QStringLiteral("edited, never used"));
        test::setOption(f.model, &DownloadOptions::useCookies, true);
        test::setOption(f.model.downloadOptions(), &DownloadOptions::skipAlreadyDownloaded, true);

        // Choosing the file stores the other edited options along with the path, although no
        // download was started.
        f.model.downloadOptions()->chooseCookiesFile();

        QCOMPARE(f.prompts->fileSuffixes, QStringList{QStringLiteral("txt")});
        QCOMPARE(test::optionsOf(f.model)->options().cookiesFilePath, cookies);
        // A QSettings cannot be copied; this works because the returned object is constructed
        // directly in the variable.
        QSettings stored = settings();
        QCOMPARE(stored.value(QStringLiteral("mainUseProxy")).toBool(), true);
        QCOMPARE(stored.value(QStringLiteral("mainProxyURL")).toString(),
                 QStringLiteral("edited, never used"));
        QCOMPARE(stored.value(QStringLiteral("mainUseCookies")).toBool(), true);
        QCOMPARE(stored.value(QStringLiteral("mainCookiesFilePath")).toString(),
                 cookies);

        // A second model stands in for a restart and sees only what was stored, not the first
        // model's memory.
        MainWindowViewModel restarted;
        QCOMPARE(test::optionsOf(restarted)->options().proxyURL, QStringLiteral("edited, never used"));
        QCOMPARE(test::optionsOf(restarted)->options().cookiesFilePath, cookies);
        QVERIFY(restarted.downloadOptions()->options().skipAlreadyDownloaded);
    }

    void cancelledPanelsChangeNothing()
    {
        Fixture f;
        const QString before = test::optionsOf(f.model)->options().outputPath;
        // No answers were set on the prompts, which stands for a cancelled panel.
        f.model.downloadOptions()->chooseOutputFolder();
        f.model.downloadOptions()->chooseCookiesFile();
        // The folder panel opens at the current output folder.
        QCOMPARE(f.prompts->folderPanelStarts, QStringList{before});
        QCOMPARE(test::optionsOf(f.model)->options().outputPath, before);
        QCOMPARE(test::optionsOf(f.model)->options().cookiesFilePath, QString());
        QVERIFY(!settings().contains(QStringLiteral("mainCookiesFilePath")));
    }

    void choosingAFolderStoresNothing()
    {
        Fixture f;
        const QString folder = test::Sandbox::current().makeFolder(QStringLiteral("out"));
        f.prompts->folderAnswer = folder;
        f.model.downloadOptions()->chooseOutputFolder();
        QCOMPARE(test::optionsOf(f.model)->options().outputPath, folder);
        // Looks for "main" anywhere in a key, so a setting stored under a new key with that text
        // would also be noticed.
        QVERIFY(settings().allKeys().filter(QStringLiteral("main")).isEmpty());
        MainWindowViewModel restarted;
        QCOMPARE(test::optionsOf(restarted)->options().outputPath, test::Sandbox::current().downloadsFolder());
    }

    void stopWhenIdleOnlyLogs()
    {
        Fixture f;
        f.model.stopDownload();
        // A count of 1 also shows that a new model starts with an empty log.
        QCOMPARE(f.model.logMessages().size(), 1);
        QVERIFY(test::isLogLine(f.model.logMessages().at(0),
                                QStringLiteral("Download was stopped by the user.")));
        QVERIFY(f.prompts->alerts.isEmpty());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it
// for the meta-object code to see the full class.
VEXLO_TEST_MAIN(MainWindowViewModelTest)
#include "tst_main_window_view_model.moc"
