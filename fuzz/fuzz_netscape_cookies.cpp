// The cookies.txt file the user names, read for a picture's host.
#include "engine/netscape_cookies.h"
#include "fuzz_support.h"

#include <QNetworkCookieJar>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vexlo;
    const QByteArray file = fuzz::bytes(data, size).toByteArray();
    // One host is a name and the other a numeric address, as domain suffixes make sense only for
    // names.
    for (const QString host : {QStringLiteral("img.example.com"), QStringLiteral("127.0.0.1")}) {
        const QList<QNetworkCookie> cookies = netscape_cookies::forHost(file, host);
        for (const QNetworkCookie &cookie : cookies) {
            const QString domain = cookie.domain();
            // The domain ".example.com" covers "img.example.com" as a suffix, and
            // ".img.example.com" covers it once the dot is cut. The dot stays in the suffix test,
            // so ".ample.com" does not match.
            const bool belongs = domain == host
                || (domain.startsWith(u'.') && (host == domain.mid(1) || host.endsWith(domain)));
            if (cookie.name().isEmpty() || !cookie.path().startsWith(u'/') || !belongs)
                __builtin_trap();
        }
        // The jar comes back as a bare pointer; holding it here frees it at the end of each pass.
        std::unique_ptr<QNetworkCookieJar> jar(netscape_cookies::jarOf(cookies));
        jar->cookiesForUrl(QUrl(QStringLiteral("https://") + host + QStringLiteral("/a.png")));
    }
    return 0;
}
