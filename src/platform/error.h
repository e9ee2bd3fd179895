#pragma once

#include <QString>
#include <exception>

namespace vexlo {

// The domains an error can come from; they decide the support code category.
enum class ErrorDomain {
    UrlLoading,   // network transport and HTTP client failures
    Posix,        // errno values
    Storage,      // file reading and writing
    Application,  // a failure of no enumeration (an unexpected exception)
    Support,      // a finished support sentence (SupportFailure)
    // One per error enumeration, so that cases of two enumerations at the
    // same position never compare equal.
    Download,     // YtdlpError
    MediaCutter,  // MediaCutterError
};

// One error value for the whole application: a domain, an integer code and a
// user-facing description. Operations that fail throw it; models catch it.
class Error : public std::exception
{
public:
    Error() = default;
    Error(ErrorDomain domain, int code, QString description);

    ErrorDomain domain() const { return m_domain; }
    int code() const { return m_code; }
    // The text shown to the user.
    const QString &description() const { return m_description; }
    const char *what() const noexcept override;

    // The same case of the same domain; the texts play no part.
    bool operator==(const Error &other) const
    {
        return m_domain == other.m_domain && m_code == other.m_code;
    }
    // A finer kind inside one case (a download failure's row), for the
    // errors that carry one; 0 for none.
    int detail() const { return m_detail; }
    Error withDetail(int detail) const
    {
        Error copy = *this;
        copy.m_detail = detail;
        return copy;
    }

    static Error urlLoading(int code, const QString &description = {});
    static Error posix(int errnoValue, const QString &description = {});
    static Error storage(int code, const QString &description = {});
    // The storage error for an errno value met while writing.
    static Error storageWrite(int errnoValue);

private:
    ErrorDomain m_domain = ErrorDomain::Application;
    int m_code = 0;
    int m_detail = 0;
    QString m_description;
    mutable QByteArray m_what;
};

// The exception being handled as an Error: itself when it is one, an
// application error with its text when it is another std::exception.
// Call it only inside a catch block; any other exception goes on up.
Error caughtError();

// URL-loading codes used across the installer.
namespace UrlError {
constexpr int timedOut = -1001;
constexpr int cannotFindHost = -1003;
constexpr int cannotConnectToHost = -1004;
constexpr int networkConnectionLost = -1005;
constexpr int dnsLookupFailed = -1006;
constexpr int notConnectedToInternet = -1009;
constexpr int badServerResponse = -1011;
constexpr int zeroByteResource = -1014;
constexpr int cannotDecodeContentData = -1016;
constexpr int secureConnectionFailed = -1200;
constexpr int serverCertificateUntrusted = -1202;
constexpr int cannotDecodeRawData = -1015;
constexpr int unknown = -1;
}

// Storage codes for file-system failures.
namespace StorageError {
constexpr int readUnknown = 256;
constexpr int readNoPermission = 257;
constexpr int readNoSuchFile = 260;
constexpr int writeUnknown = 512;
constexpr int writeNoPermission = 513;
constexpr int writeOutOfSpace = 640;
}

} // namespace vexlo
