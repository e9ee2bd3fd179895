/*
 * Builds the main window and keeps its widgets in step with MainWindowViewModel. Presses and typed
 * text go to the model or leave as signals of the window; the model's change signals lead back to
 * update functions that read its whole state again, so it does not matter which change came first.
 * buildRows creates the widgets that the bind functions connect and has to run before them. The
 * options, the media details and the clipboard offer are separate models, all reached through the
 * view model. The first showing of the window sets off a component check that runs once.
 */
#include "main_window/main_window_view.h"

#include "options/more_options_view.h"
#include "options/option_controls_view.h"
#include "options/options_panel_view.h"
#include "ui/appearance.h"
#include "ui/button_styles.h"
#include "ui/close_guard.h"
#include "ui/folding_section.h"
#include "ui/form_scroll_area.h"
#include "ui/form_widgets.h"
#include "ui/log_box.h"
#include "ui/notice_bar.h"
#include "ui/segment_control.h"
#include "ui/show_in_folder.h"
#include "ui/switch_toggle.h"
#include "ui/window_layout.h"
#include "ui/window_user_prompts.h"
#include "engine/download_request.h"
#include "main_window/clipboard_offer.h"
#include "ui/notice_bar.h"
#include "main_window/main_window_view_model.h"
#include "main_window/media_details_model.h"
#include "main_window/format_table_model.h"
#include "main_window/format_table_view.h"
#include "main_window/media_details_view.h"
#include "main_window/playlist_picker_view.h"
#include "platform/incoming_links.h"
#include "ui/desktop_notifier.h"
#include "ui/drop_target.h"
#include "ui/taskbar_progress.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexlo {

// The order counts. The prompts are in place before anything is bound, and buildRows makes the
// widgets that bindModel and bindClipboardOffer use without testing for null. The view model is a
// child of the window and already exists when the rows are built, since the details view and the
// options panel take their models from it.
MainWindowView::MainWindowView(QWidget *parent)
    : QWidget(parent), m_viewModel(new MainWindowViewModel(this))
{
    initAppResources();
    m_viewModel->setUserPrompts(std::make_shared<WindowUserPrompts>(this));
    buildRows();
    bindModel();
    takeLinkDrops();
    bindClipboardOffer();
    reportToDesktop();
    keepContentMinimum(this, QSize(minimumContentWidth, minimumContentHeight));
    // The rest of the close travels to the model as a function, so the question to the user can be
    // answered after the close event has returned.
    guardClose(this, [this](std::function<void()> close) {
        return m_viewModel->askToClose(std::move(close));
    });
}

void MainWindowView::bindClipboardOffer()
{
    ClipboardOffer *offer = m_viewModel->clipboardOffer();
    // The tooltip holds the link in full, whatever the label's text makes of it. When the offer is
    // cleared the link is empty and the whole row disappears, button included.
    const auto show = [this, offer] {
        m_clipboardOfferRow->setVisible(!offer->link().isEmpty());
        m_clipboardOfferLabel->setText(tr("Link on the clipboard: %1")
                                       .arg(incoming_links::shown(offer->link())));
        m_clipboardOfferLabel->setToolTip(offer->link());
    };
    connect(offer, &ClipboardOffer::linkChanged, this, show);
    connect(m_useClipboardButton, &QPushButton::clicked, m_viewModel,
            &MainWindowViewModel::useOfferedLink);
    // linkChanged comes only when the link changes, so the starting state has to be shown by hand.
    show();
}

// Called at each activation of the window. ClipboardOffer::consider tests the setting as well, but
// by then the text has been fetched; the test here keeps the clipboard unread while the setting is
// off.
void MainWindowView::readClipboardOnActivation()
{
    // Read only when the user opted in, and only now: a window may read the
    // clipboard when it is active, and nothing polls it in the background.
    if (!ClipboardOffer::isEnabled())
        return;
    if (const QClipboard *clipboard = QGuiApplication::clipboard())
        m_viewModel->considerClipboardText(clipboard->text());
}

void MainWindowView::reportToDesktop()
{
    // The model counts in percent and the taskbar takes a fraction, so 42.5 becomes 0.425. Both
    // signals lead here because a download's start and end have to show even when the percentage
    // stays the same.
    const auto showProgress = [this] {
        if (m_viewModel->isDownloading())
            TaskbarProgress::shared().setProgress(this, m_viewModel->downloadProgress() / 100);
        else
            TaskbarProgress::shared().finish(this);
    };
    connect(m_viewModel, &MainWindowViewModel::isDownloadingChanged, this, showProgress);
    connect(m_viewModel, &MainWindowViewModel::downloadProgressChanged, this, showProgress);
    // Only a success has a folder to pass along as the last argument; a failure sends the user
    // back to the window, where the log is.
    connect(m_viewModel, &MainWindowViewModel::downloadFinished, this,
            [this](bool succeeded, const QString &savedIn) {
                if (succeeded)
                    DesktopNotifier::shared().notifyInBackground(
                        this, tr("Download finished"),
                        tr("Saved in %1.").arg(savedIn), savedIn);
                else
                    DesktopNotifier::shared().notifyInBackground(
                        this, tr("Download failed"),
                        tr("The Vexlo window says why."));
            });
}

// The first function decides whether a drop is welcome, the second takes it. The link goes into
// the model and reaches the field through urlTextChanged, the same way as any other change. Drops
// are refused during a download because updateEnabledStates has the field disabled then.
void MainWindowView::takeLinkDrops()
{
    // A link dropped anywhere on the window fills the link field, as long as
    // the field can be edited.
    DropTarget::install(
        this,
        [this](const DroppedContent &content) {
            return !m_viewModel->isDownloading() && !incoming_links::firstLink(content.text).isEmpty();
        },
        [this](const DroppedContent &content) {
            m_viewModel->setUrlText(incoming_links::firstLink(content.text));
            m_urlField->setFocus();
        });
}

MainWindowView::~MainWindowView() = default;

// Creates every row from top to bottom and sets the tab order at the end. Almost nothing is
// connected here, and most texts and states that depend on the model are filled in later by the
// bind and update functions. Helper lambdas build the parts that repeat: a padded form row, and a
// quality picker under its headline.
void MainWindowView::buildRows()
{
    const WindowGrid grid = WindowGrid::of(style());
    const int pad = grid.pad;
    const int defaultSpacing = grid.spacing;
    const auto &secondary = SecondaryActionButtonStyle::shared();

    auto *column = new QVBoxLayout(this);
    column->setSpacing(compactRowSpacing);
    // No side margins here: each row brings its own, which lets the actions row go without.
    column->setContentsMargins(0, pad, 0, pad);

    // Row 1: header.
    auto *header = new QHBoxLayout;
    header->setContentsMargins(pad, 0, pad, 0);
    header->setSpacing(defaultSpacing);
    m_logo = new LogoImage(this);
    m_logo->setObjectName(QStringLiteral("logo"));
    header->addWidget(m_logo, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_bulkButton = new ActionButton(secondary, tr("Bulk Download"), this);
    m_cutterButton = new ActionButton(secondary, tr("Media Cutter"), this);
    m_aboutButton = new ActionButton(secondary, tr("About"), this);
    m_bulkButton->setObjectName(QStringLiteral("bulkDownloadButton"));
    m_cutterButton->setObjectName(QStringLiteral("mediaCutterButton"));
    m_aboutButton->setObjectName(QStringLiteral("aboutButton"));
    auto *windowButtons = new QHBoxLayout;
    windowButtons->setSpacing(defaultSpacing);
    windowButtons->addWidget(m_bulkButton);
    windowButtons->addWidget(m_cutterButton);
    windowButtons->addWidget(m_aboutButton);
    header->addLayout(windowButtons);
    column->addLayout(header);

    // Rows 2 to 5 are the form: one scrolling area, so that an opened
    // section or a link's details never push Download, the progress and
    // the log off the screen. Each row keeps its own width and starts where
    // every other row starts, so the window reads as one column.
    auto *form = new QWidget(this);
    auto *formColumn = new QVBoxLayout(form);
    formColumn->setSpacing(compactRowSpacing);
    formColumn->setContentsMargins(0, 0, 0, 0);
    // Makes a padded row in the form and returns its layout for the caller to fill. The left
    // alignment keeps a row at its own width instead of stretching it across the form. The casts
    // give both branches of the choice one common type.
    const auto formRow = [&](int spacing, bool vertical) {
        auto *row = new QWidget(form);
        QBoxLayout *layout = vertical ? static_cast<QBoxLayout *>(new QVBoxLayout(row))
                                      : static_cast<QBoxLayout *>(new QHBoxLayout(row));
        layout->setSpacing(spacing);
        layout->setContentsMargins(pad, 0, pad, 0);
        formColumn->addWidget(row, 0, Qt::AlignLeft);
        return layout;
    };

    // Row 2: link.
    auto *linkRow = formRow(8, true);
    linkRow->addWidget(headline(tr("YouTube URL:"), this));
    m_urlField = textField(tr("Enter YouTube URL here..."), 600, this);
    m_urlField->setObjectName(QStringLiteral("urlField"));
    linkRow->addWidget(m_urlField);
    m_clipboardOfferRow = new QWidget(this);
    m_clipboardOfferRow->setObjectName(QStringLiteral("clipboardOfferRow"));
    auto *offerLine = new QHBoxLayout(m_clipboardOfferRow);
    offerLine->setContentsMargins(0, 0, 0, 0);
    offerLine->setSpacing(defaultSpacing);
    m_clipboardOfferLabel = new QLabel(m_clipboardOfferRow);
    m_clipboardOfferLabel->setObjectName(QStringLiteral("clipboardOfferLabel"));
    m_clipboardOfferLabel->setFont(captionFont());
    // A label left to itself guesses whether its text is markup. The clipboard's text has to
    // appear character for character.
    m_clipboardOfferLabel->setTextFormat(Qt::PlainText);
    m_clipboardOfferLabel->setMaximumWidth(480);
    m_useClipboardButton = new ActionButton(secondary, tr("Use Link"), m_clipboardOfferRow);
    m_useClipboardButton->setObjectName(QStringLiteral("useClipboardLinkButton"));
    offerLine->addWidget(m_clipboardOfferLabel, 1);
    offerLine->addWidget(m_useClipboardButton, 0);
    // bindClipboardOffer shows the row once there is a link to offer.
    m_clipboardOfferRow->setVisible(false);
    linkRow->addWidget(m_clipboardOfferRow);
    m_detailsView = new MediaDetailsView(m_viewModel->mediaDetails(), this);
    m_detailsView->setFixedWidth(600);
    linkRow->addWidget(m_detailsView);

    // Row 3: format and quality.
    auto *formatRow = formRow(40, false);
    auto *formatColumn = new QVBoxLayout;
    formatColumn->setSpacing(8);
    formatColumn->addWidget(headline(tr("Format:"), this), 0, Qt::AlignLeft);
    m_formatPicker = new SegmentControl(download_values::formats(), tr("Format"), this);
    m_formatPicker->setObjectName(QStringLiteral("formatPicker"));
    formatColumn->addWidget(m_formatPicker, 0, Qt::AlignLeft);
    formatRow->addLayout(formatColumn);

    // Fills the picker member through the reference and returns the holder around picker and
    // headline. updateQualityColumn shows or hides that holder, so the headline goes together with
    // its picker.
    const auto qualityColumn = [&](const QString &title, const QString &label,
                                   QComboBox *&picker) {
        auto *holder = new QWidget(this);
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        layout->addWidget(headline(title, holder), 0, Qt::AlignLeft);
        picker = new QComboBox(holder);
        picker->setAccessibleName(label);
        layout->addWidget(picker, 0, Qt::AlignLeft);
        formatRow->addWidget(holder, 0, Qt::AlignTop);
        return holder;
    };
    m_videoQualityColumn =
        qualityColumn(tr("Video Quality:"), tr("Video Quality"),
                      m_videoQualityPicker);
    m_audioQualityColumn =
        qualityColumn(tr("Audio Quality:"), tr("Audio Quality"),
                      m_audioQualityPicker);
    m_videoQualityPicker->setObjectName(QStringLiteral("videoQualityPicker"));
    // A quality the video lacks is marked in its text, which then needs room.
    m_videoQualityPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_audioQualityPicker->setObjectName(QStringLiteral("audioQualityPicker"));
    // The item's text is for reading and may be translated or shortened; its data keeps the value
    // as the options know it. "Highest Available" is shown as "Highest" but still carries "Highest
    // Available". Code that needs the value has to take the data, because the details view also
    // marks the texts later.
    for (const QString &value : download_values::videoQualities()) {
        QString shown = value == QLatin1String("Best") ? tr("Best") : value;
        if (value == QLatin1String("Highest Available"))
            shown = tr("Highest");
        else if (value == QLatin1String("Lowest Available"))
            shown = tr("Lowest");
        m_videoQualityPicker->addItem(shown, value);
    }
    for (const QString &value : download_values::audioQualities())
        m_audioQualityPicker->addItem(value, value);
    // The link's own streams, once its details are read.
    m_formatsButton = new ActionButton(SecondaryActionButtonStyle::shared(), tr("Formats..."), this);
    m_formatsButton->setObjectName(QStringLiteral("formatsButton"));
    // bindDetails only reacts to changes of the details and reads no starting state, so the button
    // has to start hidden here.
    m_formatsButton->setVisible(false);
    formatRow->addWidget(m_formatsButton, 0, Qt::AlignBottom);

    // Row 4: output folder.
    auto *outputRow = formRow(8, true);
    outputRow->addWidget(headline(tr("Output Path:"), this));
    auto *outputLine = new QHBoxLayout;
    outputLine->setSpacing(defaultSpacing);
    m_outputField = textField(tr("Output folder path"), 600, this);
    m_outputField->setObjectName(QStringLiteral("outputPathField"));
    m_browseOutputButton = new ActionButton(secondary, tr("Browse"), this);
    m_browseOutputButton->setObjectName(QStringLiteral("browseOutputButton"));
    outputLine->addWidget(m_outputField);
    outputLine->addWidget(m_browseOutputButton);
    outputRow->addLayout(outputLine);

    // Row 5: the connection options and "More Options". Once set they are
    // seldom changed: they fold, and the connection header says what is on.
    m_options = new OptionsPanel(m_viewModel->downloadOptions(), OptionsPanel::Density::roomy, this);
    // Both sections belong to the options panel. The window keeps pointers to them for folding and
    // for scrolling them into view.
    m_connection = m_options->connection();
    m_moreOptions = m_options->moreOptions();
    formRow(0, true)->addWidget(m_options);
    // At rest the form keeps room for a link's details at its end.
    formColumn->addStretch(1);
    m_form = new FormScrollArea(form, this);
    m_form->addFoldingPart(m_connection->body());
    m_form->addFoldingPart(m_moreOptions->body());
    m_form->addFoldingPart(m_detailsView);
    m_form->addFoldingPart(m_clipboardOfferRow);
    // The reserve is the details view at rest plus one gap between form rows.
    m_form->setReserve(m_detailsView->restingHeight() + formColumn->spacing());
    column->addWidget(m_form);

    // Row 6: actions, without side padding.
    auto *actionsRow = new QWidget(this);
    auto *actions = new QHBoxLayout(actionsRow);
    actions->setSpacing(20);
    actions->setContentsMargins(0, 0, 0, 0);
    column->addWidget(actionsRow, 0, Qt::AlignLeft);
    m_playlistToggle = new SwitchToggle(tr("Download Playlists"), this);
    m_playlistToggle->setObjectName(QStringLiteral("playlistToggle"));
    m_playlistToggle->setFont(headlineFont());
    m_skipToggle = new SwitchToggle(tr("Skip downloads I already have"), this);
    m_skipToggle->setObjectName(QStringLiteral("skipDownloadedToggle"));
    auto *playlistHolder = new QWidget(this);
    auto *playlistPadding = new QVBoxLayout(playlistHolder);
    // Padded at the sides only: the window's height goes to the log.
    playlistPadding->setContentsMargins(pad, 0, pad, 0);
    playlistPadding->addWidget(m_playlistToggle);
    playlistPadding->addWidget(m_skipToggle);
    actions->addWidget(playlistHolder, 0, Qt::AlignVCenter);
    m_downloadButton =
        new ActionButton(PrimaryActionButtonStyle::shared(), tr("Download"), this);
    m_downloadButton->setObjectName(QStringLiteral("downloadButton"));
    m_downloadButton->setSymbol(QStringLiteral("arrow.down.circle.fill"));
    m_stopButton = new ActionButton(secondary, tr("Stop"), this);
    m_stopButton->setObjectName(QStringLiteral("stopButton"));
    m_stopButton->setSymbol(QStringLiteral("stop.circle.fill"));
    // Pause beside Stop; once paused, Resume in its place (as wide as either).
    m_pauseButton = new ActionButton(secondary, tr("Pause"), this);
    m_pauseButton->setObjectName(QStringLiteral("pauseButton"));
    m_pauseButton->setSymbol(QStringLiteral("pause.circle.fill"));
    // The button is measured with both texts and gets the larger width, so switching between them
    // never moves Stop. If "Pause" needs 90 pixels and "Resume" 104, the minimum is 104. The
    // symbol is set beforehand so that it is part of the measure, and the text has to go back to
    // "Pause" afterwards.
    const int pauseWidth = m_pauseButton->sizeHint().width();
    m_pauseButton->setText(tr("Resume"));
    m_pauseButton->setMinimumWidth(std::max(pauseWidth, m_pauseButton->sizeHint().width()));
    m_pauseButton->setText(tr("Pause"));
    actions->addWidget(m_downloadButton, 0, Qt::AlignVCenter);
    actions->addWidget(m_pauseButton, 0, Qt::AlignVCenter);
    actions->addWidget(m_stopButton, 0, Qt::AlignVCenter);

    // Row 7: progress while downloading, then what was saved. The slot has
    // the room of its larger page; while it is hidden the log holds that
    // room, so the window's minimum stays and a start never resizes it.
    m_statusSlot = new QStackedWidget(this);
    m_statusSlot->setObjectName(QStringLiteral("statusSlot"));
    m_progressRow = new QWidget(m_statusSlot);
    m_progressRow->setObjectName(QStringLiteral("progressRow"));
    auto *progressLayout = new QVBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(pad, 0, pad, 0);
    progressLayout->setSpacing(8);
    progressLayout->addWidget(headline(tr("Progress:"), m_progressRow));
    m_progressBar = new QProgressBar(m_progressRow);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setAccessibleName(tr("Progress"));
    // Tenths, so that 99.9 draws a nearly full bar.
    m_progressBar->setRange(0, 1000);
    m_progressBar->setTextVisible(false);
    progressLayout->addWidget(m_progressBar);
    m_percentLabel = new QLabel(m_progressRow);
    m_percentLabel->setObjectName(QStringLiteral("progressPercent"));
    m_percentLabel->setFont(captionFont());
    m_percentLabel->setForegroundRole(QPalette::PlaceholderText);
    progressLayout->addWidget(m_percentLabel);
    m_statusSlot->addWidget(m_progressRow);
    // updateProgress finds this page as the parent of its notice, and the retry page below in the
    // same way. Each notice therefore has to stay a direct child of its page: a widget put between
    // them would be handed to the stack, which does not know it.
    auto *savedRow = new QWidget(m_statusSlot);
    auto *savedLayout = new QVBoxLayout(savedRow);
    savedLayout->setContentsMargins(pad, 0, pad, 0);
    m_savedNotice = new NoticeBar(savedRow);
    m_savedNotice->setObjectName(QStringLiteral("savedNotice"));
    m_savedNotice->setAction(tr("Show in Folder"));
    savedLayout->addWidget(m_savedNotice, 0, Qt::AlignTop);
    savedLayout->addStretch(1);
    m_statusSlot->addWidget(savedRow);
    // After a site change broke a download and a newer download component
    // came in: one press tries again.
    auto *retryRow = new QWidget(m_statusSlot);
    auto *retryLayout = new QVBoxLayout(retryRow);
    retryLayout->setContentsMargins(pad, 0, pad, 0);
    m_retryNotice = new NoticeBar(retryRow);
    m_retryNotice->setObjectName(QStringLiteral("retryNotice"));
    m_retryNotice->setAction(tr("Retry"));
    m_retryNotice->actionButton()->setObjectName(QStringLiteral("retryButton"));
    retryLayout->addWidget(m_retryNotice, 0, Qt::AlignTop);
    retryLayout->addStretch(1);
    m_statusSlot->addWidget(retryRow);
    column->addWidget(m_statusSlot);

    // Row 8: log.
    auto *logRow = new QVBoxLayout;
    logRow->setContentsMargins(pad, 0, pad, 0);
    logRow->setSpacing(8);
    auto *logHeader = new QHBoxLayout;
    logHeader->addWidget(headline(tr("Log:"), this));
    logHeader->addStretch(1);
    // Shown after a failure that cookies from a browser would mend.
    m_openBrowserCookiesButton =
        new ActionButton(secondary, tr("Use Browser Cookies..."), this);
    m_openBrowserCookiesButton->setObjectName(QStringLiteral("openBrowserCookiesButton"));
    logHeader->addWidget(m_openBrowserCookiesButton);
    // Shown after a picked stream was gone: the link is read again and the
    // stream table opens on what it offers now.
    m_pickAgainButton = new ActionButton(secondary, tr("Pick Streams Again..."), this);
    m_pickAgainButton->setObjectName(QStringLiteral("pickStreamsAgainButton"));
    // Like the Formats button, this one is only updated by a change signal and so starts hidden
    // here. The browser cookies button needs no such line, because bindModel sets its starting
    // state.
    m_pickAgainButton->setVisible(false);
    logHeader->addWidget(m_pickAgainButton);
    // The log is gone at the next start; the history keeps every download.
    m_historyButton = new ActionButton(secondary, tr("History"), this);
    m_historyButton->setObjectName(QStringLiteral("historyButton"));
    logHeader->addWidget(m_historyButton);
    logRow->addLayout(logHeader);
    // The log takes the free height.
    m_logBox = new LogBox(this);
    m_logBox->setMinimumHeight(logMinimumHeight);
    logRow->addWidget(m_logBox, 1);
    column->addLayout(logRow, 1);

    // Tab follows this list instead of the order in which the widgets were created. A new control
    // that takes the focus has to be entered here at its place. The format picker is expected to
    // have at least three segments, since they are fetched by position.
    QList<QWidget *> order{m_bulkButton, m_cutterButton, m_aboutButton, m_urlField,
                           m_useClipboardButton};
    order << m_detailsView->focusOrder();
    order << QList<QWidget *>{
        m_formatPicker->segments().at(0), m_formatPicker->segments().at(1),
        m_formatPicker->segments().at(2), m_videoQualityPicker, m_audioQualityPicker,
        m_formatsButton,
        m_outputField,    m_browseOutputButton};
    order << m_options->focusOrder() << m_playlistToggle
          << m_skipToggle << m_downloadButton << m_pauseButton << m_stopButton << m_openBrowserCookiesButton
          << m_pickAgainButton << m_historyButton
          << m_savedNotice->actionButton() << m_retryNotice->actionButton();
    // Links each widget to the one before it, in ascending order: A, B, C becomes A to B, then B
    // to C.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

// Connects the widgets and the model in both directions, then calls the update functions once,
// since signals only report later changes. The option controls have to exist before
// updateEnabledStates runs, because it asks m_optionControls for its state.
void MainWindowView::bindModel()
{
    MainWindowViewModel *model = m_viewModel;

    // The window opens none of these others itself; it passes the press on as a signal of its own.
    connect(m_bulkButton, &QPushButton::clicked, this, &MainWindowView::bulkDownloadRequested);
    connect(m_historyButton, &QPushButton::clicked, this, &MainWindowView::historyRequested);
    connect(m_cutterButton, &QPushButton::clicked, this, &MainWindowView::mediaCutterRequested);
    connect(m_aboutButton, &QPushButton::clicked, this, &MainWindowView::aboutRequested);

    connect(model, &MainWindowViewModel::isRetryOfferedChanged, this, &MainWindowView::updateProgress);
    connect(m_retryNotice, &NoticeBar::actionTriggered, model, &MainWindowViewModel::retryDownload);

    DownloadOptionsModel *options = model->downloadOptions();
    m_urlField->setText(model->urlText());
    // textEdited reports the user's typing but not setText, so a text coming from the model is not
    // sent back to it.
    connect(m_urlField, &QLineEdit::textEdited, model, &MainWindowViewModel::setUrlText);
    connect(model, &MainWindowViewModel::urlTextChanged, m_urlField, [this] {
        // setText puts the cursor at the end. Without the comparison, a letter typed in the middle
        // of a link would come back from the model and throw the cursor out of its place.
        if (m_urlField->text() != m_viewModel->urlText())
            m_urlField->setText(m_viewModel->urlText());
    });

    // These controls are locked as a group while a download runs. The two switches further down
    // get their own OptionControls, which updateEnabledStates leaves alone.
    m_optionControls = new OptionControls(options, this);
    const QList<std::pair<QWidget *, const char *>> rows{
        {m_formatPicker, "Format"},       {m_videoQualityPicker, "VideoQuality"},
        {m_audioQualityPicker, "AudioQuality"}, {m_outputField, "DownloadOutputPath"}};
    for (const auto &[control, key] : rows)
        m_optionControls->bind(control, QLatin1String(key));
    // Beside Download, open while it runs.
    auto *actionControls = new OptionControls(options, this);
    actionControls->bind(m_playlistToggle, QStringLiteral("DownloadPlaylists"));
    actionControls->bind(m_skipToggle, QStringLiteral("SkipAlreadyDownloaded"));
    connect(options, &DownloadOptionsModel::optionsChanged, this, &MainWindowView::updateQualityColumn);
    updateQualityColumn();

    connect(m_browseOutputButton, &QPushButton::clicked, options,
            &DownloadOptionsModel::chooseOutputFolder);
    connect(m_openBrowserCookiesButton, &QPushButton::clicked, m_options,
            &OptionsPanel::openBrowserCookies);
    // The suggestion belongs to the options model, so the button follows that and not the end of a
    // download.
    const auto showSuggestion = [this, options] {
        m_openBrowserCookiesButton->setVisible(options->browserCookiesSuggested());
    };
    connect(options, &DownloadOptionsModel::browserCookiesSuggestedChanged, this, showSuggestion);
    showSuggestion();
    connect(m_downloadButton, &QPushButton::clicked, model, &MainWindowViewModel::startDownload);
    // Enter in the link field is the Download button.
    connect(m_urlField, &QLineEdit::returnPressed, this, [this] {
        if (m_downloadButton->isEnabled())
            m_downloadButton->click();
    });
    connect(model, &MainWindowViewModel::savedFileChanged, this, &MainWindowView::updateProgress);
    // The path is read at the press and not when connecting, so the button leads to whatever was
    // saved last.
    connect(m_savedNotice, &NoticeBar::actionTriggered, this,
            [model] { showInFolder(model->savedFile()); });
    connect(m_stopButton, &QPushButton::clicked, model, &MainWindowViewModel::stopDownload);
    // One button with two meanings. The same offersResume test picks its text and symbol in
    // updateEnabledStates, so both have to change together or the button does something other than
    // it says.
    connect(m_pauseButton, &QPushButton::clicked, model, [model] {
        if (model->offersResume())
            model->resumeDownload();
        else
            model->pauseDownload();
    });
    connect(model, &MainWindowViewModel::pauseChanged, this, &MainWindowView::updateEnabledStates);

    // This has to be connected before the focus handler below. Handlers run in the order they were
    // connected, and a disabled field takes no focus: the link field must be enabled again before
    // it is given the focus.
    connect(model, &MainWindowViewModel::isDownloadingChanged, this,
            &MainWindowView::updateEnabledStates);
    // A download ended: the next thing to do is the next link.
    connect(model, &MainWindowViewModel::isDownloadingChanged, this, [this] {
        if (!m_viewModel->isDownloading())
            m_urlField->setFocus(Qt::OtherFocusReason);
    });
    // Download depends on whether there is a link, so the buttons are looked at again with each
    // change of the text.
    connect(model, &MainWindowViewModel::urlTextChanged, this,
            &MainWindowView::updateEnabledStates);
    connect(options, &DownloadOptionsModel::optionsChanged, this,
            &MainWindowView::updateEnabledStates);
    connect(model, &MainWindowViewModel::isDownloadingChanged, this,
            &MainWindowView::updateProgress);
    connect(model, &MainWindowViewModel::downloadProgressChanged, this,
            &MainWindowView::updateProgress);
    connect(model, &MainWindowViewModel::liveStatusChanged, this, &MainWindowView::updateProgress);
    connect(model, &MainWindowViewModel::logMessagesChanged, this, &MainWindowView::syncLog);

    updateEnabledStates();
    updateProgress();
    syncLog();
    // Connected ahead of bindFolding, so when the details change the qualities are marked and the
    // Formats button is shown before the form scrolls to them.
    bindDetails();
    bindFolding();
}

void MainWindowView::bindFolding()
{
    // What the user opens comes into view; the rows below stay where they are.
    connect(m_connection, &FoldingSection::expandedChanged, this, [this](bool expanded) {
        if (expanded)
            m_form->reveal(m_connection);
    });
    connect(m_moreOptions, &MoreOptionsSection::expandedChanged, this, [this](bool expanded) {
        if (expanded)
            m_form->reveal(m_moreOptions);
    });
    // There is no expanded state to ask here, so each change of the details brings their view into
    // sight.
    connect(m_viewModel->mediaDetails(), &MediaDetailsModel::changed, this,
            [this] { m_form->reveal(m_detailsView); });
}

void MainWindowView::bindDetails()
{
    MainWindowViewModel *model = m_viewModel;
    DownloadOptionsModel *options = model->downloadOptions();
    // The details view gets the current choice pushed to it and does not follow the options by
    // itself. The call at the end of this function gives it the first one.
    const auto showChoice = [this, options] {
        const DownloadOptions now = options->options();
        m_detailsView->setChoice(now.format, now.videoQuality, now.audioQuality);
        m_detailsView->setTrackPreferences(now.codecPreference, now.preferredAudioLanguage);
    };
    connect(options, &DownloadOptionsModel::optionsChanged, this, showChoice);
    connect(model->mediaDetails(), &MediaDetailsModel::changed, this,
            [this] { m_detailsView->markQualities(m_videoQualityPicker); });
    // The table is filled by the details, so its row count tells whether there are streams to
    // choose from. The button disappears again when a change leaves the table empty.
    connect(model->mediaDetails(), &MediaDetailsModel::changed, this, [this, model] {
        m_formatsButton->setVisible(model->mediaDetails()->formatTable()->rowCount() > 0);
    });
    connect(m_formatsButton, &QPushButton::clicked, this, &MainWindowView::openFormats);
    connect(model, &MainWindowViewModel::isPickAgainOfferedChanged, this,
            [this, model] { m_pickAgainButton->setVisible(model->isPickAgainOffered()); });
    // The wish to open the table is noted before the model is asked, so that a change reported
    // during the call already finds it.
    connect(m_pickAgainButton, &QPushButton::clicked, this, [this, model] {
        m_openFormatsWhenRead = true;
        model->pickStreamsAgain();
    });
    // Acts only on a reading that the Pick Streams Again button asked for. Changes while the
    // details are still loading are passed over; the first one in another state ends the wait. The
    // mark is cleared before the rows are counted, so a reading that yields no formats opens
    // nothing, and a later reading for another link does not bring up the table unasked.
    connect(model->mediaDetails(), &MediaDetailsModel::changed, this, [this, model] {
        const MediaDetailsModel *details = model->mediaDetails();
        if (!m_openFormatsWhenRead || details->state() == MediaDetailsModel::State::loading)
            return;
        m_openFormatsWhenRead = false;
        if (details->formatTable()->rowCount() > 0)
            openFormats();
    });
    // The chosen entries take a detour through the model, which turns them into a request that the
    // window passes on as its own signal.
    connect(m_detailsView->picker(), &PlaylistPickerView::addToQueueRequested, model,
            &MainWindowViewModel::addChosenEntriesToQueue);
    connect(model, &MainWindowViewModel::queueEntriesRequested, this,
            &MainWindowView::queueEntriesRequested);
    showChoice();
}

// The dialog learns here, once, whether the format is audio. That cannot go stale, because open()
// blocks this window's controls while the dialog is up, yet returns at once. A fresh dialog is
// made each time and deletes itself when closed; the picks outlast it because they are in the
// format table model.
void MainWindowView::openFormats()
{
    const bool audio = download_values::isAudioFormat(m_viewModel->downloadOptions()->options().format);
    auto *dialog = new FormatTableView(m_viewModel->mediaDetails()->formatTable(), audio, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Works everything out from the model's present state and remembers nothing, so it can be called
// at any time and as often as needed. Everything that shapes a download is locked while one runs,
// and Stop is its opposite.
void MainWindowView::updateEnabledStates()
{
    const MainWindowViewModel *model = m_viewModel;
    const bool idle = !model->isDownloading();
    m_urlField->setEnabled(idle);
    // This function runs at every change of the link's text too, so the controls are told only
    // when idle has really changed.
    if (m_optionControls->isIdle() != idle)
        m_optionControls->setIdle(idle);
    m_options->setIdle(idle);
    m_formatsButton->setEnabled(idle);
    m_browseOutputButton->setEnabled(idle);
    // Not trimmed: a link of spaces enables the button and the model answers.
    m_downloadButton->setEnabled(idle && !model->urlText().isEmpty());
    m_useClipboardButton->setEnabled(idle);
    m_stopButton->setEnabled(!idle);
    m_pauseButton->setText(model->offersResume() ? tr("Resume") : tr("Pause"));
    // The accessible name has to follow the text, or a screen reader would go on saying "Pause"
    // while the button resumes.
    m_pauseButton->setAccessibleName(m_pauseButton->text());
    m_pauseButton->setSymbol(model->offersResume() ? QStringLiteral("play.circle.fill")
                                                   : QStringLiteral("pause.circle.fill"));
    // Enabled when either of its two actions is possible, whichever of them it names at the
    // moment.
    m_pauseButton->setEnabled(model->canPause() || model->offersResume());
}

// Exactly one of the two quality columns is visible at a time, depending on whether the chosen
// format is an audio one.
void MainWindowView::updateQualityColumn()
{
    const bool video = !download_values::isAudioFormat(m_viewModel->downloadOptions()->options().format);
    m_videoQualityColumn->setVisible(video);
    m_audioQualityColumn->setVisible(!video);
}

// Fills the pages of the status slot and chooses which one is seen. The texts come first, because
// the slot's size is measured afterwards and depends on them.
void MainWindowView::updateProgress()
{
    const MainWindowViewModel *model = m_viewModel;
    const double progress = model->downloadProgress();
    const QString saved = model->savedFile();
    // For a single file the notice shows just the name: /music/a.mp3 gives "Saved a.mp3". With
    // several files the path is used whole, as in "Saved 3 files in /music". The tooltip has the
    // full path in either case.
    const QString name = QFileInfo(saved).fileName();
    // A playlist names how many files it saved, and where.
    m_savedNotice->setText(saved.isEmpty()               ? QString()
                           : model->savedCount() > 1     ? tr("Saved %1 files in %2").arg(model->savedCount()).arg(saved)
                           : model->savedFileWasThere() ? tr("Already downloaded: %1").arg(name)
                                                        : tr("Saved %1").arg(name));
    m_savedNotice->setToolTip(saved);
    m_retryNotice->setText(model->isRetryOffered() ? tr("A newer download component is installed.")
                                                   : QString());
    // The order is a ranking: a running download hides the rest, and a saved file goes before an
    // offered retry. With none of them there is no page, and the slot is hidden.
    QWidget *page = model->isDownloading()   ? m_progressRow
                    : !saved.isEmpty()       ? m_savedNotice->parentWidget()
                    : model->isRetryOffered() ? m_retryNotice->parentWidget()
                                             : nullptr;
    if (page)
        m_statusSlot->setCurrentWidget(page);
    m_statusSlot->setVisible(page != nullptr);
    // Slot, gap and log always need the same height together. With a slot of 60, a gap of 10 and a
    // log minimum of 120, the log asks for 190 while the slot is hidden and for 120 while it is
    // shown, so both cases come to 190.
    const int slotRoom = m_statusSlot->sizeHint().height() + layout()->spacing();
    m_logBox->setMinimumHeight(logMinimumHeight + (page ? 0 : slotRoom));
    // A live stream has no end to measure against: the bar is busy and the
    // label says what was recorded, or how long until the stream starts.
    const QString live = model->liveStatus();
    // A range from 0 to 0 is how QProgressBar is told to look busy. The range is set before the
    // value because the bar ignores values outside its range.
    m_progressBar->setRange(0, live.isEmpty() ? 1000 : 0);
    // The bar counts tenths while the label drops the fraction: 42.57 percent sets the bar to 425
    // and reads "42%". Cutting off instead of rounding means that 99.9 still reads "99%", and
    // "100%" appears only at the end.
    m_progressBar->setValue(qBound(0, int(progress * 10), 1000));
    m_percentLabel->setText(live.isEmpty() ? QString::number(qint64(progress)) + QLatin1Char('%')
                                           : live);
}

void MainWindowView::syncLog()
{
    // The complete list is handed over at each change, so the window need not keep track of which
    // lines the box already has.
    m_logBox->setLines(m_viewModel->logMessages());
}

// The base class handles the event first and its answer is returned unchanged; the window only
// listens in. The zero timer lets the paint event finish before the component check begins.
// Several paints may each set such a timer before the first one fires, which does no harm because
// startComponentCheck lets only one through.
bool MainWindowView::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate)
        readClipboardOnActivation();
    // The component check starts once the window has painted.
    if (event->type() == QEvent::Paint && m_appeared && !m_componentCheckStarted)
        QTimer::singleShot(0, this, &MainWindowView::startComponentCheck);
    return handled;
}

// Reached from the first paint after showing and from the timer in showEvent, whichever comes
// first. The flag makes the later calls return without doing anything.
void MainWindowView::startComponentCheck()
{
    if (m_componentCheckStarted)
        return;
    // Set before the check begins, so that nothing the check sets off can start a second one.
    m_componentCheckStarted = true;
    // Runs on its own; the window does not wait for it.
    QCoro::Task<void> check = m_viewModel->checkComponents();
    // The handle is dropped here, but a QCoro task is not cancelled by that and runs on to its
    // end.
    Q_UNUSED(check);
}

// A window can be shown more than once, for example after being hidden. The measuring is repeated
// each time; the focus and the timer belong to the first showing only, so a later one does not
// pull the user out of another field.
void MainWindowView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The progress row's room as the polished style measures it.
    updateProgress();
    if (m_appeared)
        return;
    // From here on event() reacts to paints as well, since it waits for this flag.
    m_appeared = true;
    // The link is what the window is for.
    m_urlField->setFocus(Qt::OtherFocusReason);
    // Its requests and first lines would hold up the first paint; a window
    // that is not painted soon (minimised) starts it all the same.
    QTimer::singleShot(500, this, &MainWindowView::startComponentCheck);
}

} // namespace vexlo
