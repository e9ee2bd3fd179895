// Writes the application's stored state through the product's own classes,
// round after round, and prints each round's number once it is written.
//   fault_writer <queue|changes|settings|log|all> <writer> <first round> [rounds]
// "changes" saves one changed entry of the stored queue a round, as a run does.
// Without a round count it goes on until it is killed.
#include "fault_values.h"

#include "bulk/bulk_download_table_model.h"
#include "bulk/bulk_queue_store.h"
#include "platform/settings.h"
#include "storage/debug_logger.h"

#include <QCoreApplication>

#include <cstdio>

using namespace vexlo;

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    QCoreApplication app(argc, argv);
    const QString what = QString::fromLocal8Bit(argv[1]);
    const QString writer = QString::fromLocal8Bit(argv[2]);
    const int first = QByteArray(argv[3]).toInt();
    const int rounds = argc > 4 ? QByteArray(argv[4]).toInt() : -1;
    const bool all = what == QLatin1String("all");

    // Read back first, as the application does when it starts.
    BulkQueueStore store;
    if (what == QLatin1String("queue"))
        store.load();
    BulkDownloadTableModel table;
    if (what == QLatin1String("changes")) {
        table.setItems(store.load().items);
        store.save(table.items(), table.shape());
    }
    if (what == QLatin1String("settings"))
        settings::value(faults::roundKey(writer));
    for (int round = first; rounds < 0 || round < first + rounds; ++round) {
        if (all || what == QLatin1String("queue")) {
            store.save(faults::queueFor(writer, round));
            BulkQueueStore::flushAll();
        }
        if (what == QLatin1String("changes")) {
            const BulkDownloadItem &entry = table.items().at(round % faults::changedQueueLength);
            table.setTitle(entry.id, QStringLiteral("round %1").arg(round));
            table.setStatus(entry.id, DownloadStatus::completed, 100);
            if (!store.saveChanges(table.shape(), table.takeChanged())) {
                std::printf("changes not taken\n");
                return 5;
            }
            BulkQueueStore::flushAll();
        }
        if (all || what == QLatin1String("settings")) {
            {
                const settings::Batch together;
                settings::setValue(faults::roundKey(writer), round);
                settings::setValue(faults::payloadKey(writer), faults::payloadFor(writer, round));
            }
            settings::flush();
            if (!settings::lastWriteSucceeded()) {
                std::printf("settings not written\n");
                return 4;
            }
        }
        if (all || what == QLatin1String("log")) {
            for (int line = 0; line < faults::logLinesPerRound; ++line)
                DebugLogger::shared().log(faults::logMessage(writer, round, line), faults::logCategory());
            DebugLogger::shared().waitUntilWritten();
        }
        std::printf("%d\n", round);
        std::fflush(stdout);
    }
    return 0;
}
