/*
 * Turns the bytes of a cookies.txt file into the cookies one host may receive, and fills a jar
 * with them. forHost cuts the bytes into lines and hands each one that is not blank to parseLine,
 * which splits it into fields and drops it unless domainMatches accepts its domain. readForHost
 * puts a bounded, awaited read before the same parsing and does that parsing on a pool thread.
 * jarOf takes the resulting list, in file order.
 */
#include "engine/netscape_cookies.h"

#include "engine/cookies_copy.h"
#include "platform/user_file.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFuture>
#include <QHostAddress>
#include <QNetworkCookieJar>
#include <QtConcurrent/QtConcurrentRun>

namespace vexlo::netscape_cookies {

namespace {

const QByteArray httpOnlyMark = QByteArrayLiteral("#HttpOnly_");

bool isTrue(QByteArrayView field)
{
    return field.compare("TRUE", Qt::CaseInsensitive) == 0;
}

// A cookie of `domain` ("example.com" for that host alone, ".example.com"
// for it and every host below it) may go to `host`.
bool domainMatches(const QString &domain, const QString &host)
{
    if (!domain.startsWith(u'.'))
        return domain == host;
    // An address has no domains above it.
    if (!QHostAddress(host).isNull())
        return false;
    return host == QStringView(domain).mid(1) || host.endsWith(domain);
}

std::optional<QNetworkCookie> parseLine(QByteArrayView line, const QString &host)
{
    bool httpOnly = false;
    // This test must come before the one for comments, since the mark itself begins with '#'.
    if (line.startsWith(httpOnlyMark)) {
        httpOnly = true;
        line = line.sliced(httpOnlyMark.size());
    } else if (line.startsWith('#')) {
        return std::nullopt;
    }
    const QList<QByteArray> fields = line.toByteArray().split('\t');
    // The name must be there, but the value may be empty. A tab inside a value makes eight fields,
    // and the line is dropped.
    if (fields.size() != 7 || fields.at(0).isEmpty() || fields.at(5).isEmpty())
        return std::nullopt;
    QString domain = QString::fromUtf8(fields.at(0)).toLower();
    // The subdomain flag counts even without a leading dot: "example.com" with TRUE becomes
    // ".example.com".
    if (isTrue(fields.at(1)) && !domain.startsWith(u'.'))
        domain.prepend(u'.');
    if (!domainMatches(domain, host))
        return std::nullopt;

    QNetworkCookie cookie(fields.at(5), fields.at(6));
    cookie.setDomain(domain);
    const QString path = QString::fromUtf8(fields.at(2));
    cookie.setPath(path.startsWith(u'/') ? path : QStringLiteral("/"));
    cookie.setSecure(isTrue(fields.at(3)));
    cookie.setHttpOnly(httpOnly);
    bool numeric = false;
    const qint64 expires = fields.at(4).toLongLong(&numeric);
    // 0 (or no number) is a cookie of the browser's session: still valid.
    if (numeric && expires > 0)
        cookie.setExpirationDate(QDateTime::fromSecsSinceEpoch(expires, Qt::UTC));
    return cookie;
}

} // namespace

QList<QNetworkCookie> forHost(const QByteArray &file, const QString &host)
{
    // parseLine lowers the domain as well, so domainMatches can compare case-sensitively.
    const QString wanted = host.toLower();
    QList<QNetworkCookie> cookies;
    if (wanted.isEmpty())
        return cookies;
    qsizetype start = 0;
    while (start < file.size()) {
        qsizetype end = file.indexOf('\n', start);
        if (end < 0)
            end = file.size();
        QByteArrayView line = QByteArrayView(file).sliced(start, end - start);
        // Without a final newline, end is the file's size, so start passes it and the loop ends.
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        // The value may end in blanks; only a line of nothing but blanks is empty.
        if (line.trimmed().isEmpty())
            continue;
        if (const auto cookie = parseLine(line, wanted))
            cookies.append(*cookie);
    }
    return cookies;
}

QCoro::Task<QList<QNetworkCookie>> readForHost(QString path, QString host)
{
    QCoro::Task<user_file::Read> reading = user_file::read(path, maximumCookiesFileSize);
    const user_file::Read file = co_await std::move(reading);
    if (!file.ok())
        co_return {};
    QFuture<QList<QNetworkCookie>> parsing =
        QtConcurrent::run([data = file.data, host] { return forHost(data, host); });
    co_return co_await parsing;
}

QNetworkCookieJar *jarOf(const QList<QNetworkCookie> &cookies)
{
    auto *jar = new QNetworkCookieJar;
    // insertCookie replaces an earlier cookie of the same name, domain and path, so the last such
    // line wins. It does not keep one that has already expired.
    for (const QNetworkCookie &cookie : cookies)
        jar->insertCookie(cookie);
    return jar;
}

} // namespace vexlo::netscape_cookies
