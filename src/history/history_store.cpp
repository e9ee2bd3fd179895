#include "history/history_store.h"

#include "history/history_database.h"
#include "platform/app_paths.h"
#include "platform/settings.h"
#include "platform/settings_keys.h"

#include <QCoroFuture>
#include <QFutureWatcher>
#include <QSemaphore>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>

namespace vexlo {

// What only the worker thread touches.
struct HistoryStore::Worker
{
    explicit Worker(const QString &path, Import import) : database(path), import(std::move(import)) {}

    HistoryDatabase database;
    Import import;
    int keepDays = -1;
    // Records not written yet: the file was locked or the disk full.
    QList<DownloadRecord> pending;
    bool rowsChanged = false;

    // Opens the file; a new file takes the import first. Old rows go, and
    // waiting records are written.
    bool prepare()
    {
        if (!database.open())
            return false;
        if (database.wasCreated() && import) {
            const Import once = std::exchange(import, {});
            QList<DownloadRecord> imported = once();
            // Oldest first: rows are listed in the order they were added.
            std::stable_sort(imported.begin(), imported.end(),
                             [](const DownloadRecord &a, const DownloadRecord &b) { return a.ended < b.ended; });
            if (!imported.isEmpty() && database.add(imported))
                rowsChanged = true;
        }
        import = {};
        if (keepDays >= 0) {
            const QDateTime before = keepDays == 0
                ? QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max())
                : QDateTime::currentDateTimeUtc().addDays(-keepDays);
            if (database.removeEndedBefore(before) > 0)
                rowsChanged = true;
        }
        if (!pending.isEmpty() && database.add(pending)) {
            pending.clear();
            rowsChanged = true;
        }
        return true;
    }
};

HistoryStore::Retention HistoryStore::Retention::fromSettings()
{
    return {qMax(-1, settings::get(setting_keys::historyKeepDays))};
}

HistoryStore::HistoryStore(QString path, Import import, QObject *parent)
    : QObject(parent), m_path(std::move(path)),
      m_state(std::make_shared<Worker>(m_path, std::move(import))),
      m_latestSearch(std::make_shared<std::atomic<quint64>>(0)),
      m_retention(Retention::fromSettings())
{
    // One thread for the life of the store: a SQLite connection belongs to
    // the thread that made it.
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
    const int days = m_retention.days;
    post([days](Worker &worker) { worker.keepDays = days; });
}

HistoryStore::~HistoryStore()
{
    // The last writes land; the connection goes on the thread that made it.
    m_worker.start([state = std::exchange(m_state, {})]() mutable { state.reset(); });
    m_worker.waitForDone();
}

QString HistoryStore::defaultFilePath()
{
    return app_paths::productFolderPath() + QStringLiteral("/history.sqlite");
}

template<typename Work>
void HistoryStore::post(Work work)
{
    std::shared_ptr<Worker> state = m_state;
    QFuture<std::pair<QString, bool>> future = QtConcurrent::run(&m_worker, [state, work]() mutable {
        work(*state);
        state->prepare();
        return std::pair{state->database.problem(), std::exchange(state->rowsChanged, false)};
    });
    auto *watcher = new QFutureWatcher<std::pair<QString, bool>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const auto [problem, changedRows] = watcher->result();
        takeProblem(problem, changedRows);
        watcher->deleteLater();
    });
    watcher->setFuture(future);
}

template<typename Result, typename Work>
QCoro::Task<Result> HistoryStore::ask(Work work)
{
    QPointer<HistoryStore> self(this);
    std::shared_ptr<Worker> state = m_state;
    struct Answer
    {
        Result result;
        QString problem;
        bool rowsChanged = false;
    };
    const auto job = [state, work]() mutable {
        state->prepare();
        Answer answer{work(*state), state->database.problem(), false};
        answer.rowsChanged = std::exchange(state->rowsChanged, false);
        return answer;
    };
    QFuture<Answer> future = QtConcurrent::run(&m_worker, job);
    const Answer answer = co_await future;
    if (self)
        self->takeProblem(answer.problem, answer.rowsChanged);
    co_return answer.result;
}

void HistoryStore::takeProblem(const QString &problem, bool rowsChanged)
{
    if (problem != m_problem) {
        m_problem = problem;
        emit problemChanged();
    }
    if (rowsChanged)
        emit changed();
}

void HistoryStore::add(const QList<DownloadRecord> &records)
{
    if (m_retention.days == 0 || records.isEmpty())
        return;
    post([records](Worker &worker) { worker.pending << records; });
}

// g++ 12 mishandles a lambda or task made inside a co_await expression:
// each is a named variable first.
QCoro::Task<std::optional<HistoryResults>> HistoryStore::search(HistoryQuery query, int firstRows)
{
    const quint64 ticket = ++*m_latestSearch;
    std::shared_ptr<std::atomic<quint64>> latest = m_latestSearch;
    const auto work = [query, ticket, latest, firstRows](Worker &worker) -> std::optional<HistoryResults> {
        // A search typed over is not worth running, or finishing.
        const auto wanted = [&latest, ticket] { return latest->load() == ticket; };
        if (!wanted())
            return std::nullopt;
        std::optional<QList<qint64>> ids = worker.database.search(query, wanted);
        if (!ids || !wanted())
            return std::nullopt;
        HistoryResults results{*ids, worker.database.entries(ids->mid(0, firstRows))};
        return results;
    };
    QCoro::Task<std::optional<HistoryResults>> asking = ask<std::optional<HistoryResults>>(work);
    co_return co_await std::move(asking);
}

QCoro::Task<QList<HistoryEntry>> HistoryStore::entries(QList<qint64> ids)
{
    const auto work = [ids](Worker &worker) { return worker.database.entries(ids); };
    QCoro::Task<QList<HistoryEntry>> asking = ask<QList<HistoryEntry>>(work);
    co_return co_await std::move(asking);
}

QCoro::Task<void> HistoryStore::remove(QList<qint64> ids)
{
    const auto work = [ids](Worker &worker) {
        worker.rowsChanged = true;
        return worker.database.remove(ids);
    };
    QCoro::Task<bool> asking = ask<bool>(work);
    co_await std::move(asking);
}

QCoro::Task<void> HistoryStore::clear()
{
    const auto work = [](Worker &worker) {
        worker.rowsChanged = true;
        return worker.database.clear();
    };
    QCoro::Task<bool> asking = ask<bool>(work);
    co_await std::move(asking);
}

QCoro::Task<QStringList> HistoryStore::savedPaths()
{
    const auto work = [](Worker &worker) { return worker.database.savedPaths(); };
    QCoro::Task<QStringList> asking = ask<QStringList>(work);
    co_return co_await std::move(asking);
}

QStringList HistoryStore::savedPathsIn(const QString &path)
{
    return HistoryDatabase::savedPathsIn(path);
}

void HistoryStore::setRetention(Retention retention)
{
    if (retention == m_retention)
        return;
    m_retention = retention;
    settings::set(setting_keys::historyKeepDays, retention.days);
    const int days = retention.days;
    post([days](Worker &worker) { worker.keepDays = days; });
}

void HistoryStore::flush()
{
    // Not waitForDone(): that ends the worker thread, and with it the
    // thread the connection belongs to. Not a future's wait either, which
    // may run a queued job on the calling thread.
    QSemaphore done;
    m_worker.start([&done] { done.release(); });
    done.acquire();
}

} // namespace vexlo
