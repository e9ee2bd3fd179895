#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

namespace vexlo {

// Which pasted lines are links the bulk queue takes: a plain, case-sensitive
// substring search for one of the schemes and one of the service domains.
struct UrlIntakeRules
{
    QStringList schemes{QStringLiteral("https"), QStringLiteral("http")};
    // The service's main web domain and its short-link domain, bare, so any
    // subdomain passes too.
    QStringList domains{QStringLiteral("youtube.com"), QStringLiteral("youtu.be")};

    bool accepts(const QString &piece) const;
    // The trimmed, accepted pieces of `text`, in text order, duplicates kept.
    QStringList acceptedPieces(const QString &text) const;
};

namespace bulk_intake {

// Splits at every newline character (U+000A to U+000D, U+0085, U+2028,
// U+2029); each one ends a piece, so CR LF leaves an empty piece between.
QStringList splitAtNewlines(const QString &text);

// The key under which two links count as the same: canonical equivalence
// (composed and decomposed forms match), case kept.
QString duplicateKey(const QString &url);

// Links already queued, by duplicate key: one hash look-up per pasted piece.
class LinkSet
{
public:
    void reserve(qsizetype size) { m_keys.reserve(size); }
    // False when an equal link is already in the set.
    bool insert(const QString &url) { return insertKey(duplicateKey(url)); }
    bool insertKey(const QString &key);

private:
    QSet<QString> m_keys;
};

// A links file's whole text, its encoding detected, or why it cannot be
// used as the text box's content.
struct LinksFile
{
    QString text;
    QString error; // empty on success
};

// Files larger than this are refused: no list of links is that long, and the
// text box would freeze on it.
constexpr qint64 maximumLinksFileSize = 8 * 1024 * 1024;

// Reads on the calling thread; see readLinksFileInBackground.
LinksFile readLinksFile(const QString &path);
// Decodes bytes by their byte-order mark, else as UTF-8, else as UTF-16
// without a mark, else Windows-1252. Text with NUL or other control bytes
// (beyond tab, line ends and form feed) is refused as binary.
LinksFile decodeLinksText(const QByteArray &data);
// readLinksFile on a worker thread.
QCoro::Task<LinksFile> readLinksFileInBackground(QString path);

} // namespace bulk_intake

} // namespace vexlo
