#pragma once

#include "bulk/bulk_download_item.h"
#include "bulk/bulk_queue_store.h"
#include "bulk/bulk_url_intake.h"
#include "support/tool_fixtures.h"

#include <QFile>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace vexlo::test {

// What the program prints to standard output while `work` runs.
template<typename Work>
QString capturedStandardOutput(Work work)
{
    std::fflush(stdout);
    QTemporaryFile capture;
    if (!capture.open())
        return {};
    const int saved = dup(STDOUT_FILENO);
    dup2(capture.handle(), STDOUT_FILENO);
    work();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    return QString::fromUtf8(readFile(capture.fileName()));
}

// The queue as it stands in the queue file once every write has landed.
inline QList<BulkDownloadItem> storedQueue()
{
    BulkQueueStore::flushAll();
    return bulk_queue_codec::decode(readFile(BulkQueueStore::defaultFilePath())).items;
}

inline void writeStoredQueue(const QByteArray &data)
{
    BulkQueueStore::flushAll();
    QFile file(BulkQueueStore::defaultFilePath());
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
}

// The intake takes the links of the loopback media server.
inline UrlIntakeRules loopbackIntakeRules()
{
    UrlIntakeRules rules;
    rules.domains = {QStringLiteral("127.0.0.1")};
    return rules;
}

inline void removeStoredQueue()
{
    BulkQueueStore::flushAll();
    QFile::remove(BulkQueueStore::defaultFilePath());
}

} // namespace vexlo::test
