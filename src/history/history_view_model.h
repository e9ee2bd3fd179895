#pragma once

#include "engine/download_options.h"
#include "history/history_entry.h"
#include "history/history_store.h"
#include "platform/user_prompts.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>

namespace vexlo {

class HistoryListModel;

// The History window's model: the search and the filters over the rows, the
// row actions that need no desktop (remove, delete the file, download
// again), clearing and how long rows are kept. Main thread.
class HistoryViewModel : public QObject
{
    Q_OBJECT
public:
    explicit HistoryViewModel(HistoryStore *store, QObject *parent = nullptr);

    HistoryListModel *rows() const { return m_rows; }
    HistoryStore *store() const { return m_store; }

    // The filters as the window offers them, the first being "all".
    static QStringList outcomeFilterNames();
    static QStringList dateFilterNames();

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    int outcomeFilter() const { return m_outcomeFilter; }
    void setOutcomeFilter(int index);
    int dateFilter() const { return m_dateFilter; }
    void setDateFilter(int index);

    // What is wrong with the history file; empty when nothing is.
    QString problem() const;

    // Rows, by their place in the list.
    void removeFromHistory(const QList<int> &rows);
    // Asks, then removes the row's files (the row stays: "File missing").
    void deleteFile(int row);
    // Asks for the row's link again: with the options it ran with, or with
    // the window's current ones.
    void downloadAgain(int row, bool withCurrentOptions);
    // Asks, then removes every row; the files stay.
    void clearHistory();

    HistoryStore::Retention retention() const;
    void setRetention(HistoryStore::Retention retention);

    void setUserPrompts(std::shared_ptr<UserPrompts> prompts) { m_prompts = std::move(prompts); }

signals:
    void searchTextChanged();
    void retentionChanged();
    void problemChanged();
    void downloadAgainRequested(const QString &link, const DownloadOptions &options,
                                bool withCurrentOptions);
    // A file was deleted (or could not be).
    void fileDeleted(const QString &path, bool deleted);

private:
    void applyQuery();
    QCoro::Task<void> takeDeletion(QFuture<bool> removal, QString shown);

    QPointer<HistoryStore> m_store;
    HistoryListModel *m_rows;
    std::shared_ptr<UserPrompts> m_prompts;
    QString m_searchText;
    int m_outcomeFilter = 0;
    int m_dateFilter = 0;
};

} // namespace vexlo
