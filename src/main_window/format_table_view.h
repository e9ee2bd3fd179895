#pragma once

#include "engine/format_selection.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

namespace vexlo {

class FormatTableModel;

// "Formats...": the link's streams in a table, to pick one video and one
// audio stream (or one combined format) from. The picks are the model's;
// Cancel puts back the ones it opened with.
class FormatTableView : public QDialog
{
    Q_OBJECT
public:
    FormatTableView(FormatTableModel *formats, bool audioFormat, QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }

private:
    void updateState();

    FormatTableModel *m_formats;
    bool m_audioFormat;
    FormatPicks m_opened;
    QTableView *m_table;
    QLabel *m_summary;
    QPushButton *m_use;
};

} // namespace vexlo
