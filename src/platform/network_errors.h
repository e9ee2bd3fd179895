#pragma once

#include "platform/error.h"

#include <QNetworkReply>

namespace vexlo {

// URL-loading codes beyond the common ones of error.h.
namespace UrlError {
constexpr int badURL = -1000;
// An https request redirected to plain http: refused like a transport
// security failure.
constexpr int insecureRedirect = -1022;
constexpr int dataLengthExceedsMaximum = -1103;
constexpr int cannotOpenFile = -3000;
} // namespace UrlError

namespace network_errors {

// What went wrong around a reply besides Qt's own error code.
struct ReplyContext
{
    bool transferTimedOut = false;     // our transfer time-out fired
    bool certificateRejected = false;  // sslErrors was emitted
    bool bodyTooLarge = false;         // we aborted because of the size cap
    bool networkUnreachable = false;   // the socket found no route at all
};

// The URL-loading code for a reply that ended with a transport error (not a
// reply that carries an HTTP status).
int urlErrorCode(QNetworkReply::NetworkError error, const ReplyContext &context = {});

// The same as an Error value, with the platform's description.
Error urlError(QNetworkReply::NetworkError error, const ReplyContext &context = {});

// True when the reply's error only reports its HTTP status (404, 500 ...),
// so the reply is a response rather than a transport failure.
bool isHttpStatusError(QNetworkReply::NetworkError error);

} // namespace network_errors
} // namespace vexlo
