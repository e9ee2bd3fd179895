/*
 * Drives the gpg command line to make a key and sign data with it. The constructor generates the
 * key, looks up its fingerprint, and exports the public half to memory and to a file; sign() then
 * selects the key by that fingerprint. A failed gpg run ends the process, so callers need not
 * check for errors.
 */
#include "support/openpgp_signer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace vexlo::test {

namespace {

// Starts from the system environment so that PATH and the like survive; only the keyring folder is
// replaced.
QProcessEnvironment gpgEnvironment(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GNUPGHOME"), home);
    return environment;
}

} // namespace

OpenPgpSigner::OpenPgpSigner(const QString &name)
    // Short: the agent's socket path must fit a socket address.
    : m_home(QDir::tempPath() + QStringLiteral("/vxpgp-XXXXXX"))
{
    QFile::setPermissions(m_home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Ed25519: made in a moment, unlike an RSA key.
    gpg({QStringLiteral("--passphrase"), QString(), QStringLiteral("--pinentry-mode"),
         QStringLiteral("loopback"), QStringLiteral("--quick-generate-key"),
         name + QStringLiteral(" <release@vexlo.invalid>"), QStringLiteral("ed25519"),
         QStringLiteral("sign"), QStringLiteral("never")});
    const QByteArray listing =
        gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-keys")});
    // The first "fpr" record belongs to the primary key. Its fingerprint is the tenth
    // colon-separated field, index 9; a shorter line gives an empty value, which the check below
    // catches.
    for (const QByteArray &line : listing.split('\n')) {
        if (line.startsWith("fpr:")) {
            m_fingerprint = QString::fromLatin1(line.split(':').value(9));
            break;
        }
    }
    if (m_fingerprint.isEmpty())
        qFatal("gpg made no key");
    m_publicKey = gpg({QStringLiteral("--armor"), QStringLiteral("--export"), m_fingerprint});
    m_publicKeyFile = m_home.path() + QStringLiteral("/release-key.asc");
    QFile file(m_publicKeyFile);
    // Comparing sizes catches a short write. The file is closed when the constructor returns, so
    // readers then find it complete.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_publicKey) != m_publicKey.size())
        qFatal("cannot write the public key");
}

OpenPgpSigner::~OpenPgpSigner()
{
    // gpg leaves its agent running in the background. It is stopped here, while the folder with
    // its socket still exists.
    QProcess stop;
    stop.setProcessEnvironment(gpgEnvironment(m_home.path()));
    stop.start(QStringLiteral("gpgconf"), {QStringLiteral("--kill"), QStringLiteral("gpg-agent")});
    stop.waitForFinished(10000);
}

QByteArray OpenPgpSigner::sign(const QByteArray &data) const
{
    return gpg({QStringLiteral("--local-user"), m_fingerprint, QStringLiteral("--detach-sign"),
                QStringLiteral("--output"), QStringLiteral("-")},
               data);
}

QByteArray OpenPgpSigner::gpg(const QStringList &arguments, const QByteArray &input) const
{
    QProcess process;
    process.setProcessEnvironment(gpgEnvironment(m_home.path()));
    QStringList all{QStringLiteral("--batch"), QStringLiteral("--no-tty"), QStringLiteral("--quiet")};
    all << arguments;
    process.start(QStringLiteral("gpg"), all);
    if (!process.waitForStarted(10000))
        qFatal("gpg could not start: is the gpg package installed?");
    process.write(input);
    // Signals end of input; without it, a signing run would wait for more data until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        qFatal("gpg %s failed: %s", qPrintable(arguments.join(QLatin1Char(' '))),
               process.readAllStandardError().constData());
    // Only standard output is returned, so gpg's messages cannot mix with a binary signature.
    return process.readAllStandardOutput();
}

} // namespace vexlo::test
