#pragma once

#include "engine/media_details.h"

#include <QAbstractListModel>
#include <QList>

namespace vexlo {

// A playlist's entries with a check box each, all checked at first. A list
// model, so thousands of entries cost no widget each.
class PlaylistEntriesModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit PlaylistEntriesModel(QObject *parent = nullptr);

    // `listed`: how many entries the playlist has, when the listing was cut
    // short (media_details::maxEntries).
    void setEntries(QList<PlaylistEntry> entries, int listed = 0);
    // The playlist has more entries than are shown.
    bool isShortened() const { return m_listed > m_entries.size(); }
    // "Showing the first 100,000 of 200,000 entries", or empty.
    QString shortenedNote() const;
    const QList<PlaylistEntry> &entries() const { return m_entries; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool isChosen(int row) const { return m_chosen.value(row); }
    void setChosen(int row, bool chosen);
    void chooseAll(bool chosen);
    int chosenCount() const { return m_chosenCount; }
    // Seconds of the chosen entries whose length is known.
    double chosenDuration() const;
    // The chosen entries in playlist order.
    QList<PlaylistEntry> chosenEntries() const;
    // yt-dlp's --playlist-items for the chosen entries: "1,3-5" (1-based);
    // empty for the whole playlist, when all shown are chosen of a
    // playlist longer than shown.
    QString chosenItemsText() const;

signals:
    void selectionChanged();

private:
    QList<PlaylistEntry> m_entries;
    QList<bool> m_chosen;
    int m_chosenCount = 0;
    int m_listed = 0;
};

} // namespace vexlo
