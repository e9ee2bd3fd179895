#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace vexlo {

// What a later launch hands to the running instance over the local socket:
// where its links go, and the links as they were given (the running
// instance checks each one itself). One JSON line; no links means "come to
// the front".
struct HandoffMessage
{
    enum class Target { mainWindow, queue };

    Target target = Target::mainWindow;
    QStringList links;

    // Room for hundreds of links, but never an unbounded read.
    static constexpr qint64 maximumSize = 128 * 1024;

    // The line to send, newline included. Links that would make it larger
    // than maximumSize are left out; `leftOut` (if given) says how many.
    QByteArray encoded(qsizetype *leftOut = nullptr) const;

    // Nothing unless `line` is exactly one well-formed message.
    static std::optional<HandoffMessage> decode(const QByteArray &line);

    bool operator==(const HandoffMessage &) const = default;
};

} // namespace vexlo
