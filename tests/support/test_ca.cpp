/*
 * Makes a certificate authority and a server certificate by running openssl in a temporary folder,
 * then loads the results into Qt's TLS types. TestCa::get() builds a set on the first request for
 * a name and hands out the same one afterwards. Trust is a separate step that changes the
 * process's default TLS configuration. Any failure while making the files ends the process.
 */
#include "support/test_ca.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <memory>

namespace vexlo::test {

namespace {

// Runs in `folder`, so the arguments can use bare file names. A program that cannot start also
// makes waitForFinished() return false and ends here. Merged channels put all of openssl's output
// into the failure message.
void openssl(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        qFatal("openssl %s failed: %s", qPrintable(arguments.join(QLatin1Char(' '))),
               process.readAll().constData());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// The order is fixed: the CA key and certificate, the server key and its request, then the CA's
// signature on that request. Everything is read into memory before `dir` goes out of scope and
// deletes the files, private keys included.
TestCa make(const QString &name)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vexlo-ca-XXXXXX"));
    if (!dir.isValid())
        qFatal("cannot make a folder for the test CA");
    const QString folder = dir.path();
    // Shared by both key pairs. "-nodes" leaves the keys unencrypted, so they load below without a
    // passphrase.
    const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    openssl(folder, QStringList{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-new")} + ecKey
                        + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                      QStringLiteral("ca.crt"), QStringLiteral("-days"), QStringLiteral("30"),
                                      QStringLiteral("-subj"), QStringLiteral("/CN=") + name,
                                      QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                      QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
    openssl(folder, QStringList{QStringLiteral("req"), QStringLiteral("-new")} + ecKey
                        + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                                      QStringLiteral("server.csr"), QStringLiteral("-subj"),
                                      QStringLiteral("/CN=127.0.0.1")});
    QFile extensions(folder + QStringLiteral("/server.ext"));
    if (!extensions.open(QIODevice::WriteOnly))
        qFatal("cannot write the certificate extensions");
    extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                     "basicConstraints=CA:FALSE\n"
                     "keyUsage=critical,digitalSignature,keyEncipherment\n"
                     "extendedKeyUsage=serverAuth\n");
    // Flushes the buffered text to disk before openssl, a separate process, reads it.
    extensions.close();
    openssl(folder, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                     QStringLiteral("-CA"), QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                     QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.crt"),
                     QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-extfile"),
                     QStringLiteral("server.ext")});

    TestCa ca;
    ca.caCertificate = QSslCertificate(readFile(folder + QStringLiteral("/ca.crt")), QSsl::Pem);
    ca.serverCertificate = QSslCertificate(readFile(folder + QStringLiteral("/server.crt")), QSsl::Pem);
    // The algorithm must agree with the key type in `ecKey`; change both together, or the key
    // loads as null and the check below stops the run.
    ca.serverKey = QSslKey(readFile(folder + QStringLiteral("/server.key")), QSsl::Ec, QSsl::Pem);
    if (ca.caCertificate.isNull() || ca.serverCertificate.isNull() || ca.serverKey.isNull())
        qFatal("the test certificates could not be loaded");
    return ca;
}

} // namespace

const TestCa &TestCa::get(const QString &name)
{
    // The hash holds pointers, so a reference returned earlier stays valid when another name makes
    // the hash grow. The hash has no lock, so calls must not overlap on several threads.
    static QHash<QString, std::shared_ptr<TestCa>> made;
    auto &entry = made[name];
    if (!entry)
        entry = std::make_shared<TestCa>(make(name));
    return *entry;
}

void TestCa::trustInThisProcess() const
{
    // defaultConfiguration() returns a copy, so the change counts only once it is set back. The
    // check keeps repeated calls from adding the same CA twice. Sockets take the default when they
    // are created, so call this before making them.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (configuration.caCertificates().contains(caCertificate))
        return;
    configuration.addCaCertificate(caCertificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

} // namespace vexlo::test
