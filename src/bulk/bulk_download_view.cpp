/*
 * Builds the bulk download window's content and keeps it in step with a view model that it creates
 * and owns as a child. Row builders run first and leave pointers to the widgets; the bind
 * functions then connect those widgets, so they cannot run any earlier. User input goes to the
 * model through its methods, and the model's signals lead back to show functions that read its
 * current state and repaint. Links text and table selection travel both ways, and m_passingText
 * and m_showingSelection stop a change from echoing back to the side it came from.
 */
#include "bulk/bulk_download_view.h"

#include "bulk/bulk_download_table_model.h"
#include "bulk/bulk_download_view_model.h"
#include "bulk/bulk_queue_delegate.h"
#include "bulk/bulk_queue_runner.h"
#include "ui/desktop_notifier.h"
#include "ui/taskbar_progress.h"
#include "ui/drop_target.h"
#include "engine/download_request.h"
#include "ui/appearance.h"
#include "options/more_options_view.h"
#include "options/option_controls_view.h"
#include "options/options_panel_view.h"
#include "ui/notice_bar.h"
#include "ui/button_styles.h"
#include "ui/close_guard.h"
#include "ui/window_layout.h"
#include "ui/folding_section.h"
#include "ui/form_scroll_area.h"
#include "ui/form_widgets.h"
#include "ui/segment_control.h"
#include "ui/switch_toggle.h"
#include "ui/window_user_prompts.h"

#include <QComboBox>
#include <QSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QScopedValueRollback>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexlo {

namespace {

QFont titleFont()
{
    QFont font = title3Font();
    font.setPixelSize(22);
    font.setBold(true);
    return font;
}

// The sides keep the style's own margins, while top and bottom are always zero, so the distance
// between stacked rows comes from the outer layout's spacing alone. Pass false for a column nested
// in a padded row, or the side margins would add up.
QVBoxLayout *column(QWidget *owner, int spacing, bool sidePadding = true)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (!sidePadding)
        layout->setContentsMargins(0, 0, 0, 0);
    else
        layout->setContentsMargins(layout->contentsMargins().left(), 0,
                                   layout->contentsMargins().right(), 0);
    return layout;
}

// Each item carries its shown text and, as item data, the stored value. Code that reads a choice
// must therefore take the data and not the text, which may differ from it.
QComboBox *picker(const QStringList &items, const QString &label, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    // The values stay English in the model and the stored queue.
    for (const QString &value : items)
        box->addItem(BulkDownloadTableModel::shownQuality(value), value);
    box->setAccessibleName(label);
    return box;
}

} // namespace

// Member pointers start as null and are filled by the row builders, so the order here is part of
// the contract: rows, then bindings, then the first showing of the model's state.
BulkDownloadView::BulkDownloadView(QWidget *parent)
    : QWidget(parent), m_viewModel(new BulkDownloadViewModel(this))
{
    m_viewModel->setUserPrompts(std::make_shared<WindowUserPrompts>(this));

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(compactRowSpacing);
    layout->setContentsMargins(0, layout->contentsMargins().top(), 0,
                               layout->contentsMargins().bottom());
    layout->addWidget(titleRow());
    // The links, choices and options scroll as one form; the buttons and
    // the queue below keep their place and the free height.
    auto *form = new QWidget(this);
    auto *formRows = new QVBoxLayout(form);
    formRows->setSpacing(compactRowSpacing);
    formRows->setContentsMargins(0, 0, 0, 0);
    formRows->addWidget(linkRow());
    formRows->addWidget(choicesRow());
    formRows->addWidget(connectionRow());
    formRows->addStretch(1);
    m_form = new FormScrollArea(form, this);
    // connectionRow() set m_options, m_connection and m_moreOptions when its row was added above.
    // Moving these two lines ahead of that call would dereference null pointers.
    m_form->addFoldingPart(m_connection->body());
    m_form->addFoldingPart(m_moreOptions->body());
    layout->addWidget(m_form);
    layout->addWidget(queueButtonsRow());
    layout->addWidget(selectionButtonsRow());
    // This is the only item with a stretch factor, so height gained when the window grows goes to
    // the queue before the button rows.
    layout->addWidget(queueRow(), 1);

    bindFields();
    bindSelection();
    bindNotice();
    connect(m_viewModel, &BulkDownloadViewModel::enablementChanged, this,
            &BulkDownloadView::showEnablement);
    connect(m_viewModel, &BulkDownloadViewModel::downloadItemsChanged, this,
            &BulkDownloadView::showQueueCount);
    connect(m_viewModel, &BulkDownloadViewModel::runEnded, this,
            &BulkDownloadView::notifyRunEnded);
    connect(m_viewModel, &BulkDownloadViewModel::saveProblemChanged, this,
            &BulkDownloadView::showSaveProblem);
    connect(m_viewModel, &BulkDownloadViewModel::isDownloadingChanged, this,
            &BulkDownloadView::showTaskbarProgress);
    connect(m_viewModel, &BulkDownloadViewModel::runProgressChanged, this,
            &BulkDownloadView::showTaskbarProgress);
    // The signals connected above report later changes only, so the starting state is shown by
    // hand once. showEnablement() looks buttons up in m_buttons, which means that every row has to
    // exist by now.
    showEnablement();
    showQueueCount();
    showSaveProblem();
    takeDrops();
    keepContentMinimum(this, QSize(minimumContentWidth, minimumContentHeight));
    guardClose(this, [this](std::function<void()> close) {
        return m_viewModel->askToClose(std::move(close));
    });
}

void BulkDownloadView::showSaveProblem()
{
    m_saveProblem->setText(m_viewModel->saveProblem());
}

// The first lambda decides whether a drop is accepted and the second handles it. Both rely on
// linksFiles(), so they agree on what counts as a links file. Files win over text: a drop of
// a.pdf, b.txt and c.txt loads b.txt, the first match, and leaves the text unread.
void BulkDownloadView::takeDrops()
{
    // A links file is read as "Add URLs from File" reads it; dropped links
    // and text go through the intake a paste goes through.
    DropTarget::install(
        this,
        [](const DroppedContent &content) {
            // Whitespace alone does not count as text, and files of other kinds are accepted only
            // when the drop also brings usable text.
            return !linksFiles(content).isEmpty() || !content.text.trimmed().isEmpty();
        },
        [this](const DroppedContent &content) {
            const QStringList files = linksFiles(content);
            if (!files.isEmpty())
                m_viewModel->loadURLsFromPath(files.first());
            else
                m_viewModel->addURLsFromText(content.text);
        });
}

// Goes by the file name only and keeps the order of the drop. The suffix is what follows the last
// dot, in either case: "links.TXT" and "a.b.txt" pass, "links.txt.bak" does not.
QStringList BulkDownloadView::linksFiles(const DroppedContent &content)
{
    QStringList files;
    for (const QString &path : content.localFiles) {
        if (QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
            files.append(path);
    }
    return files;
}

BulkDownloadView::~BulkDownloadView() = default;

void BulkDownloadView::bindNotice()
{
    BulkDownloadViewModel *model = m_viewModel;
    // The notice text and the undo offer are announced by separate signals that may come in either
    // order, so one function reads both afresh each time. The action needs both: with an empty
    // notice there is no Undo, even if the model still offers one.
    const auto show = [this, model] {
        m_notice->setText(model->notice());
        m_notice->setAction(model->noticeOffersUndo() && !model->notice().isEmpty()
                                ? tr("Undo")
                                : QString());
    };
    connect(model, &BulkDownloadViewModel::noticeChanged, this, show);
    connect(model, &BulkDownloadViewModel::undoAvailableChanged, this, show);
    connect(m_notice, &NoticeBar::actionTriggered, model, &BulkDownloadViewModel::undoRemoval);
    show();
    // Ctrl+Z puts removed entries back (in the links box it undoes typing).
    auto *undo = new QShortcut(QKeySequence::Undo, this);
    connect(undo, &QShortcut::activated, model, &BulkDownloadViewModel::undoRemoval);
    // Delete in the queue removes the selected entries.
    auto *remove = new QShortcut(QKeySequence::Delete, m_table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, model, [model] {
        // A shortcut does not share the disabled state of the Delete Selected button, so the same
        // condition that showEnablement() uses for that button is asked here.
        if (model->canDeleteSelected())
            model->deleteSelected();
    });
}

// Finds a button by the text it shows at the moment, which is translated, so callers must pass the
// same tr() string as the builder did. It returns null when nothing matches, and showEnablement()
// uses the result unchecked: a changed caption has to change in both places. Only buttons put in
// m_buttons are found, so Browse, Resume Now and Use Browser Cookies are not.
ActionButton *BulkDownloadView::button(const QString &text) const
{
    for (ActionButton *candidate : m_buttons) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

QWidget *BulkDownloadView::titleRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(layout->contentsMargins().left(), 0,
                               layout->contentsMargins().right(), 0);
    auto *title = new QLabel(tr("Bulk Download"), row);
    title->setFont(titleFont());
    layout->addWidget(title);
    layout->addStretch(1);
    auto *fromFile = new ActionButton(SecondaryActionButtonStyle::shared(),
                                      tr("Add URLs from File"), row);
    connect(fromFile, &QPushButton::clicked, m_viewModel, &BulkDownloadViewModel::loadURLsFromFile);
    m_buttons << fromFile;
    layout->addWidget(fromFile);
    return row;
}

QWidget *BulkDownloadView::linkRow()
{
    auto *row = new QWidget(this);
    auto *layout = column(row, 8);
    layout->addWidget(headline(tr("Add URLs (one per line):"), row));
    m_linksBox = new QPlainTextEdit(row);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font brings a size of its own; taking the body font's pixel size keeps
    // the links level with the text around them.
    mono.setPixelSize(bodyFont().pixelSize());
    m_linksBox->setFont(mono);
    // Tab moves on to the next control; links hold no tabs.
    m_linksBox->setTabChangesFocus(true);
    m_linksBox->setFixedHeight(120);
    m_linksBox->setAccessibleName(tr("Add URLs (one per line):"));
    m_linksBox->setProperty("edgeRadius", 8);
    layout->addWidget(m_linksBox);
    auto *add = new ActionButton(PrimaryActionButtonStyle::shared(),
                                 tr("Add URLs to Queue"), row);
    connect(add, &QPushButton::clicked, m_viewModel, &BulkDownloadViewModel::addURLs);
    m_buttons << add;
    layout->addWidget(add);
    return row;
}

QWidget *BulkDownloadView::choicesRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(20);
    layout->setContentsMargins(layout->contentsMargins().left(), 0,
                               layout->contentsMargins().right(), 0);

    auto *format = new QWidget(row);
    auto *formatColumn = column(format, 8, false);
    formatColumn->addWidget(headline(tr("Format:"), format));
    m_formatPicker = new SegmentControl(download_values::formats(), tr("Format"), format);
    formatColumn->addWidget(m_formatPicker);

    auto *quality = new QWidget(row);
    // Both quality pickers sit in this one column. showFormat() in bindFields() leaves only the
    // one that suits the chosen format visible.
    auto *qualityColumn = column(quality, 8, false);
    qualityColumn->addWidget(headline(tr("Quality:"), quality));
    m_videoQuality = picker(download_values::videoQualities(), tr("Video Quality"), quality);
    m_audioQuality = picker(download_values::audioQualities(), tr("Audio Quality"), quality);
    qualityColumn->addWidget(m_videoQuality);
    qualityColumn->addWidget(m_audioQuality);

    auto *output = new QWidget(row);
    auto *outputColumn = column(output, 8, false);
    outputColumn->addWidget(headline(tr("Output Path:"), output));
    auto *outputLine = new QHBoxLayout;
    m_outputField = textField(tr("Output folder"), 0, output);
    auto *browse = new ActionButton(SecondaryActionButtonStyle::shared(), tr("Browse"), output);
    connect(browse, &QPushButton::clicked, m_viewModel->downloadOptions(),
            &DownloadOptionsModel::chooseOutputFolder);
    outputLine->addWidget(m_outputField, 1);
    outputLine->addWidget(browse);
    outputColumn->addLayout(outputLine);

    layout->addWidget(format);
    layout->addWidget(quality);
    layout->addWidget(output, 1);
    return row;
}

// Besides building the row, this fills m_options, m_connection and m_moreOptions. The constructor
// hands the two sections' bodies to the scroll area, and bindFields() listens for their unfolding.
QWidget *BulkDownloadView::connectionRow()
{
    auto *row = new QWidget(this);
    auto *layout = column(row, compactRowSpacing);
    // Seldom changed once set: they fold, and the header says what is on.
    m_options = new OptionsPanel(m_viewModel->downloadOptions(), OptionsPanel::Density::compact, row);
    // The archive switch shares the header's line: it shows, folded or not.
    m_options->addToConnectionHeader(QStringLiteral("SkipAlreadyDownloaded"));
    m_connection = m_options->connection();
    m_moreOptions = m_options->moreOptions();
    layout->addWidget(m_options);
    return row;
}

namespace {

// Measures the button by actually giving it each text in turn, then fixes the widest hint as its
// minimum. With hints of 96 and 84 pixels the minimum becomes 96. The last text stays on the
// button, so the list order matters: callers put the Pause text last to start with it.
void keepWidthFor(QPushButton *button, const QStringList &texts)
{
    int widest = 0;
    for (const QString &text : texts) {
        button->setText(text);
        widest = std::max(widest, button->sizeHint().width());
    }
    button->setMinimumWidth(widest);
}

} // namespace

QWidget *BulkDownloadView::queueButtonsRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignHCenter);
    auto *startAll = new ActionButton(PrimaryActionButtonStyle::shared(),
                                      tr("Start All Downloads"), row);
    m_pauseAll = new ActionButton(SecondaryActionButtonStyle::shared(),
                                  tr("Pause All"), row);
    m_pauseAll->setObjectName(QStringLiteral("pauseAllButton"));
    auto *stopAll = new ActionButton(SecondaryActionButtonStyle::shared(),
                                     tr("Stop All Downloads"), row);
    auto *clear = new ActionButton(SecondaryActionButtonStyle::shared(), tr("Clear Queue"), row);
    BulkDownloadViewModel *model = m_viewModel;
    // The run goes on by itself; the click returns at once.
    connect(startAll, &QPushButton::clicked, model, [model] { model->startAllDownloads(); });
    // Resume takes Pause's place once the run has paused.
    connect(m_pauseAll, &QPushButton::clicked, model, [model] {
        // The choice is made from the model at the moment of the click, not from the button's
        // text. showEnablement() picks the text with the same question, which keeps caption and
        // action together; change one and the other has to follow.
        if (model->offersResumeAll())
            model->startAllDownloads();
        else
            model->pauseAllDownloads();
    });
    connect(stopAll, &QPushButton::clicked, model, &BulkDownloadViewModel::stopAllDownloads);
    connect(clear, &QPushButton::clicked, model, &BulkDownloadViewModel::clearQueue);
    keepWidthFor(m_pauseAll, {tr("Resume All"), tr("Pause All")});
    // The accessible name is set apart from the text, so it has to be renewed whenever the text
    // changes, as showEnablement() does.
    m_pauseAll->setAccessibleName(m_pauseAll->text());
    for (ActionButton *button : {startAll, m_pauseAll, stopAll, clear}) {
        m_buttons << button;
        layout->addWidget(button);
    }
    // Read when a run starts, so it can change at any time.
    m_parallelEntries = new QSpinBox(row);
    m_parallelEntries->setRange(1, BulkQueueRunner::maximumParallelHosts);
    m_parallelEntries->setAccessibleName(tr("Entries at once"));
    m_parallelEntries->setPrefix(tr("Download up to "));
    m_parallelEntries->setSuffix(tr(" entries at once"));
    m_parallelEntries->setToolTip(tr("Entries of different sites download side by side; those of one site, "
                                     "and every YouTube entry, one at a time."));
    // The value goes in before the connection below is made, so filling the box from the model is
    // not sent back to it as if the user had chosen it.
    m_parallelEntries->setValue(model->parallelEntries());
    connect(m_parallelEntries, &QSpinBox::valueChanged, model, &BulkDownloadViewModel::setParallelEntries);
    layout->addWidget(m_parallelEntries);
    return row;
}

QWidget *BulkDownloadView::selectionButtonsRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignHCenter);
    auto *start = new ActionButton(PrimaryActionButtonStyle::shared(), tr("Start Selected"), row);
    m_pauseSelected = new ActionButton(SecondaryActionButtonStyle::shared(), tr("Pause Selected"), row);
    m_pauseSelected->setObjectName(QStringLiteral("pauseSelectedButton"));
    auto *stop = new ActionButton(SecondaryActionButtonStyle::shared(), tr("Stop Selected"), row);
    auto *remove = new ActionButton(SecondaryActionButtonStyle::shared(), tr("Delete Selected"), row);
    BulkDownloadViewModel *model = m_viewModel;
    connect(start, &QPushButton::clicked, model, [model] { model->startSelectedDownloads(); });
    connect(m_pauseSelected, &QPushButton::clicked, model, [model] {
        // Works as in the row above, but for the selected entries: starting them is also how
        // paused ones go on.
        if (model->offersResumeSelected())
            model->startSelectedDownloads();
        else
            model->pauseSelectedDownloads();
    });
    connect(stop, &QPushButton::clicked, model, &BulkDownloadViewModel::stopSelectedDownloads);
    connect(remove, &QPushButton::clicked, model, &BulkDownloadViewModel::deleteSelected);
    // Wide enough for either text: nothing moves when Resume takes its place.
    keepWidthFor(m_pauseSelected, {tr("Resume Selected"), tr("Pause Selected")});
    m_pauseSelected->setAccessibleName(m_pauseSelected->text());
    for (ActionButton *button : {start, m_pauseSelected, stop, remove}) {
        m_buttons << button;
        layout->addWidget(button);
    }
    return row;
}

QWidget *BulkDownloadView::queueRow()
{
    auto *row = new QWidget(this);
    auto *layout = column(row, 8);
    // Takes back the alignment that column() set. An aligned layout can be held to its size hint,
    // while this one should cover the whole row and give the table the spare room.
    layout->setAlignment(Qt::Alignment());
    auto *headingLine = new QHBoxLayout;
    m_queueHeading = headline(QString(), row);
    headingLine->addWidget(m_queueHeading);
    headingLine->addStretch(1);
    // Shown after an entry failed in a way cookies from a browser would mend.
    m_openBrowserCookiesButton = new ActionButton(SecondaryActionButtonStyle::shared(),
                                                  tr("Use Browser Cookies..."), row);
    m_openBrowserCookiesButton->setObjectName(QStringLiteral("openBrowserCookiesButton"));
    headingLine->addWidget(m_openBrowserCookiesButton);
    layout->addLayout(headingLine);

    // While a rate limit pauses the run: its line, and the way on at once.
    m_pauseRow = new QWidget(row);
    m_pauseRow->setObjectName(QStringLiteral("pauseRow"));
    auto *pauseLine = new QHBoxLayout(m_pauseRow);
    pauseLine->setContentsMargins(0, 0, 0, 0);
    m_pauseLine = new QLabel(m_pauseRow);
    m_pauseLine->setObjectName(QStringLiteral("pauseLine"));
    // A label otherwise guesses whether its text is rich text; plain format shows the message
    // literally.
    m_pauseLine->setTextFormat(Qt::PlainText);
    auto *resume = new ActionButton(SecondaryActionButtonStyle::shared(), tr("Resume Now"),
                                    m_pauseRow);
    resume->setObjectName(QStringLiteral("resumeNowButton"));
    connect(resume, &QPushButton::clicked, m_viewModel, &BulkDownloadViewModel::resumeNow);
    pauseLine->addWidget(m_pauseLine);
    pauseLine->addWidget(resume);
    pauseLine->addStretch(1);
    layout->addWidget(m_pauseRow);
    m_notice = new NoticeBar(row);
    // Its line is kept, so a notice moves and resizes nothing.
    reserveRoom(m_notice);
    layout->addWidget(m_notice);
    // Apart from the notice, which the next action replaces: this one stays
    // while the queue cannot be saved.
    m_saveProblem = new NoticeBar(row);
    layout->addWidget(m_saveProblem);

    m_table = new QTableView(row);
    // Setting a model gives the view a new selection model. bindSelection() connects to that
    // object, so the model must be set first, and replacing it later would leave that connection
    // on the old one.
    m_table->setModel(m_viewModel->tableModel());
    // A view does not take ownership of its delegate, so the table is given as the parent and
    // deletes it.
    m_table->setItemDelegate(new BulkQueueDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    // One tab stop: the arrow keys move inside, Tab moves on.
    m_table->setTabKeyNavigation(false);
    m_table->setAccessibleName(tr("Download Queue"));
    m_table->setProperty("edgeRadius", 6);
    m_table->verticalHeader()->hide();
    // Fixed row heights: the table never measures 10,000 rows.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(24);
    QHeaderView *header = m_table->horizontalHeader();
    header->setFont(captionFont());
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(60);
    header->setSectionResizeMode(BulkDownloadTableModel::urlColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(BulkDownloadTableModel::titleColumn, QHeaderView::Stretch);
    // Indexed by column number, not by position in the loop. The loop reads from formatColumn up
    // to the one before detailColumn, so with six entries detailColumn may be at most 6. A new
    // fixed column needs its width inserted at its own index, or later columns take the wrong
    // width.
    const int widths[] = {220, 200, 70, 80, 105, 105};
    for (int c = BulkDownloadTableModel::formatColumn; c < BulkDownloadTableModel::detailColumn; ++c) {
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        header->resizeSection(c, widths[c]);
    }
    // A failure's reason shares the spare width with the link; a long one
    // is elided, whole in the tooltip and on the line below the table.
    header->setSectionResizeMode(BulkDownloadTableModel::detailColumn, QHeaderView::Stretch);
    m_table->setTextElideMode(Qt::ElideRight);
    // The rest of the height is the table's, once the form has its own.
    m_table->setMinimumHeight(queueMinimumHeight);
    layout->addWidget(m_table, 1);
    // The selected entry whole: its link, its status and why it failed.
    m_selectedDetails = new QLabel(row);
    m_selectedDetails->setObjectName(QStringLiteral("selectedEntryDetails"));
    // The links and failure reasons shown here are arbitrary text, and anything in them that looks
    // like markup should appear as written.
    m_selectedDetails->setTextFormat(Qt::PlainText);
    m_selectedDetails->setWordWrap(true);
    // Its height follows its text (below), not the window's width: a
    // height-for-width row would let the column squeeze the table.
    m_selectedDetails->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_selectedDetails->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_selectedDetails->setFont(captionFont());
    m_selectedDetails->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_selectedDetails->setFixedHeight(2 * m_selectedDetails->fontMetrics().lineSpacing());
    layout->addWidget(m_selectedDetails);
    return row;
}

void BulkDownloadView::bindFields()
{
    BulkDownloadViewModel *model = m_viewModel;
    // A change from either side reaches the other once and never echoes
    // back: the box's text is not read again after the model set it (on
    // 10,000 links each read is a few milliseconds of a stalled window).
    const auto showText = [model, this] {
        // Traced from typing: the box signals a change, the flag goes up, the model takes the text
        // and announces it, and this function returns here at once. From the model's side the
        // box's own handler stops in the same way. This relies on direct signal delivery; a queued
        // call would arrive after the flag has dropped.
        if (m_passingText)
            return;
        // The rollback restores the flag on every way out of the function, so it cannot stay
        // raised and block later changes.
        const QScopedValueRollback passing(m_passingText, true);
        m_linksBox->setPlainText(model->urlsText());
    };
    connect(model, &BulkDownloadViewModel::urlsTextChanged, this, showText);
    connect(m_linksBox, &QPlainTextEdit::textChanged, model, [model, this] {
        if (m_passingText)
            return;
        const QScopedValueRollback passing(m_passingText, true);
        model->setUrlsText(m_linksBox->toPlainText());
    });

    DownloadOptionsModel *options = model->downloadOptions();
    // What to save and where stays open during a run; the connection
    // options wait for its end.
    auto *choices = new OptionControls(options, this);
    choices->bind(m_formatPicker, QStringLiteral("Format"));
    choices->bind(m_videoQuality, QStringLiteral("VideoQuality"));
    choices->bind(m_audioQuality, QStringLiteral("AudioQuality"));
    choices->bind(m_outputField, QStringLiteral("DownloadOutputPath"));
    // Both pickers exist all the time and keep their own values; a change of format only swaps
    // which one is visible.
    const auto showFormat = [options, this] {
        const bool video = !download_values::isAudioFormat(options->options().format);
        m_videoQuality->setVisible(video);
        m_audioQuality->setVisible(!video);
    };
    connect(options, &DownloadOptionsModel::optionsChanged, this, showFormat);
    connect(options, &DownloadOptionsModel::optionsChanged, this, &BulkDownloadView::showEnablement);
    connect(m_openBrowserCookiesButton, &QPushButton::clicked, m_options,
            &OptionsPanel::openBrowserCookies);
    const auto showSuggestion = [this, options] {
        m_openBrowserCookiesButton->setVisible(options->browserCookiesSuggested());
    };
    connect(options, &DownloadOptionsModel::browserCookiesSuggestedChanged, this, showSuggestion);
    showSuggestion();
    const auto showPause = [this, model] {
        m_pauseLine->setText(model->pauseMessage());
        m_pauseRow->setVisible(model->isPaused());
    };
    connect(model, &BulkDownloadViewModel::pauseChanged, this, showPause);
    showPause();
    connect(m_connection, &FoldingSection::expandedChanged, this, [this](bool expanded) {
        // Unfolding can push the section's content below the visible part of the form, so it is
        // scrolled into view. Folding needs no such step.
        if (expanded)
            m_form->reveal(m_connection);
    });
    connect(m_moreOptions, &MoreOptionsSection::expandedChanged, this, [this](bool expanded) {
        if (expanded)
            m_form->reveal(m_moreOptions);
    });

    // Neither function has run yet at this point. Until showFormat() does, nothing has hidden the
    // quality picker that does not fit the format.
    showText();
    showFormat();
}

void BulkDownloadView::bindSelection()
{
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BulkDownloadView::selectionChangedInTable);
    connect(m_viewModel, &BulkDownloadViewModel::selectionChanged, this, &BulkDownloadView::showSelection);
    // A selected entry that ends, or fails, says so on its line at once;
    // the line has no progress to show.
    connect(m_viewModel->tableModel(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                // The signal covers a block of columns from one corner to the other. Only a block
                // that both starts and ends in the progress column is skipped; one that runs from
                // progress to detail still refreshes the line.
                if (from.column() != BulkDownloadTableModel::progressColumn
                    || to.column() != BulkDownloadTableModel::progressColumn)
                    showSelectedDetails();
            });
    // A reset (delete, clear) drops the table's selection; show the model's.
    connect(m_viewModel->tableModel(), &QAbstractItemModel::modelReset, this,
            &BulkDownloadView::showSelection);
}

// Turns the table's selected rows into entry ids for the model, since ids still name the same
// entries after rows have moved or gone.
void BulkDownloadView::selectionChangedInTable()
{
    // showSelection() is changing the table right now. Going on would send the model's own
    // selection back to it.
    if (m_showingSelection)
        return;
    QSet<QUuid> ids;
    const BulkDownloadTableModel *table = m_viewModel->tableModel();
    // A row number is used directly as a position in items(). That holds because the table shows
    // the model itself; a sorting or filtering proxy in between would need its indexes mapped back
    // first.
    for (const QModelIndex &row : m_table->selectionModel()->selectedRows())
        ids.insert(table->items().at(row.row()).id);
    m_viewModel->setSelection(ids);
}

// Puts the model's selection into the table. Ids that no longer have a row get a negative position
// and are passed over. Each range spans every column, because selectedRows() reports only rows
// that are selected in full.
void BulkDownloadView::showSelection()
{
    const BulkDownloadTableModel *table = m_viewModel->tableModel();
    QItemSelection rows;
    for (const QUuid &id : m_viewModel->selection()) {
        const qsizetype position = table->positionOf(id);
        if (position >= 0) {
            rows.select(table->index(int(position), 0),
                        table->index(int(position), BulkDownloadTableModel::columnCount_ - 1));
        }
    }
    // The flag covers just the call that makes the table signal. All rows are applied in one step
    // with ClearAndSelect, so the old selection goes and the new one arrives together.
    m_showingSelection = true;
    m_table->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    m_showingSelection = false;
    // The table's own handler was held back above, so the details line is refreshed here. That
    // also covers a reset of the table.
    showSelectedDetails();
}

void BulkDownloadView::showSelectedDetails()
{
    // The first selected entry in queue order, found without a pass over
    // the queue: this runs on every change of an entry.
    const BulkDownloadTableModel *table = m_viewModel->tableModel();
    // A negative value means that none is found yet. Positions 7, -1 and 3 give 7, then skip the
    // missing entry, then settle on 3. If it stays negative, the text below is empty and clears
    // the line.
    qsizetype first = -1;
    for (const QUuid &id : m_viewModel->selection()) {
        const qsizetype position = table->positionOf(id);
        if (position >= 0 && (first < 0 || position < first))
            first = position;
    }
    QString text;
    if (first >= 0) {
        const BulkDownloadItem &item = table->items().at(first);
        // The result reads as link, dash, status, and then a colon with the reason, if the entry
        // has one.
        text = item.url + QStringLiteral(" \u2014 ") + BulkDownloadItem::statusText(item.status);
        if (!item.detail.isEmpty())
            text += QStringLiteral(": ") + item.detail;
    }
    // Most calls change nothing that this line shows, and stopping here spares the height
    // calculation and a new layout. It also leaves text that the user is selecting undisturbed.
    if (m_selectedDetails->text() == text)
        return;
    m_selectedDetails->setText(text);
    fitSelectedDetails();
}

// Uses the label's present width to work out how tall the wrapped text is. With a line spacing of
// 15, the floor is 30: a one-line text still gets 30, while four lines get 60. It has to run again
// whenever the text or the width changes.
void BulkDownloadView::fitSelectedDetails()
{
    // Two lines are kept, so choosing a row moves nothing; a longer reason
    // takes what it needs.
    const int least = 2 * m_selectedDetails->fontMetrics().lineSpacing();
    const int needed = m_selectedDetails->heightForWidth(m_selectedDetails->width());
    m_selectedDetails->setFixedHeight(qMax(least, needed));
}

void BulkDownloadView::resizeEvent(QResizeEvent *event)
{
    // The label sits in a nested layout that may not have been laid out yet, so measuring at once
    // could wrap the text at the old width. The queued call below waits for the event loop and is
    // dropped if the view is destroyed first.
    QWidget::resizeEvent(event);
    // Once the line has its new width.
    QMetaObject::invokeMethod(this, &BulkDownloadView::fitSelectedDetails, Qt::QueuedConnection);
}

// Recomputes every caption and state from the model and remembers nothing, so it may run at any
// time and as often as needed once the rows are built.
void BulkDownloadView::showEnablement()
{
    const BulkDownloadViewModel *model = m_viewModel;
    const bool idle = !model->isDownloading();
    m_options->setIdle(idle);
    button(tr("Add URLs to Queue"))->setEnabled(model->canAddURLs());
    button(tr("Start All Downloads"))->setEnabled(model->canStartAll());
    button(tr("Stop All Downloads"))->setEnabled(model->canStopAll());
    m_pauseAll->setText(model->offersResumeAll() ? tr("Resume All") : tr("Pause All"));
    m_pauseAll->setAccessibleName(m_pauseAll->text());
    // The button serves two actions, so either one enables it. If a paused run can be resumed but
    // not paused, it reads Resume All and stays clickable.
    m_pauseAll->setEnabled(model->canPauseAll() || model->offersResumeAll());
    m_pauseSelected->setText(model->offersResumeSelected() ? tr("Resume Selected") : tr("Pause Selected"));
    m_pauseSelected->setAccessibleName(m_pauseSelected->text());
    m_pauseSelected->setEnabled(model->canPauseSelected() || model->offersResumeSelected());
    button(tr("Clear Queue"))->setEnabled(model->canClearQueue());
    button(tr("Start Selected"))->setEnabled(model->canStartSelected());
    button(tr("Stop Selected"))->setEnabled(model->canStopSelected());
    button(tr("Delete Selected"))->setEnabled(model->canDeleteSelected());
}

void BulkDownloadView::showQueueCount()
{
    m_queueHeading->setText(tr("Download Queue (%1 items):").arg(m_viewModel->downloadItems().size()));
}

// A run in which nothing completed or failed ends without a notification. Counts of 0 and 3 do
// notify, since failures are news as well.
void BulkDownloadView::notifyRunEnded(int completed, int failed)
{
    if (completed + failed == 0)
        return;
    DesktopNotifier::shared().notifyInBackground(this, tr("Bulk downloads finished"),
                                                 DesktopNotifier::runSummaryBody(completed, failed),
                                                 m_viewModel->downloadOptions()->options().outputPath);
}

// Serves both the start or end of a run and its progress. It asks the model for the present state,
// so a progress signal that arrives after the end finishes the display again and does not bring
// the bar back.
void BulkDownloadView::showTaskbarProgress()
{
    if (m_viewModel->isDownloading())
        TaskbarProgress::shared().setProgress(this, m_viewModel->runFraction());
    else
        TaskbarProgress::shared().finish(this);
}

} // namespace vexlo
