#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QUrl>

#include <QCoroTask>

class QNetworkAccessManager;

namespace vexlo {

// One GET of the installer: no cache, a transfer time-out, redirects followed
// except from https to http, standard certificate checks.
struct ComponentRequest
{
    QUrl url;
    int timeoutSeconds = 20;
    // "Accept" (sent first when set) and "User-Agent".
    QByteArray accept;
    QByteArray userAgent;
    // Sent as "If-None-Match" when set.
    QByteArray ifNoneMatch;
    // Bodies beyond this are refused while they arrive.
    qint64 maxBodyBytes = 512ll * 1024 * 1024;
    // Trusted for this request besides the system's authorities.
    QList<QSslCertificate> extraCertificates;
};

struct ComponentResponse
{
    QByteArray body;
    int statusCode = 0; // 0 when the answer carried no HTTP status
    QByteArray etag;
};

// Sends the request and gives the body with its status. A transport failure
// throws the URL-loading Error (see platform/network_errors.h); an answer
// with any HTTP status is returned, not thrown.
QCoro::Task<ComponentResponse> sendComponentRequest(QNetworkAccessManager *network,
                                                    ComponentRequest request);

} // namespace vexlo
