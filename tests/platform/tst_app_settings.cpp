// The settings file holds links, paths and proxy addresses: it is the
// user's alone, also when an older version left it readable, and after Qt
// has rewritten it.
#include "platform/app_settings.h"
#include "support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest/QtTest>

#include <sys/stat.h>

using namespace vexlo;

class AppSettingsTest : public QObject
{
    Q_OBJECT

private:
    static int modeOf(const QString &path)
    {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return -1;
        return int(st.st_mode & 07777);
    }

private slots:
    void settingsFileIsPrivate()
    {
        // As an older version left it: 0644 in a 0755 folder.
        const QString file = QSettings(QStringLiteral("Kitra"), QStringLiteral("Vexlo")).fileName();
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("[General]\nmainProxyURL=http://u:p@10.0.0.1:3128\n");
        old.close();
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
        QVERIFY(::chmod(QFile::encodeName(QFileInfo(file).path()).constData(), 0755) == 0);

        QSettings settings = appSettings();
        QCOMPARE(modeOf(file), 0600);
        QCOMPARE(modeOf(QFileInfo(file).path()), 0700);
        settings.setValue(QStringLiteral("bulkProxyURL"), QStringLiteral("x"));
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
        QCOMPARE(modeOf(file), 0600);
        QCOMPARE(appSettings().value(QStringLiteral("mainProxyURL")).toString(),
                 QStringLiteral("http://u:p@10.0.0.1:3128"));
    }
};

VEXLO_TEST_MAIN(AppSettingsTest)
#include "tst_app_settings.moc"
