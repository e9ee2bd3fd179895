/*
 * Turns pasted text or the bytes of a links file into strings the bulk queue can judge as links.
 * Text is cut at newline characters, trimmed, and kept when it holds a scheme and a domain;
 * LinkSet tells repeats apart by a normalised key. A file passes through a size-limited read and
 * then one shared decoder, so the blocking and the background reader treat the same bytes alike.
 * Failures come back as translated text in the result's error field.
 */
#include "bulk/bulk_url_intake.h"

#include "platform/user_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtConcurrent>

#include <QCoroFuture>

namespace vexlo {

namespace {

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool containsAny(const QString &piece, const QStringList &needles)
{
    for (const QString &needle : needles) {
        if (piece.contains(needle, Qt::CaseSensitive))
            return true;
    }
    return false;
}

} // namespace

bool UrlIntakeRules::accepts(const QString &piece) const
{
    // The two searches are independent and ignore position, so "see youtu.be, http" passes. An
    // empty list matches nothing: rules without schemes or without domains accept no piece.
    return !piece.isEmpty() && containsAny(piece, schemes) && containsAny(piece, domains);
}

QStringList UrlIntakeRules::acceptedPieces(const QString &text) const
{
    QStringList accepted;
    for (const QString &piece : bulk_intake::splitAtNewlines(text)) {
        // QString::trimmed removes exactly the white space and newline
        // characters: tab, U+000A to U+000D, U+0085 and the separators.
        const QString trimmed = piece.trimmed();
        if (accepts(trimmed))
            accepted.append(trimmed);
    }
    return accepted;
}

namespace bulk_intake {

QStringList splitAtNewlines(const QString &text)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isNewline(text.at(i))) {
            pieces.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    // Adds a last piece that no newline ends. Text ending in a newline gets no empty piece after
    // it: "a\r\nb" gives "a", "" and "b", while "a\n" gives only "a".
    if (start < text.size())
        pieces.append(text.sliced(start));
    return pieces;
}

QString duplicateKey(const QString &url)
{
    // ASCII needs no normalising; it is nearly every link.
    for (const QChar c : url) {
        if (c.unicode() >= 0x80)
            return url.normalized(QString::NormalizationForm_C);
    }
    return url;
}

bool LinkSet::insertKey(const QString &key)
{
    // QSet::insert does not say whether the key was new, so an unchanged size is the sign of a
    // duplicate.
    const qsizetype before = m_keys.size();
    m_keys.insert(key);
    return m_keys.size() != before;
}

namespace {

bool looksBinary(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != '\v')
            return true;
    }
    return false;
}

// UTF-16 without a mark: a zero in every other byte of ASCII text.
std::optional<QStringConverter::Encoding> unmarkedUtf16(const QByteArray &data)
{
    // UTF-16 units are two bytes each, so an odd length cannot be whole UTF-16 text.
    if (data.size() < 2 || data.size() % 2 != 0)
        return std::nullopt;
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
        evenZeros += data.at(i) == 0;
        oddZeros += data.at(i + 1) == 0;
    }
    const qsizetype half = data.size() / 2;
    // Nine tenths of the high bytes must be zero and no low byte may be, which leaves room for a
    // few characters beyond Latin-1. With 20 bytes, half is 10: nine zeros at odd offsets pass (90
    // >= 90), eight do not.
    if (oddZeros * 10 >= half * 9 && evenZeros == 0)
        return QStringConverter::Utf16LE;
    if (evenZeros * 10 >= half * 9 && oddZeros == 0)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

std::optional<QString> decodeStrictly(const QByteArray &data, QStringConverter::Encoding encoding)
{
    // Stateless makes a sequence cut off at the end of the data an error, instead of holding it
    // back for a further call.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString decodeAsWindows1252(const QByteArray &data)
{
    // Whether Qt offers this codec by name depends on its build. Latin-1 is the fallback because
    // it maps each byte to a character and cannot fail.
    QStringDecoder decoder("windows-1252");
    if (decoder.isValid())
        return decoder.decode(data);
    return QString::fromLatin1(data);
}

} // namespace

LinksFile decodeLinksText(const QByteArray &data)
{
    std::optional<QString> text;
    // A mark is final: marked bytes that do not decode are refused, not tried in another encoding.
    if (const auto marked = QStringConverter::encodingForData(data)) {
        text = decodeStrictly(data, *marked);
        // The decoder keeps a leading mark as U+FEFF.
        if (text && text->startsWith(QChar(0xFEFF)))
            text->remove(0, 1);
    } else if (!data.contains('\0')) {
        // Strict UTF-8 has to come first, because the single-byte fallback would also accept valid
        // UTF-8 and turn its accented letters into wrong characters.
        text = decodeStrictly(data, QStringConverter::Utf8);
        if (!text)
            text = decodeAsWindows1252(data);
    } else if (const auto utf16 = unmarkedUtf16(data)) {
        text = decodeStrictly(data, *utf16);
    }
    // The check needs decoded characters, since plain ASCII stored as UTF-16 is half zero bytes.
    // Empty data decodes to empty text and is no error.
    if (!text || looksBinary(*text))
        return {{}, QCoreApplication::translate("vexlo::BulkUrlIntake", "The file is not a text file.")};
    return {*text, {}};
}

namespace {

LinksFile fromRead(const user_file::Read &file)
{
    // Handled before the general failure so that the message can name the limit; the shift turns
    // bytes into MB (8388608 >> 20 is 8).
    if (file.failure == user_file::Failure::tooLarge) {
        return {{},
                QCoreApplication::translate("vexlo::BulkUrlIntake", "The file is larger than %1 MB.")
                    .arg(maximumLinksFileSize >> 20)};
    }
    if (!file.ok())
        return {{}, file.reason()};
    return decodeLinksText(file.data);
}

} // namespace

LinksFile readLinksFile(const QString &path)
{
    return fromRead(user_file::readNow(path, maximumLinksFileSize));
}

QCoro::Task<LinksFile> readLinksFileInBackground(QString path)
{
    QCoro::Task<user_file::Read> reading = user_file::read(path, maximumLinksFileSize);
    co_return fromRead(co_await std::move(reading));
}

} // namespace bulk_intake

} // namespace vexlo
