/*
 * Builds Error values from codes, errno values and caught exceptions, each with a text. The
 * factories urlLoading(), posix() and storage() keep a description they are given and fill in one
 * for the code when it is empty. storageWrite() first turns an errno into a storage code and then
 * goes through storage(). Texts only lends its tr(), so that the sentences share one translation
 * context.
 */
#include "platform/error.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

namespace vexlo {

namespace {
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(Error)
};
} // namespace

Error::Error(ErrorDomain domain, int code, QString description)
    : m_domain(domain), m_code(code), m_description(std::move(description))
{
}

// Rethrows the current exception to learn its type. Error derives from std::exception, so its
// handler must stand first, or its domain, code and detail would be lost to the general case. With
// no exception being handled, the bare throw ends the program through std::terminate().
Error caughtError()
{
    try {
        throw;
    } catch (const Error &error) {
        return error;
    } catch (const std::exception &error) {
        return Error(ErrorDomain::Application, -1, QString::fromUtf8(error.what()));
    }
}

const char *Error::what() const noexcept
{
    // The bytes are kept in the object because the pointer must outlast this call; it holds until
    // the next what() or the end of the object.
    m_what = m_description.toUtf8();
    return m_what.constData();
}

static QString defaultUrlDescription(int code)
{
    switch (code) {
    case UrlError::timedOut: return Texts::tr("The request timed out.");
    case UrlError::cannotFindHost: return Texts::tr("A server with the specified hostname could not be found.");
    case UrlError::cannotConnectToHost: return Texts::tr("Could not connect to the server.");
    case UrlError::networkConnectionLost: return Texts::tr("The network connection was lost.");
    case UrlError::dnsLookupFailed: return Texts::tr("The DNS lookup failed.");
    case UrlError::notConnectedToInternet: return Texts::tr("The Internet connection appears to be offline.");
    case UrlError::badServerResponse: return Texts::tr("The server returned a bad response.");
    case UrlError::zeroByteResource: return Texts::tr("The server returned no data.");
    case UrlError::cannotDecodeContentData: return Texts::tr("The downloaded data could not be decoded.");
    case UrlError::secureConnectionFailed: return Texts::tr("A secure connection to the server could not be made.");
    case UrlError::serverCertificateUntrusted: return Texts::tr("The certificate for this server is invalid.");
    // UrlError::unknown and cannotDecodeRawData have no sentence of their own and end here.
    default: return Texts::tr("A network error occurred.");
    }
}

Error Error::urlLoading(int code, const QString &description)
{
    return Error(ErrorDomain::UrlLoading, code,
                 description.isEmpty() ? defaultUrlDescription(code) : description);
}

Error Error::posix(int errnoValue, const QString &description)
{
    return Error(ErrorDomain::Posix, errnoValue,
                 description.isEmpty() ? QString::fromLocal8Bit(std::strerror(errnoValue))
                                       : description);
}

Error Error::storage(int code, const QString &description)
{
    QString text = description;
    if (text.isEmpty()) {
        switch (code) {
        case StorageError::readNoPermission: text = Texts::tr("The file could not be opened because you don't have permission to view it."); break;
        case StorageError::writeNoPermission: text = Texts::tr("You don't have permission to save the file."); break;
        case StorageError::writeOutOfSpace: text = Texts::tr("The file could not be saved because there isn't enough space."); break;
        case StorageError::readNoSuchFile: text = Texts::tr("The file doesn't exist."); break;
        case StorageError::writeUnknown: text = Texts::tr("The file could not be saved."); break;
        default: text = Texts::tr("The file could not be opened."); break;
        }
    }
    return Error(ErrorDomain::Storage, code, text);
}

// The errno only picks the code and is not kept: EROFS gives 513, EDQUOT gives 640, and one
// without a case, such as EIO, gives 512.
Error Error::storageWrite(int errnoValue)
{
    switch (errnoValue) {
    case EACCES:
    case EPERM:
    case EROFS:
        return storage(StorageError::writeNoPermission);
    case ENOSPC:
    case EDQUOT:
        return storage(StorageError::writeOutOfSpace);
    default:
        return storage(StorageError::writeUnknown);
    }
}

} // namespace vexlo
