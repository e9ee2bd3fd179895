#pragma once

#include "platform/locked_file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vexlo {

// The private files of one yt-dlp run: a copy of the user's cookies and
// the proxy's configuration file. Each is locked while its run goes on, so
// that a start-up sweep (of this or another instance) leaves it alone, and
// removed when the run ends, however it ends.
using CookiesCopy = LockedFile;

// Browsers' exports of every site stay well below this.
constexpr qint64 maximumCookiesFileSize = 64ll * 1024 * 1024;

// Writes the user's cookies (read safely beforehand) to a fresh owner-only,
// locked file in `folder`; an empty path when it cannot be made. yt-dlp
// writes its cookies back into the file it was given, and the user's file
// must stay as it is. Blocking file work: call it away from the main thread.
CookiesCopy makePrivateCookiesCopy(const QByteArray &cookies, const QString &folder);

// The proxy reaches yt-dlp through a private configuration file given with
// "--config-locations": other users can read a child's command line (ps),
// never this file. The file for `proxy`, made like a cookies copy (and
// swept like one). Blocking file work.
CookiesCopy makePrivateProxyConfig(const QString &proxy, const QString &folder);

// Removes the private cookies copies and proxy settings files in `folder`
// that no running download holds (left by a killed application); the
// number removed. Blocking file work: call it away from the main thread.
int removeUnusedCookiesCopies(const QString &folder);

} // namespace vexlo
