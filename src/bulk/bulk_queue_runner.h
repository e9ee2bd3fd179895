#pragma once

#include "bulk/bulk_download_item.h"
#include "bulk/queue_engine.h"
#include "bulk/queue_politeness.h"
#include "components/app_updater.h"
#include "engine/download_request.h"
#include "platform/error.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <QCoroTask>

#include <algorithm>
#include <functional>
#include <memory>

namespace vexlo {

class BulkDownloadTableModel;

// Downloads queue entries through engines of its own and writes each one's
// progress and outcome to the entry with that id, wherever it stands in the
// queue by then. Entries of one host go one at a time, in queue order, on a
// lane of their own; lanes of different hosts may run at once. The engines
// are the runner's children: when the runner goes, its downloads end.
class BulkQueueRunner : public QObject
{
    Q_OBJECT
public:
    // `makeEngine` makes the engine the runner downloads with; yt-dlp's
    // unless given.
    explicit BulkQueueRunner(BulkDownloadTableModel *queue, QObject *parent = nullptr,
                             const QueueEngineMaker &makeEngine = makeYtdlpQueueEngine);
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
    // Pause: the running entry's download ends and keeps its partial files
    // in its kept run folder; it turns Paused ("Paused at 37 %"), and the
    // run goes on with the next entry. Pause All: the run starts nothing
    // more, and the entries it has not reached stay as they are.
    void pauseEntry(const QUuid &id);
    void pauseAll();
    // "Paused at 37 %".
    static QString pausedDetail(double progress);
    // A running run passes over these entries when it reaches them.
    void skipEntries(const QSet<QUuid> &ids);
    // Ends the download of this entry when it runs now; the run goes on
    // with the next one. The caller marks the entry Cancelled.
    void stopEntry(const QUuid &id);
    // The id whose download runs now (the first lane's when several run),
    // or a null id.
    QUuid currentId() const;
    // Every id whose download runs now.
    QList<QUuid> runningIds() const;

    // How many hosts' entries may download at once (1 to 4; YouTube counts
    // as one host). Read when a run starts.
    void setParallelHosts(int count) { m_parallelHosts = std::clamp(count, 1, maximumParallelHosts); }
    int parallelHosts() const { return m_parallelHosts; }
    static constexpr int maximumParallelHosts = 4;
    // What entries one at a time share: the link's host and port, with
    // every YouTube address as one.
    static QString hostKey(const QString &url);

    // Waits between YouTube entries and the pause after a rate limit; read
    // at each wait, so a changed setting counts from the next one.
    void setPoliteness(const QueuePoliteness &politeness) { m_politeness = politeness; }
    const QueuePoliteness &politeness() const { return m_politeness; }
    // While a rate limit pauses the run: when it goes on by itself, and the
    // line the window shows ("Paused until HH:MM because ...").
    bool isPaused() const { return m_pausedUntil.isValid(); }
    QDateTime pausedUntil() const { return m_pausedUntil; }
    QString pauseMessage() const { return m_pauseMessage; }
    // Ends a pause (or a wait between entries) at once.
    void resumeNow();

    // Asked once a run for a newer yt-dlp after an entry failed the way a
    // site change makes it fail; the run waits for the answer, and with a
    // newer yt-dlp the entries that failed so are tried again.
    using BreakageCheckRun = std::function<QCoro::Task<BreakageCheck>(StatusHandler)>;
    void setBreakageCheck(BreakageCheckRun check) { m_breakageCheck = std::move(check); }
    // The updater's check.
    void setUpdater(std::shared_ptr<AppUpdater> updater);

    // One yt-dlp for each run of consecutive entries that share their
    // options (the default), or one per entry. Read when a run starts.
    void setBatchMode(bool batch) { m_batchMode = batch; }
    bool batchMode() const { return m_batchMode; }
    // At most this many links go to one yt-dlp.
    static constexpr int maximumBatchSize = 100;
    // yt-dlp's own waits for a batch: between YouTube entries the polite
    // wait, and before each of its requests; none for other sites.
    static QStringList sleepArguments(const QueuePoliteness &politeness, bool youtube);

signals:
    // An entry's outcome was written; the queue should be stored.
    void outcomeRecorded();
    // An entry started, in the folder it keeps its partial files in; the
    // queue should be stored, so an application ended meanwhile finds it.
    void entryStarted();
    // A pause began or ended.
    void pauseChanged();
    // An entry failed with this error (its text is the failure table's).
    void entryFailed(const QUuid &id, const vexlo::Error &error);
    // The check for a newer yt-dlp after a breakage has answered;
    // `retried` entries wait to be tried again with it.
    void breakageChecked(const vexlo::BreakageCheck &check, int retried);

private:
    // One engine and the entry it downloads now.
    struct Lane
    {
        QPointer<QueueEngine> engine;
        QPointer<QueueWait> wait;
        QUuid current;
        // Batch mode: why the runner itself ended the batch's yt-dlp early.
        QUuid rateLimited;
        bool endingBatch = false;
        QString outputPath; // of the batch that runs now
        QString batchName;  // its kept run folder's name
    };
    struct Run
    {
        bool stopped = false;
        bool pausedAll = false; // stopped by Pause All: nothing is cancelled
        QSet<QUuid> skipped;  // cancelled by the user after the run began
        Outcome outcome;
        QList<std::shared_ptr<Lane>> lanes;
        // Entries of one host each, waiting for a lane.
        QList<QList<QUuid>> groups;
        // Batch mode: entries this run has finished with.
        QSet<QUuid> ended;
        // Entries that failed because the site changed, and what the one
        // check for a newer yt-dlp found.
        QList<QUuid> broken;
        bool breakageCheckDue = false;
        std::optional<BreakageCheck> breakage;
    };

    enum class ItemEnd { completed, failed, broken, stopped, rateLimited, paused };
    // A paused entry goes on alone, from the files in its kept run folder.
    QCoro::Task<void> resumeAlone(QUuid id, std::shared_ptr<Run> run, std::shared_ptr<Lane> lane,
                                  DownloadRequest request);
    // Takes groups of entries until none is left, on one lane.
    QCoro::Task<void> runLane(std::shared_ptr<Run> run, std::shared_ptr<Lane> lane,
                              RequestTemplate request);
    QCoro::Task<void> runEachEntry(QList<QUuid> order, std::shared_ptr<Run> run,
                                   std::shared_ptr<Lane> lane, RequestTemplate request);
    QCoro::Task<void> runBatches(QList<QUuid> order, std::shared_ptr<Run> run,
                                 std::shared_ptr<Lane> lane, RequestTemplate request);
    // The next entries of `order` that one yt-dlp can take together.
    QList<QUuid> nextBatch(const QList<QUuid> &order, const Run &run) const;
    enum class BatchEnd { goOn, rateLimited, died };
    QCoro::Task<BatchEnd> downloadBatch(QList<QUuid> ids, std::shared_ptr<Run> run,
                                        std::shared_ptr<Lane> lane, DownloadRequest request);
    void batchItemStarted(const QUuid &id, Run &run, Lane &lane);
    void batchItemEnded(const QUuid &id, Run &run, Lane &lane, const BatchHandlers::ItemEnd &end);
    BatchEnd batchEnded(const BatchEnding &ending, Run &run, Lane &lane);
    // Ends the batch's yt-dlp; the run goes on with a new one.
    void endBatchEarly(Lane &lane);

    // An entry's failure: its status, its detail and the breakage record.
    // True when it failed because the site changed.
    bool recordFailure(const QUuid &id, const Error &failure, Run &run);
    // Runs the check a breakage made due; true when the broken entries
    // are Pending again, to be tried with a newer yt-dlp.
    QCoro::Task<bool> checkAfterBreakage(std::shared_ptr<Run> run);

    // `goesOn`: a paused entry, which goes on in the folder it kept.
    QCoro::Task<ItemEnd> downloadItem(QUuid id, std::shared_ptr<Run> run, std::shared_ptr<Lane> lane,
                                      DownloadRequest request, bool goesOn = false);
    // The entry the run may start now, or none (gone, finished or skipped).
    const BulkDownloadItem *startable(const QUuid &id, const Run &run) const;
    // The polite wait before an entry that follows another one; false
    // when the run was stopped meanwhile.
    QCoro::Task<bool> waitBetweenEntries(QString url, QPointer<QueueWait> wait);
    // After a rate-limit answer: the pause, shown with its end; false when
    // the run was stopped meanwhile.
    QCoro::Task<bool> pauseForRateLimit(QString url, QPointer<QueueWait> wait);

    QPointer<BulkDownloadTableModel> m_queue;
    QueueEngineMaker m_makeEngine;
    // The first lane's; other lanes make theirs for the run.
    QueueEngine *m_engine;
    QueueWait *m_wait;
    BreakageCheckRun m_breakageCheck;
    std::shared_ptr<Run> m_run;
    QueuePoliteness m_politeness;
    bool m_batchMode = true;
    int m_parallelHosts = 1;
    int m_pausedLanes = 0;
    QDateTime m_pausedUntil;
    QString m_pauseMessage;
};

} // namespace vexlo
