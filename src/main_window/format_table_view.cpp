/*
 * Shows the formats in a dialog and lets the user change the model's picks directly. A click on a
 * row goes to FormatTableModel::pick, whose picksChanged comes back to updateState, which renews
 * the summary and the "Use These" button. The picks are therefore already in the model while the
 * dialog is open: accepting just closes it, and rejecting restores the copy taken in the
 * constructor. The dialog keeps a plain pointer to the model, so the model has to outlive it.
 */
#include "main_window/format_table_view.h"

#include "main_window/format_table_model.h"
#include "ui/appearance.h"
#include "ui/button_styles.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace vexlo {

FormatTableView::FormatTableView(FormatTableModel *formats, bool audioFormat, QWidget *parent)
    : QDialog(parent), m_formats(formats), m_audioFormat(audioFormat), m_opened(formats->picks())
{
    setObjectName(QStringLiteral("formatTable"));
    setWindowTitle(tr("Formats"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(audioFormat ? tr("Click the audio stream to download.")
                                         : tr("Click one video and one audio stream, or one format "
                                              "that holds both."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("formatRows"));
    m_table->setAccessibleName(tr("Formats"));
    m_table->setModel(formats);
    // The ticks in the first column show what is picked. A selection beside them would be a second
    // state that could disagree.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    // Rows of one height: a long table lays out without measuring each row.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Sized from the header and the first rows only, whatever the table's length.
    m_table->horizontalHeader()->setResizeContentsPrecision(20);
    // This measures cells, so it needs the model and the precision set before it.
    m_table->resizeColumnsToContents();
    layout->addWidget(m_table, 1);

    const auto &secondary = SecondaryActionButtonStyle::shared();
    auto *buttons = new QHBoxLayout;
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("formatSummary"));
    m_summary->setFont(captionFont());
    auto *byQuality = new ActionButton(secondary, tr("Use the Quality"), this);
    byQuality->setObjectName(QStringLiteral("formatsByQuality"));
    auto *cancel = new ActionButton(secondary, tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("formatsCancel"));
    m_use = new ActionButton(PrimaryActionButtonStyle::shared(), tr("Use These"), this);
    m_use->setObjectName(QStringLiteral("formatsUse"));
    buttons->addWidget(m_summary, 1);
    buttons->addWidget(byQuality);
    buttons->addWidget(cancel);
    buttons->addWidget(m_use);
    layout->addLayout(buttons);

    // A click, or Enter on the current row.
    for (auto signal : {&QTableView::clicked, &QTableView::activated})
        connect(m_table, signal, formats,
                [formats](const QModelIndex &index) { formats->pick(index.row()); });
    // The summary follows the model and not the clicks, so it also follows picks that are set from
    // elsewhere.
    connect(formats, &FormatTableModel::picksChanged, this, &FormatTableView::updateState);
    // Without picks the quality setting decides. Accepting, rather than rejecting, keeps the
    // handler for rejected from putting the old picks back.
    connect(byQuality, &QPushButton::clicked, this, [this] {
        m_formats->setPicks({});
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Bound to the signal and not to the Cancel button, so Escape and closing the dialog restore
    // the picks too. setPicks drops an id that has left the table in the meantime.
    connect(this, &QDialog::rejected, this, [this] { m_formats->setPicks(m_opened); });
    connect(m_use, &QPushButton::clicked, this, &QDialog::accept);
    // As wide as the columns want, within the screen.
    const QRect room = (parent ? parent->screen() : screen())->availableGeometry();
    // On an available area of 1280 by 700 the dialog is 860 by 420; on one of 800 by 480 it is 760
    // by 400.
    resize(std::min(860, room.width() - 40), std::min(420, room.height() - 80));
    updateState();
}

void FormatTableView::updateState()
{
    const FormatPicks &picks = m_formats->picks();
    QStringList ids;
    // The video comes first, so two picks read as "V+A" and a combined format stands alone.
    for (const QString &id : {picks.videoFormatId, picks.audioFormatId}) {
        if (!id.isEmpty())
            ids << id;
    }
    m_summary->setText(ids.isEmpty() ? tr("Nothing picked: the quality chooses.")
                                     : tr("Picked: %1").arg(ids.join(u'+')));
    m_use->setEnabled(m_formats->isComplete(m_audioFormat));
}

} // namespace vexlo
