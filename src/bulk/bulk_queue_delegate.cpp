/*
 * Turns the queue table's status and progress values into text colours and a painted bar. The
 * style option is prepared in initStyleOption, which the base class's paint calls as well as this
 * one, so elision and status colour apply on either path. A cell other than the progress cell of a
 * downloading entry goes to the base class whole. For that one cell the style draws the panel
 * without text and the bar is laid over it.
 */
#include "bulk/bulk_queue_delegate.h"

#include "bulk/bulk_download_table_model.h"
#include "ui/appearance.h"

#include <QApplication>
#include <QPainter>

namespace vexlo {

QColor BulkQueueDelegate::statusColor(DownloadStatus status, const QPalette &palette)
{
    const bool dark = isDarkAppearance(palette);
    switch (status) {
    case DownloadStatus::pending:
        return secondaryColor(palette);
    case DownloadStatus::downloading:
        return accentColor(palette);
    case DownloadStatus::completed:
        return dark ? QColor(0x30, 0xD1, 0x58) : QColor(0x1E, 0x8E, 0x3E);
    case DownloadStatus::failed:
        return dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xD7, 0x00, 0x15);
    case DownloadStatus::cancelled:
        return dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xC9, 0x34, 0x00);
    case DownloadStatus::paused:
        return secondaryColor(palette);
    }
    // Reached when the value matches no case, which a status cast from the model's int can do.
    return palette.color(QPalette::Text);
}

void BulkQueueDelegate::initStyleOption(QStyleOptionViewItem *option,
                                        const QModelIndex &index) const
{
    // The base class goes first: it fills the option from the model, and the changes below must
    // land on top of that.
    QStyledItemDelegate::initStyleOption(option, index);
    // A link's start and end tell links apart; its middle is the same host.
    option->textElideMode =
        index.column() == BulkDownloadTableModel::urlColumn ? Qt::ElideMiddle : Qt::ElideRight;
    if (index.column() == BulkDownloadTableModel::statusColumn) {
        const auto status = DownloadStatus(index.data(BulkDownloadTableModel::statusRole).toInt());
        const QColor color = statusColor(status, option->palette);
        option->palette.setColor(QPalette::Text, color);
        // Selected text is drawn with HighlightedText, so both roles are set to keep the status
        // colour on a selected row.
        option->palette.setColor(QPalette::HighlightedText, color);
    }
}

void BulkQueueDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const bool downloading =
        DownloadStatus(index.data(BulkDownloadTableModel::statusRole).toInt())
        == DownloadStatus::downloading;
    if (index.column() != BulkDownloadTableModel::progressColumn || !downloading) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's background and selection, then a bar in place of the text.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    // Drawn here, not by the style: some styles draw a bar outside a
    // progress bar widget as full whatever its value.
    const QRectF track = QRectF(option.rect.adjusted(4, option.rect.height() / 2 - 3, -8,
                                                     -(option.rect.height() / 2 - 3)));
    const double fraction = qBound(0.0, index.data(BulkDownloadTableModel::progressRole).toDouble(), 100.0) / 100.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // Half the height gives round ends. A cell 24 pixels high loses 24 / 2 - 3 = 9 at top and
    // bottom, which leaves a track of 6 and a radius of 3.
    const qreal radius = track.height() / 2;
    // On a selected row's accent the bar takes the selection's text colour.
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    QColor fill = selected ? option.palette.color(QPalette::HighlightedText) : accentColor(option.palette);
    QColor groove = selected ? fill : controlBorderColor(option.palette);
    if (selected)
        groove.setAlphaF(0.35f);
    painter->setBrush(groove);
    painter->drawRoundedRect(track, radius, radius);
    if (fraction > 0) {
        QRectF done = track;
        // Never narrower than the track is high, or the round ends would collapse: on a track of
        // 100 by 6, 2 % is drawn 6 wide, not 2.
        done.setWidth(qMax(track.height(), track.width() * fraction));
        painter->setBrush(fill);
        painter->drawRoundedRect(done, radius, radius);
    }
    painter->restore();
}

} // namespace vexlo
