#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace vexlo::test {

// A certificate authority of its own and a server certificate it signed for
// 127.0.0.1 (IP SAN) and localhost, made with the openssl command at test
// time. Nothing is trusted until trustInThisProcess() is called, and then
// only inside this test process.
class TestCa
{
public:
    // Made once per name and process; a test failure ends the process.
    static const TestCa &get(const QString &name = QStringLiteral("Vexlo Test CA"));

    // Adds the CA to the default TLS configuration of this process.
    void trustInThisProcess() const;

    QSslCertificate caCertificate;
    QSslCertificate serverCertificate;
    QSslKey serverKey;
};

} // namespace vexlo::test
