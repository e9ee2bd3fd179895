/*
 * Checks how SupportFailure::from turns an error's domain and code into one sentence for the user,
 * with the code in brackets for support. Each table row gives a domain, a code and the complete
 * expected message; the tag reads Network, Storage or System for the UrlLoading, Storage and Posix
 * domains. A code counts only within its domain, and one without a sentence of its own gets the
 * general one, still with its number. The other tests cover values that already are a
 * SupportFailure and an error of the application itself.
 */
#include "engine/ytdlp_error.h"
#include "storage/support_failure.h"
#include "support/test_sandbox.h"

#include <QCoreApplication>

#include <cerrno>

using namespace vexlo;

// Lets the test table carry ErrorDomain in a QVariant. The macro belongs at global scope, ahead of
// the first use of the type in a column.
Q_DECLARE_METATYPE(vexlo::ErrorDomain)

class TestSupportFailure : public QObject
{
    Q_OBJECT
private slots:
    void sentenceAndCode_data();
    void sentenceAndCode();
    void supportFailureComesBackUnchanged();
    void applicationErrorFallsToTheLastRow();
};

void TestSupportFailure::sentenceAndCode_data()
{
    QTest::addColumn<ErrorDomain>("domain");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    using D = ErrorDomain;
    // Shared by Storage and Posix rows: the sentence follows the cause, and the tag tells the
    // domains apart.
    const QString denied = "The system denied access. Check permissions for Vexlo's data folder.";
    const QString space = "There is not enough free disk space.";
    const QString incomplete =
        "The server returned an incomplete or incompatible component. Please contact support.";
    const QString unreachable =
        "The server address could not be reached. Check your connection or network filter.";
    const QString secure = "A secure connection could not be established. Check your "
                           "computer's date and network settings.";
    const QString other = "The operation could not finish. Share this code with support.";

    QTest::newRow("timed out") << D::UrlLoading << -1001
        << "The server took too long to respond. Please try again. [Network -1001]";
    QTest::newRow("offline") << D::UrlLoading << -1009 << "There is no internet connection. [Network -1009]";
    QTest::newRow("host not found") << D::UrlLoading << -1003 << unreachable + " [Network -1003]";
    QTest::newRow("dns failed") << D::UrlLoading << -1006 << unreachable + " [Network -1006]";
    QTest::newRow("connection refused") << D::UrlLoading << -1004 << unreachable + " [Network -1004]";
    QTest::newRow("tls failed") << D::UrlLoading << -1200 << secure + " [Network -1200]";
    QTest::newRow("untrusted certificate") << D::UrlLoading << -1202 << secure + " [Network -1202]";
    QTest::newRow("storage write denied") << D::Storage << 513 << denied + " [Storage 513]";
    QTest::newRow("storage read denied") << D::Storage << 257 << denied + " [Storage 257]";
    // The expected tag is built from the errno constant because its number belongs to the
    // platform.
    QTest::newRow("posix EACCES") << D::Posix << EACCES << denied + QString(" [System %1]").arg(EACCES);
    QTest::newRow("posix EPERM") << D::Posix << EPERM << denied + QString(" [System %1]").arg(EPERM);
    QTest::newRow("storage out of space") << D::Storage << 640 << space + " [Storage 640]";
    QTest::newRow("posix ENOSPC") << D::Posix << ENOSPC << space + QString(" [System %1]").arg(ENOSPC);
#ifdef EBADARCH
    // macOS defines EBADARCH and Linux does not, so the row exists only where the constant does.
    // Both systems use 86, here for EBADARCH and there for ESTRPIPE, so matching the bare number
    // would show Linux users a processor message.
    QTest::newRow("bad processor") << D::Posix << EBADARCH
        << QString("This component does not support this Mac's processor. Please contact support. [System %1]").arg(EBADARCH);
#endif
#ifdef ESTRPIPE
    // Linux's 86 is a broken stream pipe, no processor at all.
    QTest::newRow("ESTRPIPE") << D::Posix << ESTRPIPE << other + QString(" [System %1]").arg(ESTRPIPE);
#endif
    QTest::newRow("exec format") << D::Posix << ENOEXEC
        << QString("The downloaded component is not a runnable program for this system. Please contact support. [System %1]").arg(ENOEXEC);
    QTest::newRow("cannot decode") << D::UrlLoading << -1016 << incomplete + " [Network -1016]";
    QTest::newRow("zero bytes") << D::UrlLoading << -1014 << incomplete + " [Network -1014]";
    // Unlike -1016 and -1014, which share the sentence about an incomplete component, -1011 falls
    // to the general one.
    QTest::newRow("bad server response") << D::UrlLoading << -1011 << other + " [Network -1011]";
    QTest::newRow("unknown network code") << D::UrlLoading << -1234 << other + " [Network -1234]";
    QTest::newRow("other storage code") << D::Storage << 512 << other + " [Storage 512]";
    QTest::newRow("posix ENOENT") << D::Posix << 2 << other + " [System 2]";
    // Numbers must not carry their meaning across domains: -1009 is offline for UrlLoading but not
    // here, 13 is EACCES for Posix but not for UrlLoading, and 28 is ENOSPC for Posix while
    // Storage reports a full disk as 640.
    QTest::newRow("url code in the posix domain") << D::Posix << -1009 << other + " [System -1009]";
    QTest::newRow("posix code in the url domain") << D::UrlLoading << 13 << other + " [Network 13]";
    QTest::newRow("storage code 28 is not disk space") << D::Storage << 28 << other + " [Storage 28]";
}

void TestSupportFailure::sentenceAndCode()
{
    QFETCH(ErrorDomain, domain);
    QFETCH(int, code);
    QFETCH(QString, message);
    // Comparing the whole message also shows that "platform text" does not reach the user.
    const SupportFailure failure = SupportFailure::from(Error(domain, code, "platform text"));
    QCOMPARE(failure.message(), message);
    QCOMPARE(failure.description(), message);
}

void TestSupportFailure::supportFailureComesBackUnchanged()
{
    // Its [HTTP 404] tag is none of the three in the table above, so a second lookup of the code
    // would show.
    const SupportFailure original("The download server refused or could not complete the request. [HTTP 404]");
    QCOMPARE(SupportFailure::from(original).message(), original.message());
    // Also when it travelled as a plain error value.
    const Error asError = original;
    QCOMPARE(SupportFailure::from(asError).message(), original.message());
    QCOMPARE(SupportFailure::from(SupportFailure::from(asError)).message(), original.message());
}

void TestSupportFailure::applicationErrorFallsToTheLastRow()
{
    // The application's own domain is shown as System, the same tag as Posix, with the enum's
    // number as the code.
    const Error error = makeError(YtdlpError::downloadFailed);
    QCOMPARE(SupportFailure::from(error).message(),
             QString("The operation could not finish. Share this code with support. [System %1]")
                 .arg(int(YtdlpError::downloadFailed)));
}

VEXLO_TEST_MAIN(TestSupportFailure)
#include "tst_support_failure.moc"
