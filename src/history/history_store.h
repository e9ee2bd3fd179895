#pragma once

#include "engine/download_record.h"
#include "history/history_entry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <QCoroTask>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace vexlo {

class HistoryDatabase;

// The download history of the whole application: one SQLite file in the
// data folder, read and written on a worker thread of its own, in the order
// of the calls. Lives on the main thread; nothing it does waits there.
class HistoryStore : public QObject
{
    Q_OBJECT
public:
    // How long rows are kept: forever, `days` days, or not at all.
    struct Retention
    {
        int days = -1; // -1: forever; 0: nothing is kept
        static Retention fromSettings();
        bool operator==(const Retention &) const = default;
    };

    using Import = std::function<QList<DownloadRecord>()>;

    // `import` is called once, on the worker, when the file is made (there
    // was no history before): what it gives are the history's first rows.
    explicit HistoryStore(QString path = defaultFilePath(), Import import = {},
                          QObject *parent = nullptr);
    // Waits for the writes asked for so far.
    ~HistoryStore() override;

    // "history.sqlite" in the application's data folder.
    static QString defaultFilePath();
    QString filePath() const { return m_path; }

    // What the History window says about the file (damaged and kept aside,
    // newer, locked, read-only, a failed write); empty when all is well.
    QString problem() const { return m_problem; }

    // The records of a download that ended. Written on the worker; a record
    // that cannot be written now (a locked file, a full disk) is kept and
    // written with the next.
    void add(const QList<DownloadRecord> &records);
    void add(const DownloadRecord &record) { add(QList<DownloadRecord>{record}); }

    // The matching rows, newest first, with the first `firstRows` of them
    // read; none when a later search was asked for before this one ended.
    QCoro::Task<std::optional<HistoryResults>> search(HistoryQuery query, int firstRows = 0);
    QCoro::Task<QList<HistoryEntry>> entries(QList<qint64> ids);
    QCoro::Task<void> remove(QList<qint64> ids);
    QCoro::Task<void> clear();
    // Every file a row names: a sweep of partial files leaves them.
    QCoro::Task<QStringList> savedPaths();
    // The same read from the file at `path` by the calling thread (blocking,
    // read-only): for work that runs away from the main thread.
    static QStringList savedPathsIn(const QString &path = defaultFilePath());

    void setRetention(Retention retention);
    Retention retention() const { return m_retention; }

    // Blocks until the work asked for so far is done: the quit and tests.
    void flush();

signals:
    // Rows were added or removed.
    void changed();
    void problemChanged();

private:
    struct Worker;
    // Runs `work` on the worker with the database opened and brought up to
    // date; back on the main thread, takes the database's problem.
    template<typename Result, typename Work>
    QCoro::Task<Result> ask(Work work);
    // The same without waiting for it.
    template<typename Work>
    void post(Work work);
    void takeProblem(const QString &problem, bool rowsChanged);

    const QString m_path;
    std::shared_ptr<Worker> m_state;
    QThreadPool m_worker;
    std::shared_ptr<std::atomic<quint64>> m_latestSearch;
    Retention m_retention;
    QString m_problem;
};

} // namespace vexlo
