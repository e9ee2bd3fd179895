#pragma once

#include "bulk/bulk_download_item.h"

#include <QStyledItemDelegate>

namespace vexlo {

// Draws the queue table's cells: the status in its colour, and a progress
// bar in the progress cell of a downloading entry. No widget per row.
class BulkQueueDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Pending secondary, Downloading blue (the accent), Completed green,
    // Failed red, Cancelled orange, in the shade that suits the appearance.
    static QColor statusColor(DownloadStatus status, const QPalette &palette);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

} // namespace vexlo
