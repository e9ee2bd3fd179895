#include "engine/cookies_copy.h"

namespace vexlo {

namespace {

const QString cookiesCopyPrefix = QStringLiteral("cookies-");
const QString cookiesCopySuffix = QStringLiteral(".txt");
const QString proxyConfigPrefix = QStringLiteral("proxy-");
const QString proxyConfigSuffix = QStringLiteral(".conf");

} // namespace

CookiesCopy makePrivateCookiesCopy(const QByteArray &cookies, const QString &folder)
{
    return LockedFile::withContent(cookies, folder, cookiesCopyPrefix, cookiesCopySuffix);
}

CookiesCopy makePrivateProxyConfig(const QString &proxy, const QString &folder)
{
    // One option line of a yt-dlp configuration file, which yt-dlp splits
    // the way a POSIX shell does: inside single quotes nothing is special.
    QString quoted = proxy;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    const QByteArray text = QByteArrayLiteral("--proxy '") + quoted.toUtf8() + QByteArrayLiteral("'\n");
    return LockedFile::withContent(text, folder, proxyConfigPrefix, proxyConfigSuffix);
}

int removeUnusedCookiesCopies(const QString &folder)
{
    return LockedFile::sweep(folder, {cookiesCopyPrefix + u'*' + cookiesCopySuffix,
                                      proxyConfigPrefix + u'*' + proxyConfigSuffix});
}

} // namespace vexlo
