/*
 * Takes a settings file in the older layout through a full round: it is copied into place, read
 * through the option models and the typed keys, stored again and compared byte for byte, then
 * changed, and finally made impossible to write. The models and the keys work on one settings
 * store, shared by the whole process and backed by one file. Qt Test runs the slots in the order
 * they are declared, and each finds what the one before left. The read and the byte comparison
 * therefore have to stay ahead of the tests that change the proxy and the website address.
 */
#include "options/download_options_model.h"
#include "platform/settings_keys.h"
#include "support/option_edits.h"
#include "support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtTest/QtTest>

#include <unistd.h>

using namespace vexlo;

namespace {

// Written with the QSettings calls and value types the windows and the
// installer used before the settings module, so an old file must read and
// write back unchanged.
const QString oldFile = QStringLiteral(VEXLO_TEST_SOURCE_DIR "/platform/fixtures/settings-before-module.conf");

// A file that cannot be opened gives the same empty array as an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // In place before anything reads the settings.
        const QString path = QSettings(QStringLiteral("Kitra"), QStringLiteral("Vexlo")).fileName();
        // QFile::copy creates no folders, so the parent has to exist first.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        // QFile::copy refuses to overwrite, so this also fails if a settings file is already
        // there.
        QVERIFY(QFile::copy(oldFile, path));
    }

    void oldFileReadsAsItWasWritten()
    {
        DownloadOptionsModel main({QStringLiteral("main")});
        QVERIFY(main.options().useProxy);
        // QSettings reads an unquoted comma in an INI value as a list separator, so this value
        // must come back as one string, not as two.
        QCOMPARE(main.options().proxyURL, QStringLiteral("proxy.example:8080, socks5://10.0.0.2:1080"));
        QVERIFY(!main.options().useCookies);
        QCOMPARE(main.options().cookiesFilePath, QStringLiteral("/home/user/cookies file.txt"));
        // The main window never stores its folder.
        QCOMPARE(main.options().outputPath, test::Sandbox::current().downloadsFolder());

        // Made with a second value of true, this model takes its folder from the file, where main
        // falls back to the downloads folder.
        DownloadOptionsModel bulk({QStringLiteral("bulk"), true});
        QCOMPARE(bulk.options().outputPath, QStringLiteral("/srv/downloads/Bulk, one"));
        QVERIFY(!bulk.options().useProxy);
        QCOMPARE(bulk.options().proxyURL, QString());
        QVERIFY(bulk.options().useCookies);
        QCOMPARE(bulk.options().cookiesFilePath, QStringLiteral("/home/user/cookies.txt"));

        QCOMPARE(settings::get(setting_keys::componentValidation(QStringLiteral("ffmpeg"))),
                 QStringLiteral("2048-1700000000"));
        QCOMPARE(settings::get(setting_keys::componentVersion(QStringLiteral("yt-dlp"))),
                 QStringLiteral("2024.02.02"));
        QCOMPARE(settings::get(setting_keys::componentRelease(QStringLiteral("yt-dlp"))),
                 QByteArray(R"({"tag_name":"2024.02.02","assets":[]})"));
        QCOMPARE(settings::get(setting_keys::componentReleaseETag(QStringLiteral("yt-dlp"))),
                 QByteArray(R"(W/"etag-1")"));
        QCOMPARE(settings::get(setting_keys::aboutWebsiteURL), QStringLiteral("https://example.org/vexlo"));
        // Absent keys mean their defaults.
        QCOMPARE(settings::get(setting_keys::componentVersion(QStringLiteral("deno"))), QString());
        // get cannot tell a missing entry from one that holds its default, so absence is asked for
        // with contains.
        QVERIFY(!settings::contains(setting_keys::componentsPrimaryHostURL.name));
    }

    // Nothing is edited between load and store, so a value that changed its type, quoting or place
    // in the file would show up as a byte difference.
    void storingTheSameValuesWritesTheSameFile()
    {
        DownloadOptionsModel main({QStringLiteral("main")});
        DownloadOptionsModel bulk({QStringLiteral("bulk"), true});
        main.store();
        bulk.store();
        const QString ytdlp = QStringLiteral("yt-dlp");
        settings::set(setting_keys::componentRelease(ytdlp), settings::get(setting_keys::componentRelease(ytdlp)));
        settings::set(setting_keys::componentReleaseETag(ytdlp),
                      settings::get(setting_keys::componentReleaseETag(ytdlp)));
        settings::set(setting_keys::componentVersion(ytdlp), settings::get(setting_keys::componentVersion(ytdlp)));
        settings::flush();
        QVERIFY(settings::lastWriteSucceeded());
        QCOMPARE(readAll(settings::fileName()), readAll(oldFile));
    }

    void aChangeIsReadAtOnceAndReachesTheFile()
    {
        // The main model stores its proxy under this same name; the failed write test below finds
        // the model's value there.
        const SettingKey<QString> key{QStringLiteral("mainProxyURL"), QString()};
        // A burst of changes: every read sees the latest, the file ends with it.
        for (int i = 0; i < 200; ++i) {
            settings::set(key, QStringLiteral("p%1:8080").arg(i));
            QCOMPARE(settings::get(key), QStringLiteral("p%1:8080").arg(i));
        }
        // With the entry gone, get falls back from the address in the old file to the default
        // carried by the key.
        settings::remove(setting_keys::aboutWebsiteURL.name);
        QCOMPARE(settings::get(setting_keys::aboutWebsiteURL), QStringLiteral("https://vexlo.app"));
        settings::flush();
        const QByteArray file = readAll(settings::fileName());
        // The line breaks on both sides pin the whole line: the loop ends at i = 199, and the
        // value is written without quotes.
        QVERIFY2(file.contains("\nmainProxyURL=p199:8080\n"), file.constData());
        QVERIFY(!file.contains("aboutWebsiteURL"));
        // And a fresh read of the file gives the same.
        settings::reload();
        QCOMPARE(settings::get(key), QStringLiteral("p199:8080"));
    }

    // A write that fails is said in the window that made the change; what
    // it held stays in memory and goes with the next write.
    void failedWriteIsSaidAndRetried_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("a folder in the file's place") << false;
        QTest::newRow("read-only settings folder") << true;
    }

    // Blocks the file, stores through one model and expects the problem on that model alone, then
    // unblocks it and lets an unrelated change trigger the next write.
    void failedWriteIsSaidAndRetried()
    {
        QFETCH(bool, readOnlyFolder);
        if (readOnlyFolder && ::geteuid() == 0)
            QSKIP("Permissions do not bind root.");
        // Writes out what earlier tests left, so that before holds it and the failure below can
        // only come from the store that follows.
        settings::flush();
        const QString file = settings::fileName();
        const QString folder = QFileInfo(file).absolutePath();
        const QByteArray before = readAll(file);
        if (readOnlyFolder) {
            // Read and execute keep the file reachable, but without write permission nothing can
            // be created or replaced in the folder.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else {
            // A folder cannot be made under this name while the file still has it.
            QVERIFY(QFile::remove(file));
            QVERIFY(QDir().mkpath(file));
        }
        DownloadOptionsModel main({QStringLiteral("main")});
        DownloadOptionsModel other({QStringLiteral("bulk"), true});
        test::setOption(main, &DownloadOptions::proxyURL, QStringLiteral("retried.example:3128"));
        main.store();
        // Waits with the event loop running, since the problem may be reported after store has
        // returned.
        QTRY_VERIFY(!main.saveProblem().isEmpty());
        QVERIFY2(main.saveProblem().startsWith(QLatin1String("Your settings could not be saved: ")),
                 qPrintable(main.saveProblem()));
        QVERIFY(!settings::lastWriteSucceeded());
        QCOMPARE(settings::value(QStringLiteral("mainProxyURL")).toString(),
                 QStringLiteral("retried.example:3128"));
        // This model stored nothing, so the failure is not reported on it.
        QVERIFY(other.saveProblem().isEmpty());

        if (readOnlyFolder) {
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner));
        } else {
            QVERIFY(QDir(file).removeRecursively());
            QFile restored(file);
            QVERIFY(restored.open(QIODevice::WriteOnly));
            // These bytes predate the failed store, so the retried proxy can reach the file only
            // from memory.
            restored.write(before);
        }
        // A different key is set and main is not stored again: the proxy in the file then shows
        // that a later write carries the failed change along, and the problem on main clears
        // without another call to it.
        settings::set(setting_keys::aboutWebsiteURL, QStringLiteral("https://example.org/next"));
        settings::flush();
        QTRY_VERIFY(main.saveProblem().isEmpty());
        QVERIFY(settings::lastWriteSucceeded());
        const QByteArray written = readAll(file);
        QVERIFY2(written.contains("mainProxyURL=retried.example:3128"), written.constData());
        QVERIFY(written.contains("example.org/next"));
    }
};

VEXLO_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
