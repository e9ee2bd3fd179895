#pragma once

// What the fault writers store, shared by the writer program and the tests
// that look at what it left: every value names its writer and round, so a
// whole value can be told from a damaged or mixed one.

#include "bulk/bulk_download_item.h"

#include <QRegularExpression>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <optional>

namespace vexlo::faults {

// The queue of a round. Its length changes with the round, so a cut-off
// file cannot pass for a whole one; ids are fixed by writer, round and place.
inline QList<BulkDownloadItem> queueFor(const QString &writer, int round)
{
    const QUuid space(QStringLiteral("{6f1c1d2e-5b7a-4c7e-9a51-0f3b6a2d9c41}"));
    QList<BulkDownloadItem> items;
    const int count = 20 + round % 180;
    for (int place = 0; place < count; ++place) {
        const QString url = QStringLiteral("https://127.0.0.1/%1/%2/%3").arg(writer).arg(round).arg(place);
        BulkDownloadItem item = BulkDownloadItem::make(url, QStringLiteral("MP4"),
                                                       QStringLiteral("1080p"), QStringLiteral("192k"));
        item.id = QUuid::createUuidV5(space, url);
        items << item;
    }
    return items;
}

struct Writer
{
    QString name;
    int round = 0;
};

// Who wrote a queue, when it is exactly one round's queue.
inline std::optional<Writer> queueWriter(const QList<BulkDownloadItem> &items)
{
    if (items.isEmpty())
        return std::nullopt;
    const QStringList parts = items.first().url.split(QLatin1Char('/'));
    if (parts.size() != 6)
        return std::nullopt;
    const Writer writer{parts[3], parts[4].toInt()};
    if (items != queueFor(writer.name, writer.round))
        return std::nullopt;
    return writer;
}

// A queue of fixed length whose rounds each change one entry in place, as a
// run's entry ends do: round k completes entry k % length and names itself
// in its title.
inline constexpr int changedQueueLength = 150;
inline QList<BulkDownloadItem> changedQueueFor(const QString &writer, int round)
{
    const QUuid space(QStringLiteral("{0d6e8a3c-71f2-4b5e-8c0a-93d4e2f1b7a6}"));
    QList<BulkDownloadItem> items;
    for (int place = 0; place < changedQueueLength; ++place) {
        const QString url = QStringLiteral("https://127.0.0.1/%1/changes/%2").arg(writer).arg(place);
        BulkDownloadItem item = BulkDownloadItem::make(url, QStringLiteral("MP4"),
                                                       QStringLiteral("1080p"), QStringLiteral("192k"));
        item.id = QUuid::createUuidV5(space, url);
        const int last = round - ((round - place) % changedQueueLength + changedQueueLength) % changedQueueLength;
        if (last >= 1) {
            item.title = QStringLiteral("round %1").arg(last);
            item.status = DownloadStatus::completed;
            item.progress = 100;
        }
        items << item;
    }
    return items;
}

// Who wrote a changed queue, when it is exactly one round's queue.
inline std::optional<Writer> changedQueueWriter(const QList<BulkDownloadItem> &items)
{
    if (items.size() != changedQueueLength)
        return std::nullopt;
    const QStringList parts = items.first().url.split(QLatin1Char('/'));
    if (parts.size() != 6)
        return std::nullopt;
    int round = 0;
    for (const BulkDownloadItem &item : items)
        round = std::max(round, item.title.mid(6).toInt());
    const Writer writer{parts[3], round};
    if (items != changedQueueFor(writer.name, writer.round))
        return std::nullopt;
    return writer;
}

// The settings of a round: its number and a text whose length changes too.
inline QString roundKey(const QString &writer) { return QStringLiteral("faults/%1/round").arg(writer); }
inline QString payloadKey(const QString &writer) { return QStringLiteral("faults/%1/payload").arg(writer); }
inline QString payloadFor(const QString &writer, int round)
{
    return QStringLiteral("%1:%2;").arg(writer).arg(round).repeated(10 + round % 300);
}

// Debug log lines, written under this category.
inline QString logCategory() { return QStringLiteral("Fault"); }
inline QString logMessage(const QString &writer, int round, int line)
{
    return QStringLiteral("%1 round %2 line %3 ").arg(writer).arg(round).arg(line)
           + QString(40 + (round * 7 + line) % 60, QLatin1Char('='));
}
inline constexpr int logLinesPerRound = 5;
// A whole line as the log writes it: "[<time>] [Fault] <message>".
inline const QRegularExpression &logLinePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[Fault\] (\w+) round (\d+) line (\d+) (=+)$)"));
    return pattern;
}

} // namespace vexlo::faults
