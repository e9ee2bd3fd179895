/*
 * Builds the widgets of a history page and wires them to a view model, which does all the storing,
 * querying and asking. Input flows one way: search, filter and retention edits go to the view
 * model, and its rows come back through the list model the table shows. Button states are derived,
 * never stored: updateActions() works them out again from the selection whenever rows or selection
 * change. Retention makes a round trip, so after a choice is handed over, the controls are set
 * again from what the store really keeps.
 */
#include "history/history_view.h"

#include "history/history_list_model.h"
#include "history/history_view_model.h"
#include "ui/appearance.h"
#include "ui/button_styles.h"
#include "ui/show_in_folder.h"
#include "ui/window_user_prompts.h"

#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace vexlo {

namespace {

// The values double as the positions of the entries in m_keep (0 forever, 1 a number of days, 2
// nothing), so the order here and in the addItems() call that fills the box must change together.
enum KeepChoice { keepForever, keepDays, keepNothing };

} // namespace

HistoryView::HistoryView(HistoryStore *store, QWidget *parent)
    : QWidget(parent), m_model(new HistoryViewModel(store, this))
{
    // Deleting a file and clearing the history do nothing without prompts, and a switch to keeping
    // nothing would be applied unasked, so they are set before any control is connected.
    m_model->setUserPrompts(std::make_shared<WindowUserPrompts>(this));
    const auto &secondary = SecondaryActionButtonStyle::shared();

    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(tr("History"), this);
    title->setFont(title3Font());
    column->addWidget(title);

    auto *filters = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("historySearch"));
    m_search->setPlaceholderText(tr("Search titles, uploaders and links"));
    m_search->setClearButtonEnabled(true);
    m_outcome = new QComboBox(this);
    m_outcome->setObjectName(QStringLiteral("historyOutcomeFilter"));
    // The names come from the view model because only the index is passed back to it. Sorting or
    // adding entries here would make the index pick another filter.
    m_outcome->addItems(HistoryViewModel::outcomeFilterNames());
    m_date = new QComboBox(this);
    m_date->setObjectName(QStringLiteral("historyDateFilter"));
    m_date->addItems(HistoryViewModel::dateFilterNames());
    filters->addWidget(m_search, 1);
    filters->addWidget(m_outcome);
    filters->addWidget(m_date);
    column->addLayout(filters);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("historyProblem"));
    m_problem->setWordWrap(true);
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_problem);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("historyTable"));
    // The table gets its selection model with this call. buildActions() connects to that object,
    // so the model has to be set first, and setting another one later would leave those
    // connections on the old selection.
    m_table->setModel(m_model->rows());
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setAlternatingRowColors(true);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Fixed heights and widths: the view never measures 100,000 rows.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setSectionResizeMode(HistoryListModel::titleColumn, QHeaderView::Stretch);
    m_table->setColumnWidth(HistoryListModel::dateColumn, 150);
    m_table->setColumnWidth(HistoryListModel::sizeColumn, 90);
    m_table->setColumnWidth(HistoryListModel::outcomeColumn, 110);
    // With this policy the table emits customContextMenuRequested, which buildActions() answers
    // with the row menu.
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(m_table, 1);

    auto *rowActions = new QHBoxLayout;
    m_open = new ActionButton(secondary, tr("Open"), this);
    m_showInFolder = new ActionButton(secondary, tr("Show in Folder"), this);
    m_downloadAgain = new ActionButton(secondary, tr("Download Again"), this);
    m_copyLink = new ActionButton(secondary, tr("Copy Link"), this);
    m_remove = new ActionButton(secondary, tr("Remove from History"), this);
    m_deleteFile = new ActionButton(secondary, tr("Delete File..."), this);
    m_open->setObjectName(QStringLiteral("historyOpen"));
    m_showInFolder->setObjectName(QStringLiteral("historyShowInFolder"));
    m_downloadAgain->setObjectName(QStringLiteral("historyDownloadAgain"));
    m_copyLink->setObjectName(QStringLiteral("historyCopyLink"));
    m_remove->setObjectName(QStringLiteral("historyRemove"));
    m_deleteFile->setObjectName(QStringLiteral("historyDeleteFile"));
    for (QPushButton *button : {m_open, m_showInFolder, m_downloadAgain, m_copyLink, m_remove, m_deleteFile})
        rowActions->addWidget(button);
    rowActions->addStretch(1);
    column->addLayout(rowActions);

    auto *keeping = new QHBoxLayout;
    keeping->addWidget(new QLabel(tr("Keep history:"), this));
    m_keep = new QComboBox(this);
    m_keep->setObjectName(QStringLiteral("historyKeep"));
    m_keep->addItems({tr("Forever"), tr("For a number of days"), tr("Not at all")});
    m_keepDays = new QSpinBox(this);
    m_keepDays->setObjectName(QStringLiteral("historyKeepDays"));
    // The lower limit of 1 keeps the special values 0 (keep nothing) and -1 (forever) out of the
    // box; those come only from m_keep. The 90 is a starting suggestion and stays until
    // showRetention() has a positive number to show.
    m_keepDays->setRange(1, 3650);
    m_keepDays->setValue(90);
    m_keepDays->setSuffix(tr(" days"));
    m_clear = new ActionButton(secondary, tr("Clear History..."), this);
    m_clear->setObjectName(QStringLiteral("historyClear"));
    keeping->addWidget(m_keep);
    keeping->addWidget(m_keepDays);
    keeping->addStretch(1);
    keeping->addWidget(m_clear);
    column->addLayout(keeping);

    // Connecting comes after the filter boxes are filled: adding the first entries moves their
    // index from -1 to 0, which would otherwise run needless queries. The signals report only
    // later changes, so the three calls that follow set the first state.
    buildActions();
    showProblem();
    showRetention();
    updateActions();
}

void HistoryView::buildActions()
{
    HistoryViewModel *model = m_model;
    connect(m_search, &QLineEdit::textChanged, model, &HistoryViewModel::setSearchText);
    connect(m_outcome, &QComboBox::currentIndexChanged, model, &HistoryViewModel::setOutcomeFilter);
    connect(m_date, &QComboBox::currentIndexChanged, model, &HistoryViewModel::setDateFilter);
    connect(model, &HistoryViewModel::problemChanged, this, &HistoryView::showProblem);
    connect(model, &HistoryViewModel::retentionChanged, this, &HistoryView::showRetention);
    connect(model, &HistoryViewModel::downloadAgainRequested, this, &HistoryView::downloadAgainRequested);
    HistoryListModel *rows = model->rows();
    // A reset clears the selection without a selectionChanged signal, so the buttons would stay
    // enabled for rows that are gone if only the selection were watched. dataChanged covers a row
    // that stays selected while its contents change.
    connect(rows, &QAbstractItemModel::modelReset, this, &HistoryView::updateActions);
    connect(rows, &QAbstractItemModel::dataChanged, this, &HistoryView::updateActions);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &HistoryView::updateActions);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &HistoryView::updateActions);

    // The entry is looked up at the time of the click rather than remembered from the last update,
    // so the action works on the row as the model holds it now.
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (const auto entry = m_model->rows()->entryAt(currentRow()))
            QDesktopServices::openUrl(QUrl::fromLocalFile(entry->firstFile()));
    });
    connect(m_showInFolder, &QPushButton::clicked, this, [this] {
        if (const auto entry = m_model->rows()->entryAt(currentRow()))
            showInFolder(entry->firstFile());
    });
    connect(m_downloadAgain, &QPushButton::clicked, this,
            [this] { m_model->downloadAgain(currentRow(), false); });
    connect(m_copyLink, &QPushButton::clicked, this, [this] {
        if (const auto entry = m_model->rows()->entryAt(currentRow()))
            QGuiApplication::clipboard()->setText(entry->record.link);
    });
    connect(m_remove, &QPushButton::clicked, this, [this] { m_model->removeFromHistory(selectedRows()); });
    connect(m_deleteFile, &QPushButton::clicked, this, [this] { m_model->deleteFile(currentRow()); });
    connect(m_clear, &QPushButton::clicked, model, &HistoryViewModel::clearHistory);
    // activated fires only for a choice by the user, and editingFinished only when typing ends.
    // showRetention() can therefore set both controls from code without coming back into
    // takeRetentionChoice().
    connect(m_keep, &QComboBox::activated, this, &HistoryView::takeRetentionChoice);
    connect(m_keepDays, &QSpinBox::editingFinished, this, &HistoryView::takeRetentionChoice);

    // Each entry made by add() clicks the matching button, so menu and buttons share one handler
    // and one enabled state. The enabled state is copied while the menu is built, which is enough
    // as the menu is made anew for each request.
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        const auto add = [&menu](QPushButton *button) {
            QAction *action = menu.addAction(button->text(), button, &QPushButton::click);
            action->setEnabled(button->isEnabled());
        };
        add(m_open);
        add(m_showInFolder);
        menu.addSeparator();
        add(m_downloadAgain);
        // This entry has no button of its own. It needs a link just as Download Again does, so it
        // borrows that button's state and differs only in the flag passed on.
        QAction *current = menu.addAction(tr("Download Again with Current Options"), this,
                                          [this] { m_model->downloadAgain(currentRow(), true); });
        current->setEnabled(m_downloadAgain->isEnabled());
        add(m_copyLink);
        menu.addSeparator();
        add(m_remove);
        add(m_deleteFile);
        // The position arrives in the coordinates of the viewport, not of the whole table, so
        // mapping it through the table would be off by the header's height. exec() returns once
        // the menu closes, so the menu can live on the stack.
        menu.exec(m_table->viewport()->mapToGlobal(at));
    });
}

// Goes by the selection, not by the table's current index: exactly one selected row gives its
// number, none or several give -1. With rows 2 and 5 selected the result is -1, so an action meant
// for one row does not pick one of them silently.
int HistoryView::currentRow() const
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
}

// The rows come in the selection's order, which need not be ascending. Removal turns them into ids
// before anything is removed, so the order does not matter there.
QList<int> HistoryView::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows << index.row();
    return rows;
}

// Open, Show in Folder and Delete File need a single entry that names a file not marked missing;
// Download Again and Copy Link need only its link. Remove is the one action that takes several
// rows, so it asks selectedRows() instead.
void HistoryView::updateActions()
{
    const std::optional<HistoryEntry> entry = m_model->rows()->entryAt(currentRow());
    const bool hasFile = entry && !entry->record.files.isEmpty() && !entry->fileMissing;
    const bool hasLink = entry && !entry->record.link.isEmpty();
    m_open->setEnabled(hasFile);
    m_showInFolder->setEnabled(hasFile);
    m_deleteFile->setEnabled(hasFile);
    m_downloadAgain->setEnabled(hasLink);
    m_copyLink->setEnabled(hasLink);
    m_remove->setEnabled(!selectedRows().isEmpty());
}

void HistoryView::showProblem()
{
    m_problem->setText(m_model->problem());
    m_problem->setVisible(!m_model->problem().isEmpty());
}

// Maps the stored number to the controls: -1 shows Forever, 0 shows Not at all, and 30 shows the
// days entry with 30 in the box. For -1 and 0 the box keeps its last number, because its range
// would turn either into 1; that number is offered again when the days entry is next chosen.
void HistoryView::showRetention()
{
    const int days = m_model->retention().days;
    m_keep->setCurrentIndex(days < 0 ? keepForever : days == 0 ? keepNothing : keepDays);
    if (days > 0)
        m_keepDays->setValue(days);
    m_keepDays->setEnabled(days > 0);
}

// Both controls are read before the view model is called, since its retentionChanged signal can
// run showRetention() at once and move them. If 30 days are kept and Not at all is picked, 0 is
// passed on, and the box goes back to the days entry while the question is open.
void HistoryView::takeRetentionChoice()
{
    const int choice = m_keep->currentIndex();
    const int days = choice == keepForever ? -1 : choice == keepNothing ? 0 : m_keepDays->value();
    m_model->setRetention({days});
    // A choice still asked about shows the kept one meanwhile.
    showRetention();
    m_keepDays->setEnabled(choice == keepDays);
}

} // namespace vexlo
