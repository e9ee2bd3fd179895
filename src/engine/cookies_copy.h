#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <unistd.h>
#include <utility>

namespace vexlo {

// Browsers' exports of every site stay well below this.
constexpr qint64 maximumCookiesFileSize = 64ll * 1024 * 1024;

// A private copy of the user's cookies file, locked while its download runs
// so that a start-up sweep (of this or another instance) leaves it alone.
// Removed when the download ends, however it ends.
struct CookiesCopy
{
    QString path;
    int fd = -1;
    int errnoValue = 0; // why it could not be made, when known

    CookiesCopy() = default;
    CookiesCopy(const CookiesCopy &) = delete;
    CookiesCopy &operator=(const CookiesCopy &) = delete;
    CookiesCopy(CookiesCopy &&other) noexcept
        : path(std::exchange(other.path, QString())), fd(std::exchange(other.fd, -1)),
          errnoValue(other.errnoValue)
    {
    }
    CookiesCopy &operator=(CookiesCopy &&other) noexcept
    {
        std::swap(path, other.path);
        std::swap(fd, other.fd);
        std::swap(errnoValue, other.errnoValue);
        return *this;
    }
    ~CookiesCopy()
    {
        // Removed while still locked, so no sweep sees it unlocked.
        if (!path.isEmpty())
            QFile::remove(path);
        if (fd >= 0)
            ::close(fd);
    }
};

// Writes the user's cookies (read safely beforehand) to a fresh owner-only,
// locked file in `folder`; an empty path when it cannot be made. yt-dlp
// writes its cookies back into the file it was given, and the user's file
// must stay as it is. Blocking file work: call it away from the main thread.
CookiesCopy makePrivateCookiesCopy(const QByteArray &cookies, const QString &folder);

// The same for any bytes, named <prefix><uuid><suffix>.
CookiesCopy makePrivateFile(const QByteArray &bytes, const QString &folder, const QString &prefix,
                            const QString &suffix);

// The proxy reaches yt-dlp through a private configuration file given with
// "--config-locations": other users can read a child's command line (ps),
// never this file. Takes the "--proxy" pair out of `arguments` and answers
// the address, or empty when there is none.
QString takeProxyArgument(QStringList &arguments);
// The configuration file for `proxy`, made like a cookies copy (and swept
// like one). Blocking file work.
CookiesCopy makePrivateProxyConfig(const QString &proxy, const QString &folder);

// `text` without yt-dlp's "skipping cookie file entry" warnings, each of
// which quotes a line of the cookies file (a file chosen by mistake, notes
// with a password, must not reach the log that way); counts them.
QString withoutCookieWarnings(const QString &text, int &skipped);

} // namespace vexlo
