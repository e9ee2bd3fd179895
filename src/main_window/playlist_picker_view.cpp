/*
 * Shows a PlaylistEntriesModel as a checkable list, with buttons and a summary line below it. The
 * view keeps no selection of its own: check marks and the select buttons change the model, its
 * selectionChanged signal runs updateSummary, and that rewrites the text and the buttons' enabled
 * states. Adding to the queue is just passed on as a signal, and its receiver gets the chosen
 * entries from the model.
 */
#include "main_window/playlist_picker_view.h"

#include "engine/media_details.h"
#include "main_window/playlist_entries_model.h"
#include "ui/appearance.h"
#include "ui/button_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace vexlo {

PlaylistPickerView::PlaylistPickerView(PlaylistEntriesModel *entries, QWidget *parent)
    : QWidget(parent), m_entries(entries)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("playlistEntries"));
    m_list->setAccessibleName(tr("Playlist entries"));
    m_list->setModel(entries);
    // Rows of one height: thousands of entries lay out without measuring each.
    m_list->setUniformItemSizes(true);
    m_list->setTextElideMode(Qt::ElideRight);
    // A fixed height makes a long playlist scroll inside the list and leaves the window's height
    // alone.
    m_list->setFixedHeight(150);
    layout->addWidget(m_list);

    const auto &secondary = SecondaryActionButtonStyle::shared();
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_selectAll = new ActionButton(secondary, tr("Select All"), this);
    m_selectAll->setObjectName(QStringLiteral("selectAllEntries"));
    m_selectNone = new ActionButton(secondary, tr("Select None"), this);
    m_selectNone->setObjectName(QStringLiteral("selectNoEntries"));
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("playlistSummary"));
    m_summary->setFont(captionFont());
    m_addToQueue = new ActionButton(secondary, tr("Add to Queue"), this);
    m_addToQueue->setObjectName(QStringLiteral("addToQueueButton"));
    buttons->addWidget(m_selectAll);
    buttons->addWidget(m_selectNone);
    // The summary takes the spare width, which keeps "Add to Queue" at the far end of the row.
    buttons->addWidget(m_summary, 1);
    buttons->addWidget(m_addToQueue);
    layout->addLayout(buttons);

    connect(m_selectAll, &QPushButton::clicked, entries, [entries] { entries->chooseAll(true); });
    connect(m_selectNone, &QPushButton::clicked, entries, [entries] { entries->chooseAll(false); });
    connect(m_addToQueue, &QPushButton::clicked, this, &PlaylistPickerView::addToQueueRequested);
    // setEntries sends this signal too, so a newly read playlist updates the summary without a
    // separate connection.
    connect(entries, &PlaylistEntriesModel::selectionChanged, this, &PlaylistPickerView::updateSummary);
    updateSummary();
}

QList<QWidget *> PlaylistPickerView::focusOrder() const
{
    return {m_list, m_selectAll, m_selectNone, m_addToQueue};
}

void PlaylistPickerView::updateSummary()
{
    const int chosen = m_entries->chosenCount();
    // Counts the rows shown, not the playlist's full length, which the note below tells when the
    // two differ.
    const int all = m_entries->rowCount();
    QString text = tr("%1 of %2 chosen").arg(chosen).arg(all);
    // Lengths that are unknown add nothing, so a total of 0 is left out.
    if (const double seconds = m_entries->chosenDuration(); seconds > 0)
        text += QStringLiteral(", ") + media_details::durationText(seconds);
    // With 3 of 100 rows chosen from a playlist of 250 and no lengths known: "Showing the first
    // 100 of 250 entries. 3 of 100 chosen".
    if (const QString note = m_entries->shortenedNote(); !note.isEmpty())
        text = note + QStringLiteral(". ") + text;
    m_summary->setText(text);
    // A button is enabled when it would change something: at 0 of 0 all three are off, at 3 of 3
    // just "Select All" is.
    m_addToQueue->setEnabled(chosen > 0);
    m_selectAll->setEnabled(chosen < all);
    m_selectNone->setEnabled(chosen > 0);
}

} // namespace vexlo
