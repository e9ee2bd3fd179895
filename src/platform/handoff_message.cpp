/*
 * Turns a hand-off message into one line of compact JSON and back. The sender drops links that do
 * not fit, while the receiver takes a line whole or not at all. Both sides use the same size
 * limit, key names and version number, so a change to one has to be made in the other.
 */
#include "platform/handoff_message.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vexlo {

namespace {

constexpr int protocolVersion = 1;

QString targetName(HandoffMessage::Target target)
{
    return target == HandoffMessage::Target::queue ? QStringLiteral("queue")
                                                   : QStringLiteral("main");
}

QByteArray line(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

QByteArray HandoffMessage::encoded(qsizetype *leftOut) const
{
    QJsonObject object{{QStringLiteral("vexlo"), protocolVersion},
                       {QStringLiteral("target"), targetName(target)}};
    // The 16 bytes allowed above cover the 11 that the "links" key, its empty array and a comma
    // add.
    QJsonArray taken;
    // Measured as it grows: JSON escaping makes a link's size unpredictable.
    qint64 size = line(object).size() + 16;
    qsizetype dropped = 0;
    for (const QString &link : links) {
        // Measured in an array of its own, a link counts two bytes for brackets where the real
        // list needs at most one for a comma, so the total errs high: ten plain letters count 14
        // but take 12 or 13.
        const qint64 linkSize = QJsonDocument(QJsonArray{link}).toJson(QJsonDocument::Compact).size();
        if (size + linkSize > maximumSize) {
            ++dropped;
            // Skipping rather than stopping lets a shorter link further on still go.
            continue;
        }
        size += linkSize;
        taken.append(link);
    }
    object.insert(QStringLiteral("links"), taken);
    if (leftOut)
        *leftOut = dropped;
    return line(object);
}

std::optional<HandoffMessage> HandoffMessage::decode(const QByteArray &line)
{
    if (line.size() > maximumSize || !line.endsWith('\n'))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.chopped(1), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // With exactly three keys allowed and each of the three checked by name, an extra or a missing
    // one refuses the message.
    if (object.size() != 3 || object.value(QStringLiteral("vexlo")) != QJsonValue(protocolVersion))
        return std::nullopt;
    HandoffMessage message;
    const QJsonValue target = object.value(QStringLiteral("target"));
    if (target == QJsonValue(QStringLiteral("queue")))
        message.target = Target::queue;
    else if (target != QJsonValue(QStringLiteral("main")))
        return std::nullopt;
    const QJsonValue links = object.value(QStringLiteral("links"));
    if (!links.isArray())
        return std::nullopt;
    for (const QJsonValue &link : links.toArray()) {
        if (!link.isString())
            return std::nullopt;
        message.links.append(link.toString());
    }
    return message;
}

} // namespace vexlo
