#pragma once

#include "bulk/bulk_download_item.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <functional>

namespace vexlo {

// The queue as a table: one row per entry in queue order, six columns. It
// owns the entries; every change goes through it, so a change to one entry
// repaints only that entry's row, and a progress tick only its progress
// cell. Entries are found by id in constant time.
class BulkDownloadTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { urlColumn, titleColumn, formatColumn, qualityColumn, statusColumn, progressColumn, detailColumn, columnCount_ };
    enum Role { idRole = Qt::UserRole + 1, statusRole, progressRole };

    explicit BulkDownloadTableModel(QObject *parent = nullptr);

    const QList<BulkDownloadItem> &items() const { return m_items; }
    qsizetype size() const { return m_items.size(); }
    // -1 when no entry has this id.
    qsizetype positionOf(const QUuid &id) const { return m_positions.value(id, -1); }
    const BulkDownloadItem *find(const QUuid &id) const;
    // How many entries have this status, without a scan.
    qsizetype count(DownloadStatus status) const { return m_statusCounts[int(status)]; }

    // Names the queue's arrangement (which entries, in which order): it
    // changes whenever entries come, go or move, never for a change inside
    // an entry, and no two tables share one.
    quint64 shape() const { return m_shape; }
    // The entries changed inside since the last call or the last change of
    // shape, in no particular order; forgets them.
    QList<BulkDownloadItem> takeChanged();

    void setItems(QList<BulkDownloadItem> items);
    void append(const QList<BulkDownloadItem> &items);
    // False when no entry has this id.
    bool setStatus(const QUuid &id, DownloadStatus status, double progress);
    bool setProgress(const QUuid &id, double progress);
    bool setTitle(const QUuid &id, const QString &title);
    // Why the entry failed, or how it ended; empty clears it.
    bool setDetail(const QUuid &id, const QString &detail);
    // Where the entry's kept run folder is (see BulkDownloadItem::keptIn).
    bool setKeptIn(const QUuid &id, const QString &folder, const QString &name);
    // Puts entries back at their old positions (clamped to the queue),
    // in the given order; ids already queued are left out.
    void insertAt(const QList<QPair<qsizetype, BulkDownloadItem>> &entries);
    // Gives every entry that `matches` this status and progress, as one
    // change; answers the ids it changed, in queue order.
    QList<QUuid> setStatusWhere(const std::function<bool(const BulkDownloadItem &)> &matches,
                                DownloadStatus status, double progress);
    // Removes the entries with these ids, keeping the others' order.
    void remove(const QSet<QUuid> &ids);
    void clear();

    // "URL", "Title", "Format", "Quality", "Status", "Progress".
    static QString columnTitle(int column);
    static QString shownStatus(DownloadStatus status);
    // A quality value ("Best", "1080p") as the user reads it.
    static QString shownQuality(const QString &value);
    // The progress column's text: the whole percent, fraction dropped.
    static QString progressText(double progress);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // Emitted after any change of the entries but their progress, once per
    // operation.
    void itemsChanged();
    // One entry's status changed (its progress may have changed with it);
    // once per entry, before itemsChanged.
    void statusChanged(const QUuid &id);
    // One entry's progress changed and nothing else of it.
    void progressChanged(const QUuid &id);

private:
    void reindex();
    void reshaped();
    void rowChanged(qsizetype row);
    void progressCellChanged(qsizetype row);

    QList<BulkDownloadItem> m_items;
    QHash<QUuid, qsizetype> m_positions;
    qsizetype m_statusCounts[6] = {};
    quint64 m_shape = 0;
    QSet<QUuid> m_changed;
};

} // namespace vexlo
