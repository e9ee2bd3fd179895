#pragma once

#include <QWidget>

class QLabel;
class QListView;

namespace vexlo {

class ActionButton;
class PlaylistEntriesModel;

// A playlist's entries with a check box each, select all / none, the count
// and length of the chosen ones, and "Add to Queue".
class PlaylistPickerView : public QWidget
{
    Q_OBJECT
public:
    PlaylistPickerView(PlaylistEntriesModel *entries, QWidget *parent = nullptr);

    // Its controls in the order Tab visits them.
    QList<QWidget *> focusOrder() const;

signals:
    // The chosen entries go to the Bulk Download queue.
    void addToQueueRequested();

private:
    void updateSummary();

    PlaylistEntriesModel *m_entries;
    QListView *m_list;
    QLabel *m_summary;
    ActionButton *m_selectAll;
    ActionButton *m_selectNone;
    ActionButton *m_addToQueue;
};

} // namespace vexlo
