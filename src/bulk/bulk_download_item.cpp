/*
 * Makes bulk queue entries and turns them into and back from the JSON they are stored as. Writing
 * is done by hand: encode() calls encodeEntry() for each entry, and joinEntries() builds the same
 * array from objects encoded earlier, so one changed entry can be encoded again alone. Reading
 * goes through Qt's parser, and decode() hands the array's elements to decodeItem(). Both encode()
 * and decode() are all or nothing: the first bad entry empties the result and leaves an error text
 * with its zero-based index. statusText() and statusFromText() must agree, as one writes the word
 * the other reads.
 */
#include "bulk/bulk_download_item.h"

#include "engine/download_request.h"
#include "engine/media_details.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vexlo {

namespace {

// A random (version 4) id. Ids must be unique, not secret, so they come from
// the seeded generator: QUuid::createUuid asks the system's source for every
// id, and where that source traps (virtual machines) 10,000 pasted links cost
// 20 ms of a stalled window.
QUuid newId()
{
    // Four 32-bit words are the 16 bytes of a UUID.
    std::array<quint32, 4> words;
    QRandomGenerator::global()->fillRange(words.data(), words.size());
    std::array<char, 16> bytes;
    std::memcpy(bytes.data(), words.data(), bytes.size());
    // The high half of byte 6 is the version, the low half stays random: 0xAB becomes 0x0B, then
    // 0x4B.
    bytes[6] = char((bytes[6] & 0x0F) | 0x40); // version 4
    // The top two bits must read 10, the other six stay random: 0xFF becomes 0x3F, then 0xBF.
    bytes[8] = char((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), bytes.size()));
}

} // namespace

// Status and progress keep the struct's defaults, pending and 0; the title, the kept folder and
// the other texts stay empty.
BulkDownloadItem BulkDownloadItem::make(const QString &url, const QString &format,
                                        const QString &videoQuality,
                                        const QString &audioQuality)
{
    BulkDownloadItem item;
    item.id = newId();
    item.url = url;
    item.format = format;
    item.videoQuality = videoQuality;
    item.audioQuality = audioQuality;
    return item;
}

BulkDownloadItem BulkDownloadItem::make(const QString &url, const DownloadOptions &options)
{
    BulkDownloadItem item = make(url, options.format, options.videoQuality, options.audioQuality);
    item.codecPreference = options.codecPreference;
    item.audioLanguage = options.preferredAudioLanguage;
    return item;
}

// Built once and alive until the program ends, so the reference may be kept. statusFromText()
// searches this list: a new status has to be added here too, or its stored word would not be read
// back.
const QList<DownloadStatus> &BulkDownloadItem::allStatuses()
{
    static const QList<DownloadStatus> all{DownloadStatus::pending, DownloadStatus::downloading,
                                           DownloadStatus::completed, DownloadStatus::failed,
                                           DownloadStatus::cancelled, DownloadStatus::paused};
    return all;
}

// These words go into the stored queue, so changing one makes queues already written with it
// unreadable. The table has its own translated texts.
QString BulkDownloadItem::statusText(DownloadStatus status)
{
    switch (status) {
    case DownloadStatus::pending:
        return QStringLiteral("Pending");
    case DownloadStatus::downloading:
        return QStringLiteral("Downloading");
    case DownloadStatus::completed:
        return QStringLiteral("Completed");
    case DownloadStatus::failed:
        return QStringLiteral("Failed");
    case DownloadStatus::cancelled:
        return QStringLiteral("Cancelled");
    case DownloadStatus::paused:
        return QStringLiteral("Paused");
    }
    return {};
}

// Matches the exact word, case included: "Paused" is found, "paused" is not.
std::optional<DownloadStatus> BulkDownloadItem::statusFromText(const QString &text)
{
    for (DownloadStatus status : allStatuses()) {
        if (statusText(status) == text)
            return status;
    }
    return std::nullopt;
}

QString BulkDownloadItem::shownQuality() const
{
    return download_values::isAudioFormat(format) ? audioQuality : videoQuality;
}

// QUuid writes lower-case digits, hence the toUpper(). decodeItem() takes either case, so an id
// read in lower case is written back in upper case.
QString BulkDownloadItem::idText() const
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

namespace bulk_queue_codec {

namespace {

// Escapes the inside of a JSON string byte by byte. That works on UTF-8 because the bytes of a
// multi-byte character are all 0x80 or above and cannot be mistaken for a quote, a backslash or a
// control character.
void appendUtf8(QByteArray &out, const QByteArray &utf8)
{
    for (const char c : utf8) {
        // Where char is signed, a byte such as 0xC3 is negative and would pass the test for below
        // 0x20; unsigned, it is 195 and is copied as it is.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '/':
            out.append("\\/");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        default:
            if (byte < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                out.append(escape);
            } else {
                out.append(c);
            }
        }
    }
}

void appendString(QByteArray &out, const QString &text)
{
    out.append('"');
    // UTF-8 cannot hold a lone surrogate (toUtf8 would write U+FFFD); JSON's
    // escape can, and reads back as the same text.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // A proper pair stays in the run: this steps over its low half, which would otherwise
            // be taken for a lone one in the next turn.
            ++i;
            continue;
        }
        appendUtf8(out, QStringView(text).mid(start, i - start).toUtf8());
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c.unicode()));
        out.append(escape);
        start = i + 1;
    }
    appendUtf8(out, QStringView(text).mid(start).toUtf8());
    out.append('"');
}

// The shortest text that reads back as the same double.
void appendNumber(QByteArray &out, double value)
{
    // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of
    // room. It adds no closing null, so the length comes from result.ptr. 42.5 is written as 42.5,
    // and 100.0 as 100.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

// The name is written unescaped, so it must be plain text without quotes or backslashes.
void appendMember(QByteArray &out, const char *name, const QString &value)
{
    out.append('"').append(name).append("\":");
    appendString(out, value);
}

// Sets `error` only on failure and leaves it alone on success, so a caller can make several calls
// and test once at the end. An empty string is a valid value; only `error` tells it from a
// failure.
QString requireString(const QJsonObject &object, const char *name, qsizetype index,
                      QString &error)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (value.isUndefined()) {
        error = QStringLiteral("Entry %1 has no member \"%2\".").arg(index).arg(QLatin1String(name));
        return {};
    }
    if (!value.isString()) {
        error = QStringLiteral("Entry %1: member \"%2\" is not a string.")
                    .arg(index)
                    .arg(QLatin1String(name));
        return {};
    }
    return value.toString();
}

// Expects `error` to be empty on entry, since it is tested after the required strings are read.
// decode() keeps to this by stopping at the first entry that fails.
std::optional<BulkDownloadItem> decodeItem(const QJsonValue &value, qsizetype index,
                                           QString &error)
{
    if (!value.isObject()) {
        error = QStringLiteral("Entry %1 is not an object.").arg(index);
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    BulkDownloadItem item;
    const QString idText = requireString(object, "id", index, error);
    item.url = requireString(object, "url", index, error);
    const QString statusText = requireString(object, "status", index, error);
    item.format = requireString(object, "format", index, error);
    item.videoQuality = requireString(object, "videoQuality", index, error);
    item.audioQuality = requireString(object, "audioQuality", index, error);
    // One test for all six reads above. When several members are bad, the text is that of the last
    // one read.
    if (!error.isEmpty())
        return std::nullopt;
    const QJsonValue progress = object.value(QLatin1String("progress"));
    if (!progress.isDouble()) {
        error = progress.isUndefined()
                    ? QStringLiteral("Entry %1 has no member \"progress\".").arg(index)
                    : QStringLiteral("Entry %1: member \"progress\" is not a number.").arg(index);
        return std::nullopt;
    }
    item.progress = progress.toDouble();
    item.id = QUuid::fromString(idText);
    // fromString() gives a null id for text it cannot read, and also takes the form in braces, 38
    // characters long. The length test leaves only the plain form: 32 digits and 4 hyphens. A UUID
    // of zeros is refused as well.
    if (item.id.isNull() || idText.size() != 36) {
        error = QStringLiteral("Entry %1: \"%2\" is not a UUID.").arg(index).arg(idText);
        return std::nullopt;
    }
    const auto status = BulkDownloadItem::statusFromText(statusText);
    if (!status) {
        error = QStringLiteral("Entry %1: \"%2\" is not a download status.").arg(index).arg(statusText);
        return std::nullopt;
    }
    item.status = *status;
    // Optional: queues written before titles were kept have none.
    const QJsonValue title = object.value(QLatin1String("title"));
    // A missing optional member, or one of another type, leaves the field empty and is no error.
    if (title.isString())
        item.title = title.toString();
    const QJsonValue ytDlpURL = object.value(QLatin1String("ytDlpURL"));
    if (ytDlpURL.isString())
        item.ytDlpURL = ytDlpURL.toString();
    // Optional too: queues from before the choices were kept.
    for (const auto &[name, member] : {std::pair{"codecPreference", &BulkDownloadItem::codecPreference},
                                       std::pair{"audioLanguage", &BulkDownloadItem::audioLanguage}}) {
        // Hides the parameter of the same name; the entry itself was already taken into `object`.
        const QJsonValue value = object.value(QLatin1String(name));
        if (value.isString())
            item.*member = value.toString();
    }
    const QJsonValue keptIn = object.value(QLatin1String("keptIn"));
    if (keptIn.isString())
        item.keptIn = keptIn.toString();
    const QJsonValue keptName = object.value(QLatin1String("keptName"));
    if (keptName.isString())
        item.keptName = keptName.toString();
    // Queues written before kept yt-dlp's form as the link.
    if (const QString shown = media_details::shownLink(item.url); shown != item.url) {
        // A ytDlpURL stored with the entry wins. Otherwise the old link moves there before url is
        // replaced, so ytDlpLink() still hands yt-dlp the form it had. This has to come after
        // ytDlpURL is read.
        if (item.ytDlpURL.isEmpty())
            item.ytDlpURL = item.url;
        item.url = shown;
    }
    return item;
}

} // namespace

QByteArray encodeEntry(const BulkDownloadItem &item)
{
    QByteArray out;
    // JSON has no infinity or NaN. An empty result can stand for this failure because a written
    // entry has at least its braces.
    if (!std::isfinite(item.progress))
        return out;
    out.reserve(200);
    out.append('{');
    appendMember(out, "id", item.idText());
    out.append(',');
    appendMember(out, "url", item.url);
    out.append(',');
    appendMember(out, "status", BulkDownloadItem::statusText(item.status));
    out.append(",\"progress\":");
    appendNumber(out, item.progress);
    out.append(',');
    appendMember(out, "format", item.format);
    out.append(',');
    appendMember(out, "videoQuality", item.videoQuality);
    out.append(',');
    appendMember(out, "audioQuality", item.audioQuality);
    // From here on, members are written only when they hold something; decodeItem() reads a
    // missing one as empty, so nothing is lost. `detail` is not written at all.
    if (!item.title.isEmpty()) {
        out.append(',');
        appendMember(out, "title", item.title);
    }
    if (!item.ytDlpURL.isEmpty()) {
        out.append(',');
        appendMember(out, "ytDlpURL", item.ytDlpURL);
    }
    if (!item.codecPreference.isEmpty()) {
        out.append(',');
        appendMember(out, "codecPreference", item.codecPreference);
    }
    if (!item.audioLanguage.isEmpty()) {
        out.append(',');
        appendMember(out, "audioLanguage", item.audioLanguage);
    }
    if (!item.keptIn.isEmpty()) {
        out.append(',');
        appendMember(out, "keptIn", item.keptIn);
    }
    if (!item.keptName.isEmpty()) {
        out.append(',');
        appendMember(out, "keptName", item.keptName);
    }
    out.append('}');
    return out;
}

// Takes the entries as they are, so none may be the empty result of a failed encodeEntry(): two
// commas would meet and the array would not parse.
QByteArray joinEntries(const QList<QByteArray> &entries)
{
    // Two brackets and a comma per entry, one comma more than needed. Three entries of 100 bytes
    // reserve 305 and fill 304; no entries give [].
    qsizetype size = 2 + entries.size();
    for (const QByteArray &entry : entries)
        size += entry.size();
    QByteArray out;
    out.reserve(size);
    out.append('[');
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i > 0)
            out.append(',');
        out.append(entries.at(i));
    }
    out.append(']');
    return out;
}

Encoded encode(const QList<BulkDownloadItem> &items)
{
    Encoded encoded;
    QByteArray &out = encoded.data;
    // 200 bytes an entry is only a first guess; the array grows when entries are longer.
    out.reserve(items.size() * 200 + 2);
    out.append('[');
    for (qsizetype i = 0; i < items.size(); ++i) {
        const BulkDownloadItem &item = items.at(i);
        const QByteArray entry = encodeEntry(item);
        if (entry.isEmpty()) {
            // Drops the entries already written, so a caller never gets half a queue.
            encoded.data.clear();
            encoded.error = QStringLiteral("Entry %1: progress %2 cannot be written as JSON.")
                                .arg(i)
                                .arg(item.progress);
            return encoded;
        }
        if (i > 0)
            out.append(',');
        out.append(entry);
    }
    out.append(']');
    return encoded;
}

// An empty array is a valid queue and gives no items and no error, so a caller must look at
// `error`, not at the number of items, to know whether reading worked.
Decoded decode(const QByteArray &data)
{
    Decoded decoded;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        decoded.error = QStringLiteral("The data is not valid JSON: %1 at offset %2.")
                            .arg(parseError.errorString())
                            .arg(parseError.offset);
        return decoded;
    }
    if (!document.isArray()) {
        decoded.error = QStringLiteral("The data is not a JSON array.");
        return decoded;
    }
    const QJsonArray array = document.array();
    decoded.items.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        auto item = decodeItem(array.at(i), i, decoded.error);
        if (!item) {
            decoded.items.clear();
            return decoded;
        }
        decoded.items.append(std::move(*item));
    }
    return decoded;
}

} // namespace bulk_queue_codec

} // namespace vexlo
