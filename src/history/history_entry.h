#pragma once

#include "engine/download_record.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vexlo {

// One row of the history: a record as stored, with its row id, and whether
// its saved file was still there when the row was read.
struct HistoryEntry
{
    qint64 id = 0;
    DownloadRecord record;
    bool fileMissing = false;

    qint64 totalSize() const;
    // The first saved file, or empty when the record names none.
    QString firstFile() const { return record.files.isEmpty() ? QString() : record.files.first(); }
};

// Which rows the History window lists: a typed search over titles,
// uploaders and links, an outcome, and rows ended at or after `since`.
struct HistoryQuery
{
    QString text;
    std::optional<DownloadRecord::Outcome> outcome;
    QDateTime since;

    bool operator==(const HistoryQuery &) const = default;
};

// What a search found: the matching rows' ids, newest first, and the first
// of those rows, read with them so the window shows them at once.
struct HistoryResults
{
    QList<qint64> ids;
    QList<HistoryEntry> firstRows;
};

} // namespace vexlo
