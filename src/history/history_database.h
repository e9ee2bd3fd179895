#pragma once

#include "engine/download_record.h"
#include "history/history_entry.h"

#include <QDateTime>
#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QSqlError;

namespace vexlo {

// The history's SQLite file, used from one thread only (the store's
// worker): every call blocks. It opens lazily, migrates a file of an older
// schema, keeps a damaged file aside, and leaves a file it cannot use (newer,
// locked, read-only) as it is, saying why in problem().
class HistoryDatabase
{
    Q_DECLARE_TR_FUNCTIONS(HistoryDatabase)
public:
    enum class State {
        closed,      // not opened yet, or to be opened again (it was locked)
        ready,       // rows are read and written
        readOnly,    // rows are read; nothing is written
        unavailable, // nothing can be read
    };

    // The schema this build writes; a file of a lower version is migrated.
    static constexpr int schemaVersion = 2;

    explicit HistoryDatabase(QString path);
    ~HistoryDatabase();
    HistoryDatabase(const HistoryDatabase &) = delete;
    HistoryDatabase &operator=(const HistoryDatabase &) = delete;

    // Opens the file unless it is open; true when rows can be read. A file
    // that another program held locked is tried again on the next call.
    bool open();
    State state() const { return m_state; }
    // What the History window says about the file; empty when all is well.
    QString problem() const;
    // This open made the file (no history was there before).
    bool wasCreated() const { return m_created; }

    // Adds the records in one transaction; false (nothing added) when the
    // file cannot be written now.
    bool add(const QList<DownloadRecord> &records);
    // The matching rows' ids, newest first (in the order they were added).
    // A search no longer `wanted` stops early and answers none.
    std::optional<QList<qint64>> search(const HistoryQuery &query,
                                        const std::function<bool()> &wanted = {});
    // The rows of `ids` in that order (ids no longer stored are left out),
    // each with whether its file is still there.
    QList<HistoryEntry> entries(const QList<qint64> &ids);
    bool remove(const QList<qint64> &ids);
    bool clear();
    // Removes the rows that ended before `before`; their number.
    int removeEndedBefore(const QDateTime &before);
    // Every file path a row names.
    QStringList savedPaths();
    // The same from the file at `path`, opened read-only by the calling
    // thread for this call alone; empty when it cannot be read.
    static QStringList savedPathsIn(const QString &path);
    qint64 count();

private:
    enum class Opening { done, damaged };
    Opening tryOpen();
    bool connect(bool readOnly);
    void disconnect();
    // Each statement in turn; false (after taking the failure) at the first
    // that fails.
    bool run(const QStringList &statements, const QString &what);
    bool migrate(int from);
    // Takes a failed statement's error: false, and the file is kept aside
    // when damaged (`damaged` set), or the state says why it cannot be used.
    bool takeFailure(const QSqlError &error, const QString &what, bool *damaged = nullptr);
    bool keepAside(const QString &why);
    std::optional<qint64> optionsId(const DownloadOptions &options);
    bool writeFailed(const QSqlError &error, const QString &what);

    const QString m_path;
    const QString m_connection;
    State m_state = State::closed;
    QString m_problem;      // why the file cannot be opened or written
    QString m_writeProblem; // why the last write failed
    QString m_notice;       // a damaged file was kept aside
    bool m_created = false;
    QHash<QByteArray, qint64> m_optionIds;
};

} // namespace vexlo
