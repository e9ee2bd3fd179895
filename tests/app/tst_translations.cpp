#include "app/app_translations.h"
#include "storage/debug_logger.h"
#include "support/test_sandbox.h"

#include <QFile>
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
    static QString menuText() { return QCoreApplication::translate("AppMenu", "&File"); }

    static void removeTranslations()
    {
        for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

    static QString debugLog()
    {
        DebugLogger::shared().waitUntilWritten();
        QFile log(DebugLogger::shared().logFilePath());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

private slots:
    void cleanup() { removeTranslations(); }

    void loadsTheSystemLanguage()
    {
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

    void englishNeedsNoFile()
    {
        const TranslationsLoad load = installTranslations(
            *qApp, {QStringLiteral("en-US"), QStringLiteral("en")}, translationFolders());
        QVERIFY(load.file.isEmpty());
        QVERIFY(load.problem.isEmpty());
        QCOMPARE(menuText(), QStringLiteral("&File"));
    }

    void unusableFilesLeaveEnglish_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("present");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("damaged") << QByteArray("<TS version=\"2.1\"><context>not compiled") << true;
        QFile pseudo(QDir(qEnvironmentVariable("VEXLO_TRANSLATIONS")).filePath(QStringLiteral("vexlo_en_XA.qm")));
        QVERIFY(pseudo.open(QIODevice::ReadOnly));
        QTest::newRow("cut short") << pseudo.readAll().left(40) << true;
    }

    void unusableFilesLeaveEnglish()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, present);
        const QString folder = test::Sandbox::current().makeFolder(QString::fromLatin1(QTest::currentDataTag()));
        if (present) {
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
        QVERIFY(qApp->findChildren<QTranslator *>().isEmpty());
        QVERIFY2(debugLog().contains(load.problem), qPrintable(load.problem));
    }
};

VEXLO_TEST_MAIN(TranslationsTest)
#include "tst_translations.moc"
