#pragma once

#include "engine/download_options.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace vexlo {

class HistoryStore;
class HistoryViewModel;

// The History window: every finished download, newest first, with a search
// as the user types, filters by outcome and date, and the row actions.
class HistoryView : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryView(HistoryStore *store, QWidget *parent = nullptr);

    HistoryViewModel *viewModel() const { return m_model; }

signals:
    // The main window downloads `link` again with `options` (or with its own).
    void downloadAgainRequested(const QString &link, const DownloadOptions &options,
                                bool withCurrentOptions);

private:
    void buildActions();
    void updateActions();
    void showProblem();
    void showRetention();
    void takeRetentionChoice();
    int currentRow() const;
    QList<int> selectedRows() const;

    HistoryViewModel *m_model;
    QLineEdit *m_search = nullptr;
    QComboBox *m_outcome = nullptr;
    QComboBox *m_date = nullptr;
    QLabel *m_problem = nullptr;
    QTableView *m_table = nullptr;
    QPushButton *m_open = nullptr;
    QPushButton *m_showInFolder = nullptr;
    QPushButton *m_downloadAgain = nullptr;
    QPushButton *m_copyLink = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_deleteFile = nullptr;
    QComboBox *m_keep = nullptr;
    QSpinBox *m_keepDays = nullptr;
    QPushButton *m_clear = nullptr;
};

} // namespace vexlo
