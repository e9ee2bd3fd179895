// A proxy's password with a real Secret Service (gnome-keyring-daemon on a
// private session bus) and after it has gone: in the store and out of the
// settings file, or in the owner-only settings file when no store answers;
// a clear-text password from an older version moves into the store.
#include "options/download_options_model.h"
#include "platform/secret_store.h"
#include "platform/settings_keys.h"
#include "support/option_edits.h"
#include "support/test_sandbox.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QCoroTask>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest/QtTest>

using namespace vexlo;

namespace {

const QString withPassword = QStringLiteral("http://vexlo:pa55-w0rd@127.0.0.1:3128, socks5://10.0.0.2:1080");
const QString withoutPassword = QStringLiteral("http://vexlo@127.0.0.1:3128, socks5://10.0.0.2:1080");

// A bus that starts nothing by itself: no Secret Service unless the test
// runs one.
const char busConfig[] = R"(<busconfig>
  <type>session</type>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

SettingKey<QString> mainProxy()
{
    return {QStringLiteral("mainProxyURL"), QString()};
}

} // namespace

class TestSecretStore : public QObject
{
    Q_OBJECT

    QProcess m_bus;
    QProcess m_keyring;
    QProcessEnvironment m_environment;

    // What the store holds for the main window's proxy, asked with the
    // desktop's own tool.
    QString lookedUp() const
    {
        QProcess tool;
        tool.setProcessEnvironment(m_environment);
        tool.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"),
                                                   QStringLiteral("Vexlo"), QStringLiteral("user"),
                                                   mainProxy().name});
        tool.waitForFinished(10000);
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    // A fresh window's options, once the passwords have come back.
    static QString restored()
    {
        DownloadOptionsModel model({QStringLiteral("main")});
        QSignalSpy spy(&model, &DownloadOptionsModel::proxyPasswordsRestored);
        if (model.proxyPasswordsPending())
            spy.wait(10000);
        return model.options().proxyURL;
    }

private slots:
    void initTestCase()
    {
        const QString folder = test::Sandbox::current().makeFolder(QStringLiteral("bus"));
        const QString config = folder + QStringLiteral("/bus.conf");
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(busConfig).replace("@SOCKET@", QFile::encodeName(folder + QStringLiteral("/socket"))));
        file.close();
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                    QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(m_bus.waitForStarted(10000));
        while (!m_bus.canReadLine() && m_bus.waitForReadyRead(10000)) {
        }
        const QByteArray address = m_bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
            QSKIP("gnome-keyring is not installed (scripts/setup-debian.sh installs it).");
        const QString runtime = test::Sandbox::current().makeFolder(QStringLiteral("runtime"));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        m_environment = QProcessEnvironment::systemEnvironment();
        m_keyring.setProcessEnvironment(m_environment);
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                         QStringLiteral("--components=secrets")});
        QVERIFY(m_keyring.waitForStarted(10000));
        // The login keyring is made with this password, and unlocked.
        m_keyring.write("keyring-password");
        m_keyring.closeWriteChannel();
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                     QStringLiteral("org.freedesktop.secrets")),
                                 10000);
    }

    void cleanupTestCase()
    {
        m_keyring.kill();
        m_keyring.waitForFinished(5000);
        m_bus.kill();
        m_bus.waitForFinished(5000);
    }

    void splitTakesOutOnlyPasswords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("none") << QStringLiteral("127.0.0.1:3128") << QStringLiteral("127.0.0.1:3128");
        QTest::newRow("user alone") << QStringLiteral("http://u@h:1") << QStringLiteral("http://u@h:1");
        QTest::newRow("scheme") << QStringLiteral("http://u:p@h:1/") << QStringLiteral("http://u@h:1/");
        QTest::newRow("no scheme") << QStringLiteral("u:p%40x@h:1") << QStringLiteral("u@h:1");
        QTest::newRow("a list") << withPassword << withoutPassword;
        QTest::newRow("at in the path") << QStringLiteral("http://h:1/a:b@c") << QStringLiteral("http://h:1/a:b@c");
    }

    void splitTakesOutOnlyPasswords()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        const ProxyText split = splitProxyPasswords(text);
        QCOMPARE(split.withoutPasswords, kept);
        QCOMPARE(split.hadPassword, text != kept);
    }

    // With a store: the password is in it, not in the settings file, and
    // comes back; taking it out of the text takes it out of the store.
    void passwordGoesToTheStore()
    {
        {
            DownloadOptionsModel model({QStringLiteral("main")});
            test::setOption(model, &DownloadOptions::proxyURL, withPassword);
            model.store();
            QTRY_COMPARE_WITH_TIMEOUT(settings::get(mainProxy()), withoutPassword, 10000);
        }
        settings::flush();
        QVERIFY(!readAll(settings::fileName()).contains("pa55"));
        QCOMPARE(lookedUp(), withPassword);
        QCOMPARE(restored(), withPassword);

        {
            DownloadOptionsModel model({QStringLiteral("main")});
            QCoro::waitFor(model.waitForProxyPasswords());
            test::setOption(model, &DownloadOptions::proxyURL, withoutPassword);
            model.store();
            QTRY_VERIFY_WITH_TIMEOUT(lookedUp().isEmpty(), 10000);
        }
        QCOMPARE(restored(), withoutPassword);
    }

    // A window that saves, or starts a download, before the store has
    // given the password back neither loses it nor goes without it.
    void earlySaveKeepsThePassword()
    {
        {
            DownloadOptionsModel model({QStringLiteral("main")});
            test::setOption(model, &DownloadOptions::proxyURL, withPassword);
            model.store();
            QTRY_COMPARE_WITH_TIMEOUT(lookedUp(), withPassword, 10000);
        }
        DownloadOptionsModel model({QStringLiteral("main")});
        QVERIFY(model.proxyPasswordsPending());
        QCOMPARE(model.options().proxyURL, withoutPassword);
        model.store();
        QCoro::waitFor(model.waitForProxyPasswords());
        QCOMPARE(model.options().proxyURL, withPassword);
        QTest::qWait(500);
        QCOMPARE(lookedUp(), withPassword);
        QCOMPARE(restored(), withPassword);
    }

    // A settings file of an older version holds the password in clear.
    void clearPasswordMovesToTheStore()
    {
        settings::set(mainProxy(), withPassword);
        settings::flush();
        QCOMPARE(restored(), withPassword);
        settings::flush();
        QCOMPARE(settings::get(mainProxy()), withoutPassword);
        QVERIFY(!readAll(settings::fileName()).contains("pa55"));
        QCOMPARE(lookedUp(), withPassword);
    }

    // Once no store answers, the owner-only settings file keeps it all.
    void withoutAStoreTheSettingsFileKeepsIt()
    {
        m_keyring.kill();
        m_keyring.waitForFinished(5000);
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.secrets")));
        {
            DownloadOptionsModel model({QStringLiteral("main")});
            test::setOption(model, &DownloadOptions::proxyURL, withPassword);
            model.store();
            QTRY_COMPARE_WITH_TIMEOUT(settings::get(mainProxy()), withPassword, 10000);
        }
        settings::flush();
        QVERIFY(readAll(settings::fileName()).contains("pa55-w0rd"));
        QCOMPARE(QFileInfo(settings::fileName()).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(restored(), withPassword);
        QCOMPARE(settings::get(mainProxy()), withPassword);
    }
};

VEXLO_TEST_MAIN(TestSecretStore)
#include "tst_secret_store.moc"
