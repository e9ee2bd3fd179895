// Prints: debug log lines per second from 4 threads, output collector
// appends per second of 4 KiB chunks with a 60000-character bound, and what
// one write of a 10,000-entry stored queue costs (it is written whole as
// entries end), and one write of the settings file.
#include "bulk/bulk_queue_store.h"
#include "platform/settings.h"
#include "storage/debug_logger.h"
#include "storage/process_output_collector.h"
#include "support/test_sandbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

using namespace vexlo;

// Both times come from one clock: queuedMs is read once the four threads have joined, totalMs once
// waitUntilWritten() returns, so the second includes the first. For the 100,000 lines, 50 ms of
// queuing would print as 2,000,000 lines/s.
static void benchLogger()
{
    constexpr int threads = 4;
    constexpr int perThread = 25000;
    const QString message = QStringLiteral("[download]  42.0% of   12.34MiB at    1.23MiB/s ETA 00:07");
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < perThread; ++i)
                DebugLogger::shared().log(message, QStringLiteral("DownloadOutput"));
        });
    }
    // Joining comes before the reading, so queuedMs covers the slowest thread; destroying a
    // std::thread that is still joinable would also end the process.
    for (auto &w : workers)
        w.join();
    const double queuedMs = timer.nsecsElapsed() / 1e6;
    DebugLogger::shared().waitUntilWritten();
    const double totalMs = timer.nsecsElapsed() / 1e6;
    const int lines = threads * perThread;
    std::printf("DebugLogger: %d lines from %d threads: queued in %.1f ms (%.0f lines/s for callers), "
                "written in %.1f ms (%.0f lines/s on disk, rotation included)\n",
                lines, threads, queuedMs, lines / (queuedMs / 1000.0), totalMs,
                lines / (totalMs / 1000.0));
}

// Times appends of one prebuilt chunk, so building the text costs nothing in the figure. The
// non-ASCII line mixes a precomposed accent, a surrogate pair and a combining mark.
static void benchCollector(bool ascii)
{
    ProcessOutputCollector collector(QStringLiteral("Bench"), 60000);
    QString chunk;
    const QString line = ascii ? QStringLiteral("[download]  42.0% of 12.34MiB at 1.23MiB/s ETA 00:07\n")
                               : QStringLiteral("[download] Destination: Caf\u00e9 \U0001F3B5 cl\u0301ip.mp4\n");
    while (chunk.size() < 4096)
        chunk += line;
    // The loop overshoots by up to a line; cutting to exactly 4096 UTF-16 units keeps the
    // throughput sum below right, though the cut may fall inside a line.
    chunk.truncate(4096);
    constexpr int appends = 5000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < appends; ++i)
        collector.append(chunk);
    const double ms = timer.nsecsElapsed() / 1e6;
    // A QChar takes two bytes, hence the factor 2: 5000 appends are 40.96 MB, so 100 ms would
    // print as 409.6 MB/s.
    std::printf("ProcessOutputCollector (%s): %d appends of 4 KiB, bound 60000: %.1f ms, %.0f appends/s "
                "(%.1f MB/s); kept %d characters\n",
                ascii ? "ASCII" : "non-ASCII", appends, ms, appends / (ms / 1000.0),
                appends * 4096.0 * 2 / 1e6 / (ms / 1000.0), collector.characterCount());
    DebugLogger::shared().waitUntilWritten();
}

// Sorts its own copy, leaving the caller's order alone. With 21 values it returns index 10, the
// true middle; values must not be empty.
static double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

static void benchQueueStore()
{
    constexpr int entries = 10000;
    QList<BulkDownloadItem> items;
    // The number is written in base 36 and padded with x to 11 characters, so 35 ends in "xz" and
    // 36 in "x10", and each entry gets its own address.
    for (int i = 0; i < entries; ++i)
        items.append(BulkDownloadItem::make(
            QStringLiteral("https://www.youtube.com/watch?v=%1").arg(i, 11, 36, QLatin1Char('x')),
            QStringLiteral("MP4"), QStringLiteral("1080p"), QStringLiteral("320k")));
    BulkQueueStore store(test::Sandbox::current().makeFolder(QStringLiteral("queue"))
                               + QStringLiteral("/bulkDownloadItems.json"));
    std::vector<double> encodeMs, writeMs;
    qsizetype bytes = 0;
    for (int round = 0; round < 21; ++round) {
        // Changes a different entry each round, so each save gets a list unlike the last.
        items[round].status = DownloadStatus::completed;
        QElapsedTimer timer;
        timer.start();
        bytes = bulk_queue_codec::encode(items).data.size();
        encodeMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        store.save(items);
        // Waiting inside the timed stretch makes the figure cover the write, not just the handover
        // in save().
        BulkQueueStore::flushAll();
        writeMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    // While the writer holds its snapshot, the queue's next change copies
    // the list on the calling thread (the main thread, in the app).
    std::vector<double> detachMs;
    for (int round = 0; round < 21; ++round) {
        store.save(items);
        QElapsedTimer timer;
        timer.start();
        // Non-const operator[] detaches a QList whose data is shared, copying all 10,000 entries
        // before the assignment. Indexes 100 to 120 avoid the entries changed above.
        items[100 + round].status = DownloadStatus::failed;
        detachMs.push_back(timer.nsecsElapsed() / 1e6);
        BulkQueueStore::flushAll();
    }
    std::printf("BulkQueueStore, %d entries (%.2f MB): encode %.2f ms, encode and write %.2f ms "
                "on the writer's thread; the change after a save copies the list in %.2f ms "
                "(medians of 21)\n",
                entries, bytes / 1e6, medianOf(encodeMs), medianOf(writeMs), medianOf(detachMs));
}

// One settings write on the writer's thread: Qt formats the file, its copy
// is read back, and the checked writer replaces the file.
static void benchSettings()
{
    for (int i = 0; i < 60; ++i)
        settings::setValue(QStringLiteral("bench/key%1").arg(i), QString(40, QLatin1Char('v')));
    // Writes the 60 filler keys before timing starts, so the first round does not pay for them;
    // bench/round makes the 61st.
    settings::flush();
    std::vector<double> writeMs;
    for (int round = 0; round < 21; ++round) {
        QElapsedTimer timer;
        timer.start();
        settings::setValue(QStringLiteral("bench/round"), round);
        settings::flush();
        writeMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("settings, 61 keys (%lld bytes): one write %.2f ms on the writer's thread (median of 21)\n",
                QFileInfo(settings::fileName()).size(), medianOf(writeMs));
}

int main(int argc, char **argv)
{
    // Must exist before the benchmarks, since benchQueueStore() asks Sandbox::current() for its
    // folder; declared first, it is also destroyed after app.
    test::Sandbox sandbox;
    QCoreApplication app(argc, argv);
    benchLogger();
    benchCollector(true);
    benchCollector(false);
    benchQueueStore();
    benchSettings();
    return 0;
}
