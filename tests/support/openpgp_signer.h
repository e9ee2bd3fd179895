#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vexlo::test {

// An OpenPGP signing key made at test time with gpg, in a keyring folder of
// its own (its agent is stopped when the signer goes). It stands in for
// yt-dlp's release key.
class OpenPgpSigner
{
public:
    explicit OpenPgpSigner(const QString &name = QStringLiteral("Vexlo test release key"));
    ~OpenPgpSigner();
    OpenPgpSigner(const OpenPgpSigner &) = delete;
    OpenPgpSigner &operator=(const OpenPgpSigner &) = delete;

    // The armored public key, and a file that holds it.
    QByteArray publicKey() const { return m_publicKey; }
    QString publicKeyFile() const { return m_publicKeyFile; }
    QString fingerprint() const { return m_fingerprint; }

    // A binary detached signature of `data`, as yt-dlp's release makes it.
    QByteArray sign(const QByteArray &data) const;

private:
    QByteArray gpg(const QStringList &arguments, const QByteArray &input = {}) const;

    QTemporaryDir m_home;
    QByteArray m_publicKey;
    QString m_publicKeyFile;
    QString m_fingerprint;
};

} // namespace vexlo::test
