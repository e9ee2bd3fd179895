#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QUrl>

#include <QCoroTask>

class QNetworkAccessManager;

namespace vexlo {

// One GET of the installer: no cache, a transfer time-out, a deadline for the
// whole answer, redirects followed except from https to http, standard
// certificate checks.
struct ComponentRequest
{
    QUrl url;
    // Longest silence. Qt restarts it with every byte, so it alone lets a
    // service that trickles hold the request for ever.
    int timeoutSeconds = 20;
    // The whole answer must have arrived this many seconds after the request
    // went out; 0: `timeoutSeconds`. With a rate, each byte of the body
    // (`expectedBytes`, else the announced length, else `maxBodyBytes`)
    // adds its share at that rate.
    int deadlineSeconds = 0;
    qint64 minimumBytesPerSecond = 0;
    qint64 expectedBytes = -1;
    // Names the request in a time-out's description: "the release information
    // of the download component".
    QString what;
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
// throws the URL-loading Error (see platform/network_errors.h); a time-out's
// description names the request and its limit. An answer with any HTTP
// status is returned, not thrown.
QCoro::Task<ComponentResponse> sendComponentRequest(QNetworkAccessManager *network,
                                                    ComponentRequest request);

} // namespace vexlo
