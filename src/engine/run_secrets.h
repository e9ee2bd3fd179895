#pragma once

#include "engine/download_request.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vexlo {

// What of a yt-dlp run must never reach the debug log, and how it is kept
// out.
namespace run_secrets {

// Texts of the request's connection options (the proxy addresses and
// their passwords, the cookies paths, the browser's profile and yt-dlp's
// value naming it).
QStringList ofConnection(const DownloadRequest &request, const QString &cookiesCopyPath);
// The values of a Netscape cookies file's entries; short ones are left,
// they name no session.
QStringList cookieValues(const QByteArray &cookies);
// `text` with each of `secrets` replaced by "<redacted>".
QString redacted(QString text, const QStringList &secrets);
// The command line for the log, the value after each option that names a
// connection secret replaced.
QString redactedArguments(const QStringList &arguments);
// `text` without yt-dlp's "skipping cookie file entry" warnings, each of
// which quotes a line of the cookies file (a file chosen by mistake, notes
// with a password, must not reach the log that way); counts them.
QString withoutCookieWarnings(const QString &text, int &skipped);

} // namespace run_secrets

} // namespace vexlo
