/*
 * Decides whether a piece of outside text is an acceptable web link, and words the refusal when it
 * is not. Everything goes through one check that strips the wrapper, then tests length,
 * characters, scheme and host in that order; the search through longer text calls it line by line
 * and drops the refusals. Text quoted in a refusal is cleaned and shortened first.
 */
#include "platform/incoming_links.h"

#include <QCoreApplication>
#include <QUrl>

namespace vexlo::incoming_links {

namespace {
// Gives the free functions below a tr() with a translation context of its own.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(IncomingLinks)
};
} // namespace

namespace {

const QLatin1String schemePrefix("vexlo:");
constexpr qsizetype shownLength = 120;

bool hasControlOrSpace(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSpace()
            || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    }
    return false;
}

} // namespace

Checked check(const QString &text)
{
    QString link = text.trimmed();
    // Our own scheme only wraps a link; a bookmarklet may have encoded it.
    if (link.startsWith(schemePrefix, Qt::CaseInsensitive)) {
        // Decoding happens only when the scheme's own colon is encoded, since a plain link's
        // escapes belong to it. An encoded link loses one layer: a%2520b becomes a%20b.
        link = link.mid(schemePrefix.size());
        if (link.startsWith(QLatin1String("http%3A"), Qt::CaseInsensitive)
            || link.startsWith(QLatin1String("https%3A"), Qt::CaseInsensitive))
            link = QUrl::fromPercentEncoding(link.toUtf8());
    }
    if (link.isEmpty())
        return {{}, Texts::tr("it is empty")};
    if (link.size() > maximumLinkLength)
        return {{}, Texts::tr("it is longer than %1 characters").arg(maximumLinkLength)};
    // Tested after decoding, so that an encoded line break such as %0A is caught as well.
    if (hasControlOrSpace(link))
        return {{}, Texts::tr("it holds blanks or control characters")};
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {{}, Texts::tr("only http and https links are taken")};
    if (!url.isValid() || url.host().isEmpty())
        return {{}, Texts::tr("it is not a valid web address")};
    return {link, {}};
}

QString firstLink(const QString &text, qsizetype scanLimit)
{
    const QStringView scanned = QStringView(text).left(scanLimit);
    qsizetype start = 0;
    while (start < scanned.size()) {
        qsizetype end = start;
        while (end < scanned.size() && scanned.at(end) != u'\n' && scanned.at(end) != u'\r')
            ++end;
        const QStringView line = scanned.sliced(start, end - start).trimmed();
        // Overlong lines are passed over before they are copied; the prefix gets room on top of
        // the link's own limit.
        if (line.size() <= maximumLinkLength + schemePrefix.size()) {
            const Checked checked = check(line.toString());
            if (!checked.link.isEmpty())
                return checked.link;
        }
        // Between \r and \n this yields an empty line, which the check refuses harmlessly.
        start = end + 1;
    }
    return {};
}

QString shown(const QString &text)
{
    QString result;
    const QStringView view = QStringView(text).left(shownLength);
    result.reserve(view.size() + 1);
    for (const QChar c : view) {
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7F
            || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        result.append(control ? QChar(0xFFFD) : c);
    }
    if (text.size() > shownLength)
        result.append(QChar(0x2026));
    return result;
}

QString refusalLine(const QString &text, const QString &refusal)
{
    // Both values go in with one arg() call, so a %2 inside the link is not taken for a
    // placeholder.
    return Texts::tr("Refused the link \"%1\": %2.").arg(shown(text), refusal);
}

} // namespace vexlo::incoming_links
