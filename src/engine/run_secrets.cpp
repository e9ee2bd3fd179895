/*
 * Gathers the texts of a yt-dlp run that the log must not show and takes them out of what is
 * logged. Two functions collect secrets, from the request's connection options and from a cookies
 * file, into plain lists that the replacing function works through in order. Command lines are
 * handled by position instead, hiding what follows certain options, and warnings that quote cookie
 * lines are dropped whole and counted.
 */
#include "engine/run_secrets.h"

#include "engine/ytdlp_arguments.h"
#include "platform/line_stream.h"

#include <QUrl>

namespace vexlo::run_secrets {

namespace {

// A proxy's password and its user:password pair, as written and decoded:
// yt-dlp may print either on its own.
QStringList proxyCredentials(const QString &proxy)
{
    // Taken from the text itself: a parser would write it back otherwise.
    const qsizetype scheme = proxy.indexOf(QLatin1String("://"));
    const qsizetype hostStart = proxy.indexOf(u'/', scheme < 0 ? 0 : scheme + 3);
    const QString authority = proxy.mid(scheme < 0 ? 0 : scheme + 3,
                                        hostStart < 0 ? -1 : hostStart - (scheme + 3));
    // The last @ divides, so a password with an unescaped @ stays whole; the first colon divides
    // below, so it may hold colons too.
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at < 0)
        return {};
    const QString userInfo = authority.left(at);
    const qsizetype colon = userInfo.indexOf(u':');
    // A user name without a password is not treated as a secret.
    if (colon < 0 || colon + 1 == userInfo.size())
        return {};
    const QString password = userInfo.mid(colon + 1);
    QStringList found{userInfo, password};
    // The example above gives "user:p%40ss" and "p%40ss", then "user:p@ss" and "p@ss".
    for (const QString &raw : {userInfo, password})
        found << QUrl::fromPercentEncoding(raw.toUtf8());
    return found;
}

} // namespace

QStringList ofConnection(const DownloadRequest &request, const QString &cookiesCopyPath)
{
    QStringList secrets;
    if (request.useProxy) {
        // The whole address goes in ahead of its parts, because redacted replaces in list order:
        // with the password replaced first, the address would no longer match and its host would
        // stay readable.
        for (const QString &proxy : ytdlp_arguments::parseProxyList(request.proxyURL))
            secrets << proxy << proxyCredentials(proxy);
        // The pieces as typed go in too, whatever form the parser gives them.
        for (const QString &piece : request.proxyURL.split(QLatin1Char(',')))
            secrets << piece.trimmed();
    }
    if (request.useCookies) {
        secrets << request.cookiesFilePath << request.cookiesFilePath.trimmed() << cookiesCopyPath;
    }
    if (const QStringList browser = ytdlp_arguments::browserCookies(request); !browser.isEmpty()) {
        // The value first: it holds the profile folder.
        secrets << browser.last() << request.browserCookies.profile;
    }
    // An unset option leaves an empty text here; it compares equal to QString() whether null or
    // merely empty.
    secrets.removeAll(QString());
    return secrets;
}

QStringList cookieValues(const QByteArray &cookies)
{
    constexpr qsizetype shortestSecret = 8;
    constexpr qsizetype mostValues = 4000;
    QStringList values;
    for (const QByteArray &line : cookies.split('\n')) {
        // Trimming also takes a carriage return off the last field. An entry with an empty value
        // loses its final tab, has six fields and is passed over.
        const QList<QByteArray> fields = line.trimmed().split('\t');
        if (fields.size() < 7 || line.startsWith('#'))
            continue;
        const QString value = QString::fromUtf8(fields.at(6));
        if (value.size() >= shortestSecret && !values.contains(value))
            values << value;
        // Each value costs a search of this list and later a pass over the text, so the list is
        // bounded.
        if (values.size() >= mostValues)
            break;
    }
    return values;
}

QString redacted(QString text, const QStringList &secrets)
{
    for (const QString &secret : secrets) {
        // Replacing an empty text would put the mark between all the characters.
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("<redacted>"));
    }
    return text;
}

QString redactedArguments(const QStringList &arguments)
{
    QStringList shown;
    shown.reserve(arguments.size());
    bool redactNext = false;
    for (const QString &argument : arguments) {
        if (redactNext) {
            shown << QStringLiteral("<redacted>");
            redactNext = false;
            continue;
        }
        shown << argument;
        redactNext = argument == QLatin1String("--proxy") || argument == QLatin1String("--cookies")
            || argument == QLatin1String("--cookies-from-browser")
            || argument == QLatin1String("--config-locations");
    }
    return shown.join(QLatin1Char(' '));
}

QString withoutCookieWarnings(const QString &text, int &skipped)
{
    // Most of the work is spared when no such warning is there. The count is only added to, so the
    // caller sets its start.
    if (!text.contains(u"skipping cookie file entry"))
        return text;
    return LineStream::withoutLines(text, [&skipped](QStringView line) {
        const bool warning = line.contains(u"skipping cookie file entry");
        skipped += warning ? 1 : 0;
        return warning;
    });
}

} // namespace vexlo::run_secrets
