/*
 * Translates Qt's network errors into the application's URL-loading codes and error values. What
 * the caller observed around the reply is weighed together with Qt's code, because Qt reports
 * several different causes alike. A separate test tells errors that merely mirror an HTTP status
 * from transport failures, which are the ones meant for translation.
 */
#include "platform/network_errors.h"

#include <QCoreApplication>

namespace vexlo::network_errors {

int urlErrorCode(QNetworkReply::NetworkError error, const ReplyContext &context)
{
    // The two flags come before the switch because Qt's code would hide the cause: an abort over
    // size arrives as OperationCanceledError and would otherwise end as unknown.
    if (context.bodyTooLarge)
        return UrlError::dataLengthExceedsMaximum;
    if (context.certificateRejected)
        return UrlError::serverCertificateUntrusted;
    switch (error) {
    case QNetworkReply::NoError:
        // A caller asking about a reply without a Qt error still gets an error code, not a
        // success.
        return UrlError::badServerResponse;
    case QNetworkReply::OperationCanceledError:
        // Qt ends a reply whose transfer time-out fired as cancelled.
        return context.transferTimedOut ? UrlError::timedOut : UrlError::unknown;
    case QNetworkReply::TimeoutError:
        return UrlError::timedOut;
    case QNetworkReply::HostNotFoundError:
        return UrlError::cannotFindHost;
    case QNetworkReply::ConnectionRefusedError:
        return UrlError::cannotConnectToHost;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return UrlError::networkConnectionLost;
    case QNetworkReply::NetworkSessionFailedError:
        return UrlError::notConnectedToInternet;
    case QNetworkReply::SslHandshakeFailedError:
        return UrlError::secureConnectionFailed;
    case QNetworkReply::InsecureRedirectError:
        return UrlError::insecureRedirect;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return UrlError::badURL;
    case QNetworkReply::UnknownNetworkError:
        return context.networkUnreachable ? UrlError::notConnectedToInternet : UrlError::unknown;
    default:
        // Proxy errors and the HTTP status errors end up here.
        return UrlError::badServerResponse;
    }
}

Error urlError(QNetworkReply::NetworkError error, const ReplyContext &context)
{
    const int code = urlErrorCode(error, context);
    switch (code) {
    // These three codes bring their own description; the others are passed on by number alone.
    case UrlError::insecureRedirect:
        return Error::urlLoading(code, QCoreApplication::translate("Error", 
            "The resource could not be loaded because a secure connection is required."));
    case UrlError::dataLengthExceedsMaximum:
        return Error::urlLoading(code, QCoreApplication::translate("Error", "The resource exceeds the maximum size."));
    case UrlError::badURL:
        return Error::urlLoading(code, QCoreApplication::translate("Error", "The URL is not supported."));
    default:
        return Error::urlLoading(code);
    }
}

bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    // Qt numbers content errors from 201 and server errors from 401, so 404 (203) and 500 (401)
    // count, while ProtocolUnknownError (301) does not.
    const int value = int(error);
    return (value >= 201 && value <= 299) || (value >= 401 && value <= 499);
}

} // namespace vexlo::network_errors
