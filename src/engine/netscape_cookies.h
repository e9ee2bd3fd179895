#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QString>

#include <QCoroTask>

class QNetworkCookieJar;

namespace vexlo {

// The cookies.txt form browsers' export add-ons, curl and yt-dlp write: one
// cookie a line, seven tab-separated fields (domain, whether subdomains
// share it, path, secure only, expiry in seconds since 1970 with 0 for a
// session cookie, name, value); "#HttpOnly_" before a domain marks an
// HttpOnly cookie, other lines starting with '#' are comments.
namespace netscape_cookies {

// The cookies of `file` that may go to `host`: those set for the host
// itself and those of a domain above it that shares them. Path, secure
// and expiry are kept on each cookie for the jar to check per request.
// Lines that are not cookies are skipped.
QList<QNetworkCookie> forHost(const QByteArray &file, const QString &host);

// forHost of the file at `path`, read with the bounded user-file reader
// (a FIFO or a file past the cookies bound gives nothing) and parsed away
// from the calling thread. Empty when the file cannot be read.
QCoro::Task<QList<QNetworkCookie>> readForHost(QString path, QString host);

// A new jar (unparented) holding `cookies`: it sends each only to a request
// it matches (path, https for a secure one, not yet expired).
QNetworkCookieJar *jarOf(const QList<QNetworkCookie> &cookies);

} // namespace netscape_cookies

} // namespace vexlo
