#pragma once

#include "bulk/bulk_download_item.h"
#include "engine/download_request.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <QCoroTask>

#include <functional>
#include <memory>

namespace vexlo {

class BulkDownloadTableModel;
class YtdlpManager;

// Downloads queue entries one at a time through its own engine and writes
// each one's progress and outcome to the entry with that id, wherever it
// stands in the queue by then. The engine is the runner's child: when the
// runner goes, the download it runs ends with it.
class BulkQueueRunner : public QObject
{
    Q_OBJECT
public:
    explicit BulkQueueRunner(BulkDownloadTableModel *queue, QObject *parent = nullptr);
    ~BulkQueueRunner() override;

    // The connection and folder values of the next download, taken when it
    // starts; url, format and qualities come from the entry.
    using RequestTemplate = std::function<DownloadRequest()>;

    struct Outcome
    {
        int completed = 0;
        int failed = 0;
    };

    // Downloads the entries with these ids in this order, skipping ones that
    // are gone or completed. Marks each `downloading` as it starts it.
    QCoro::Task<Outcome> run(QList<QUuid> order, RequestTemplate request);

    bool isRunning() const { return m_run != nullptr; }
    // Stop All: the run starts nothing more, the entry it reached next is
    // cancelled, and every application download is told to end.
    void stopAll();
    // A running run passes over these entries when it reaches them.
    void skipEntries(const QSet<QUuid> &ids);
    // The id whose download runs now, or a null id.
    QUuid currentId() const;

    YtdlpManager *engine() const { return m_engine; }

signals:
    // An entry's outcome was written; the queue should be stored.
    void outcomeRecorded();

private:
    struct Run
    {
        bool stopped = false;
        QSet<QUuid> skipped;  // cancelled by the user after the run began
        QUuid current;
        Outcome outcome;
    };

    QCoro::Task<void> downloadItem(QUuid id, std::shared_ptr<Run> run, DownloadRequest request);

    QPointer<BulkDownloadTableModel> m_queue;
    YtdlpManager *m_engine;
    std::shared_ptr<Run> m_run;
};

} // namespace vexlo
