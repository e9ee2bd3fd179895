#pragma once

#include "engine/download_options.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <QCoroTask>

#include <deque>
#include <functional>

namespace vexlo {

class BulkDownloadTableModel;
class MediaDetailsFetcher;

// Fills in the titles of queue entries in the background by asking yt-dlp
// what each link holds, a few at a time, in the order they were asked for.
// While paused (a download runs) no probe runs: the ones under way are
// stopped and wait again at the front.
class BulkTitleProbes : public QObject
{
    Q_OBJECT
public:
    explicit BulkTitleProbes(BulkDownloadTableModel *table, QObject *parent = nullptr);

    static constexpr int maxRunning = 2;

    // The connection options a probe starts with (read when it starts).
    void setConnection(std::function<DownloadOptions()> options) { m_options = std::move(options); }
    // Entries that have no title yet; others, and those gone, are skipped.
    void enqueue(const QList<QUuid> &ids);
    void setPaused(bool paused);
    // Off, nothing more is probed (for runs that count the children they start).
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isPaused() const { return m_paused; }
    int runningCount() const { return int(m_running.size()); }
    int waitingCount() const { return int(m_waiting.size()); }

signals:
    // The entry's title was set.
    void titleFound(const QUuid &id);
    // Nothing runs and nothing waits.
    void idle();

private:
    void startNext();
    QCoro::Task<void> probe(QUuid id, QString url);

    QPointer<BulkDownloadTableModel> m_table;
    MediaDetailsFetcher *m_fetcher;
    std::function<DownloadOptions()> m_options;
    std::deque<QUuid> m_waiting;
    QSet<QUuid> m_queued;
    QHash<QUuid, QString> m_running; // id -> link
    bool m_paused = false;
    bool m_enabled = true;
    bool m_starting = false;
};

} // namespace vexlo
