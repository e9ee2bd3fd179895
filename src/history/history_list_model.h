#pragma once

#include "history/history_entry.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>

#include <QCoroTask>

#include <optional>

namespace vexlo {

class HistoryStore;

// The history rows that match a query, newest first, for a table view. It
// holds only the matching ids; the rows are read a page at a time on the
// store's worker as the view shows them, so 100,000 rows cost no more than
// their ids on the main thread.
class HistoryListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { titleColumn, dateColumn, sizeColumn, outcomeColumn, columnCount_ };
    static constexpr int pageSize = 200;

    explicit HistoryListModel(HistoryStore *store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    HistoryQuery query() const { return m_query; }
    // Lists the rows of `query` once the store has found them.
    void setQuery(const HistoryQuery &query);
    // Reads the rows again (after a change in the store).
    QCoro::Task<void> refresh();

    // The row's entry once its page was read; none before.
    std::optional<HistoryEntry> entryAt(int row) const;
    qint64 idAt(int row) const { return row >= 0 && row < m_ids.size() ? m_ids.at(row) : 0; }
    // Ends once the rows of `row`'s page are read.
    QCoro::Task<std::optional<HistoryEntry>> loadEntry(int row);

    // "Saved", "Already there", "Failed", "Stopped"; "File missing" for a
    // row whose saved file is gone.
    static QString outcomeText(const HistoryEntry &entry);
    static QString sizeText(qint64 bytes);

signals:
    // The rows of the latest query are listed.
    void listed();
    // A page of rows was read.
    void pageLoaded();

private:
    QCoro::Task<void> loadPage(int page);

    QPointer<HistoryStore> m_store;
    HistoryQuery m_query;
    QList<qint64> m_ids;
    quint64 m_generation = 0;
    mutable QSet<int> m_requestedPages;
    QHash<int, QList<HistoryEntry>> m_pages;
};

} // namespace vexlo
