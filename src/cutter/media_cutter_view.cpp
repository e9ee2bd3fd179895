/*
 * Builds the Media Cutter window in code and keeps it in step with its view model. The constructor
 * creates the model, then the widgets, then the bindings, an order that matters because the
 * bindings use both. User edits and clicks go to the model; its change signals come back and the
 * update methods redraw from its current state, so the widgets hold no state of their own that
 * decides anything. File drops, the question before closing, taskbar progress and desktop notices
 * are attached to the same model.
 */
#include "cutter/media_cutter_view.h"

#include "cutter/clock_time.h"
#include "cutter/media_cutter_view_model.h"
#include "ui/appearance.h"
#include "ui/button_styles.h"
#include "ui/close_guard.h"
#include "ui/desktop_notifier.h"
#include "ui/drop_target.h"
#include "ui/taskbar_progress.h"
#include "ui/form_widgets.h"
#include "ui/log_box.h"
#include "ui/window_layout.h"
#include "ui/window_user_prompts.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace vexlo {

namespace {

// The media information's rounded box in the control background colour.
class InfoBox : public QWidget
{
public:
    explicit InfoBox(QWidget *parent) : QWidget(parent) {}

protected:
    // The area outside the rounded corners is left unpainted, so the parent's background shows
    // there. The colour is read from the palette at each paint and thus follows a palette change.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, controlBackgroundColor(palette()));
    }
};

QFont titleFont()
{
    QFont font = headlineFont();
    font.setPixelSize(22);
    font.setWeight(QFont::Bold);
    return font;
}

// Digits of equal width keep a time from shifting sideways while it is edited; the size is taken
// from the body font so that the fields match the text around them.
QFont monospacedBodyFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(bodyFont().pixelSize());
    return font;
}

// Setting a palette role instead of a fixed colour lets the dimmed text follow the palette.
QLabel *secondaryCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(captionFont());
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A style may answer -1 here when its spacing depends on the kinds of controls, so a value that is
// not positive becomes 6.
int defaultSpacing(const QStyle *style)
{
    const int spacing = style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    return spacing > 0 ? spacing : 6;
}

// A left-aligned column with the window's side padding.
QVBoxLayout *section(QWidget *holder, int spacing, int pad)
{
    auto *layout = new QVBoxLayout(holder);
    layout->setSpacing(spacing);
    layout->setContentsMargins(pad, 0, pad, 0);
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

} // namespace

// The model is a child of this widget and is destroyed with it. It gets its prompts before the
// widgets exist, so no click can reach a model that cannot ask the user.
MediaCutterView::MediaCutterView(QWidget *parent)
    : QWidget(parent), m_viewModel(new MediaCutterViewModel(this))
{
    initAppResources();
    m_viewModel->setUserPrompts(std::make_shared<WindowUserPrompts>(this));
    buildSections();
    bindModel();
    keepContentMinimum(this, QSize(minimumContentWidth, minimumContentHeight));
    takeFileDrops();
    // askToClose answers false when no cut runs, and the function it was given is then dropped
    // uncalled. During a cut it answers true and hands the function to the confirmation prompt.
    guardClose(this, [this](std::function<void()> close) {
        return m_viewModel->askToClose(std::move(close));
    });
    reportToDesktop();
}

void MediaCutterView::reportToDesktop()
{
    // The model counts from 0 to 100 and the taskbar gets a fraction: 45 becomes 0.45. Both
    // signals below lead here, so the end of a cut clears the taskbar whether it succeeded or
    // failed.
    const auto showProgress = [this] {
        if (m_viewModel->isCutting())
            TaskbarProgress::shared().setProgress(this, m_viewModel->cuttingProgress() / 100);
        else
            TaskbarProgress::shared().finish(this);
    };
    connect(m_viewModel, &MediaCutterViewModel::isCuttingChanged, this, showProgress);
    connect(m_viewModel, &MediaCutterViewModel::cuttingProgressChanged, this, showProgress);
    connect(m_viewModel, &MediaCutterViewModel::cutFinished, this,
            [this](bool succeeded, const QString &outputFile) {
                // The file is named just for a clip that was saved. After a failure the notice
                // points to the window, because the reason is in its log.
                if (succeeded)
                    DesktopNotifier::shared().notifyInBackground(
                        this, tr("Media clip saved"), QFileInfo(outputFile).fileName(),
                        outputFile);
                else
                    DesktopNotifier::shared().notifyInBackground(
                        this, tr("Media cutting failed"),
                        tr("The Media Cutter window says why."));
            });
}

void MediaCutterView::takeFileDrops()
{
    // A media file dropped on the window is chosen as if picked with Browse.
    DropTarget::install(
        this, [](const DroppedContent &content) { return !mediaFiles(content).isEmpty(); },
        [this](const DroppedContent &content) {
            // first() needs a list that is not empty, which is what the acceptance test above asks
            // of the same content. When several media files are dropped, the first one is taken
            // and the others are ignored.
            m_viewModel->selectInputFile(mediaFiles(content).first());
        });
}

// Keeps the dropped order. The known suffixes are in lower case, so the file's own is lowered
// before the comparison: "Talk.MP4" passes, "notes.txt" does not.
QStringList MediaCutterView::mediaFiles(const DroppedContent &content)
{
    const QStringList suffixes = MediaCutterViewModel::mediaFileSuffixes();
    QStringList files;
    for (const QString &path : content.localFiles) {
        if (suffixes.contains(QFileInfo(path).suffix().toLower()))
            files.append(path);
    }
    return files;
}

MediaCutterView::~MediaCutterView() = default;

// The second value of each pair is what the model stores and what becomes the output file's
// extension. It must match the strings in the model's available formats exactly, or bindModel
// leaves the choice out of the picker.
QList<QPair<QString, QString>> MediaCutterView::formatChoices()
{
    return {{QStringLiteral("MP4"), QStringLiteral("mp4")},
            {QStringLiteral("MP3"), QStringLiteral("mp3")},
            {QStringLiteral("M4A"), QStringLiteral("m4a")},
            {QStringLiteral("MOV"), QStringLiteral("mov")}};
}

// Adds the title, file section, details and log from top to bottom. The details must be built
// before the tab order is set, since most of the widgets in that chain are created there.
void MediaCutterView::buildSections()
{
    const int pad = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    const int spacing = defaultSpacing(style());
    const auto &secondary = SecondaryActionButtonStyle::shared();

    auto *column = new QVBoxLayout(this);
    column->setSpacing(20);
    // No side margins here: section() gives each part its own, and they would add up.
    column->setContentsMargins(0, pad, 0, pad);

    auto *title = new QLabel(tr("Media Cutter"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(titleFont());
    column->addWidget(title, 0, Qt::AlignHCenter);

    // The file.
    auto *fileSection = new QWidget(this);
    auto *fileLayout = section(fileSection, 8, pad);
    fileLayout->addWidget(headline(tr("Select Media File:"), fileSection));
    auto *fileRow = new QHBoxLayout;
    fileRow->setSpacing(spacing);
    m_fileField = textField(tr("No file selected"), 0, fileSection);
    m_fileField->setObjectName(QStringLiteral("selectedFileField"));
    // Disabled, so the path cannot be typed; the field shows what the model holds.
    m_fileField->setEnabled(false);
    m_browseFileButton = new ActionButton(secondary, tr("Browse"), fileSection);
    m_browseFileButton->setObjectName(QStringLiteral("browseFileButton"));
    fileRow->addWidget(m_fileField, 1, Qt::AlignVCenter);
    fileRow->addWidget(m_browseFileButton, 0, Qt::AlignVCenter);
    fileLayout->addLayout(fileRow);
    column->addWidget(fileSection);

    // All that depends on a chosen file sits in this one widget, so updateFileDetails can show or
    // hide it in a single call.
    m_fileDetails = buildFileDetails();
    column->addWidget(m_fileDetails);

    // The log, always there.
    auto *logSection = new QWidget(this);
    auto *logLayout = section(logSection, 8, pad);
    logLayout->addWidget(headline(tr("Log:"), logSection));
    m_logBox = new LogBox(logSection);
    // The log takes the height the sections leave, never less than a few lines.
    m_logBox->setMinimumHeight(logMinimumHeight);
    m_logBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    logLayout->addWidget(m_logBox, 1);
    column->addWidget(logSection, 1);

    // setTabOrder links two widgets at a time, so the pairs have to be set from front to back:
    // browse to start, start to end, and so on to the cut button. A new input field needs its
    // place in this list.
    const QList<QWidget *> order{m_browseFileButton, m_startField, m_endField,
                                 m_nameField,        m_formatPicker, m_folderField,
                                 m_browseFolderButton, m_cutButton};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

// Creates the media information, trim, output, cut and progress parts, and stores in members the
// widgets that the bindings and update methods need later. The caller places the returned widget
// in the window's column.
QWidget *MediaCutterView::buildFileDetails()
{
    const int pad = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    const int spacing = defaultSpacing(style());
    auto *details = new QWidget(this);
    details->setObjectName(QStringLiteral("fileDetails"));
    auto *layout = new QVBoxLayout(details);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);

    // Media information.
    auto *info = new QWidget(details);
    auto *infoLayout = section(info, 8, pad);
    infoLayout->addWidget(headline(tr("Media Information:"), info));
    auto *box = new InfoBox(info);
    box->setObjectName(QStringLiteral("mediaInfoBox"));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setSpacing(4);
    boxLayout->setContentsMargins(pad, pad, pad, pad);
    m_durationLabel = new QLabel(box);
    m_durationLabel->setObjectName(QStringLiteral("durationLabel"));
    m_formatLabel = new QLabel(box);
    m_formatLabel->setObjectName(QStringLiteral("formatLabel"));
    for (QLabel *label : {m_durationLabel, m_formatLabel}) {
        label->setFont(bodyFont());
        boxLayout->addWidget(label);
    }
    // Left alignment keeps the box as wide as its labels; without it the box would stretch across
    // the column.
    infoLayout->addWidget(box, 0, Qt::AlignLeft);
    layout->addWidget(info);

    // Trim settings.
    auto *trim = new QWidget(details);
    auto *trimLayout = section(trim, 15, pad);
    trimLayout->addWidget(headline(tr("Trim Settings:"), trim));
    auto *timesRow = new QHBoxLayout;
    timesRow->setSpacing(20);
    // Makes one captioned time field, adds it to the row and returns it. It captures local
    // variables by reference, so it must not be kept beyond this method.
    const auto timeColumn = [&](const QString &label, const char *name) {
        auto *holder = new QVBoxLayout;
        holder->setSpacing(8);
        auto *caption = new QLabel(label, trim);
        QFont subheadline = bodyFont();
        subheadline.setPixelSize(11);
        caption->setFont(subheadline);
        holder->addWidget(caption);
        QLineEdit *field = textField(QStringLiteral("00:00:00"), 0, trim);
        field->setObjectName(QLatin1String(name));
        // Drops the caption's colon for screen readers: "Start Time:" becomes "Start Time". A
        // translated caption must therefore end in a single character that can go.
        field->setAccessibleName(label.chopped(1));
        field->setFont(monospacedBodyFont());
        holder->addWidget(field);
        timesRow->addLayout(holder);
        return field;
    };
    m_startField = timeColumn(tr("Start Time:"), "startTimeField");
    m_endField = timeColumn(tr("End Time:"), "endTimeField");
    // Takes the spare width, so the two time columns stay together at the left.
    timesRow->addStretch(1);
    trimLayout->addLayout(timesRow);
    trimLayout->addWidget(secondaryCaption(tr("Format: HH:MM:SS (e.g., 01:30:45)"), trim));
    layout->addWidget(trim);

    // Output settings.
    const auto &secondary = SecondaryActionButtonStyle::shared();
    auto *output = new QWidget(details);
    auto *outputLayout = section(output, 8, pad);
    outputLayout->addWidget(headline(tr("Output Settings:"), output));
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(spacing);
    m_nameField = textField(tr("Output file name"), 0, output);
    m_nameField->setObjectName(QStringLiteral("outputFileNameField"));
    m_formatPicker = new QComboBox(output);
    m_formatPicker->setObjectName(QStringLiteral("outputFormatPicker"));
    m_formatPicker->setAccessibleName(tr("Format"));
    m_formatPicker->setFixedWidth(100);
    // All the formats go in at first; bindModel refills the picker with those the model offers.
    for (const auto &[label, value] : formatChoices())
        m_formatPicker->addItem(label, value);
    nameRow->addWidget(m_nameField, 1, Qt::AlignVCenter);
    nameRow->addWidget(m_formatPicker, 0, Qt::AlignVCenter);
    outputLayout->addLayout(nameRow);
    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(spacing);
    m_folderField = textField(tr("Output folder"), 0, output);
    m_folderField->setObjectName(QStringLiteral("outputFolderField"));
    m_browseFolderButton = new ActionButton(secondary, tr("Browse"), output);
    m_browseFolderButton->setObjectName(QStringLiteral("browseFolderButton"));
    folderRow->addWidget(m_folderField, 1, Qt::AlignVCenter);
    folderRow->addWidget(m_browseFolderButton, 0, Qt::AlignVCenter);
    outputLayout->addLayout(folderRow);
    layout->addWidget(output);

    // The cut button, as wide as the column.
    auto *action = new QWidget(details);
    auto *actionLayout = section(action, 0, pad);
    m_cutButton =
        new ActionButton(PrimaryActionButtonStyle::shared(), tr("Cut Media"), action);
    m_cutButton->setObjectName(QStringLiteral("cutButton"));
    m_cutButton->setSymbol(QStringLiteral("scissors"));
    // A button does not grow sideways by default, so the policy is needed to fill the column.
    m_cutButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    actionLayout->addWidget(m_cutButton);
    layout->addWidget(action);

    // Progress, while cutting.
    m_progressSection = new QWidget(details);
    m_progressSection->setObjectName(QStringLiteral("progressSection"));
    auto *progressLayout = section(m_progressSection, 8, pad);
    progressLayout->addWidget(headline(tr("Progress:"), m_progressSection));
    m_progressBar = new QProgressBar(m_progressSection);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setAccessibleName(tr("Progress"));
    // Tenths, so that 99.9 draws a nearly full bar.
    m_progressBar->setRange(0, 1000);
    // The bar counts in tenths; the label below it shows the whole percent instead.
    m_progressBar->setTextVisible(false);
    progressLayout->addWidget(m_progressBar);
    m_percentLabel = secondaryCaption(QString(), m_progressSection);
    m_percentLabel->setObjectName(QStringLiteral("progressPercent"));
    progressLayout->addWidget(m_percentLabel);
    layout->addWidget(m_progressSection);
    // Its room is kept while no cut runs: a cut moves and squeezes nothing.
    reserveRoom(m_progressSection);
    return details;
}

// Connects each widget to the model in both directions and then draws the present state once. It
// must run after buildSections, because it uses the widgets without testing for null.
void MediaCutterView::bindModel()
{
    MediaCutterViewModel *model = m_viewModel;

    // Ties a line edit to one model property through its getter, setter and change signal. It
    // listens to textEdited, which fires for the user's typing but not for setText, so a value
    // coming from the model is not sent back to it.
    const auto bindField = [this, model](QLineEdit *field,
                                         QString (MediaCutterViewModel::*get)() const,
                                         void (MediaCutterViewModel::*set)(const QString &),
                                         void (MediaCutterViewModel::*changed)()) {
        field->setText((model->*get)());
        connect(field, &QLineEdit::textEdited, model, set);
        // While the user types, the model's signal comes back to the very field being edited.
        // Setting equal text again would move the cursor to the end, so the text is replaced only
        // when it differs.
        connect(model, changed, field, [field, model, get] {
            if (field->text() != (model->*get)())
                field->setText((model->*get)());
        });
    };
    bindField(m_fileField, &MediaCutterViewModel::selectedFilePath,
              &MediaCutterViewModel::setSelectedFilePath,
              &MediaCutterViewModel::selectedFilePathChanged);
    bindField(m_startField, &MediaCutterViewModel::startTime, &MediaCutterViewModel::setStartTime,
              &MediaCutterViewModel::startTimeChanged);
    bindField(m_endField, &MediaCutterViewModel::endTime, &MediaCutterViewModel::setEndTime,
              &MediaCutterViewModel::endTimeChanged);
    bindField(m_nameField, &MediaCutterViewModel::outputFileName,
              &MediaCutterViewModel::setOutputFileName,
              &MediaCutterViewModel::outputFileNameChanged);
    bindField(m_folderField, &MediaCutterViewModel::outputPath,
              &MediaCutterViewModel::setOutputPath, &MediaCutterViewModel::outputPathChanged);

    // findData returns -1 for a format that is not in the picker; the selection is then left as it
    // is, since an index of -1 would empty it.
    const auto showFormat = [this, model] {
        const int index = m_formatPicker->findData(model->outputFormat());
        if (index >= 0)
            m_formatPicker->setCurrentIndex(index);
    };
    // Only the formats that can hold the file's streams are offered.
    const auto offerFormats = [this, model, showFormat] {
        // After clear(), the first item added becomes the current one, whatever the model holds.
        // With "mp4" and "mov" offered and "mov" stored, the picker stands on "mp4" until
        // showFormat moves it to index 1.
        m_formatPicker->clear();
        for (const auto &[label, value] : formatChoices()) {
            if (model->availableFormats().contains(value))
                m_formatPicker->addItem(label, value);
        }
        showFormat();
    };
    offerFormats();
    connect(model, &MediaCutterViewModel::availableFormatsChanged, this, offerFormats);
    // activated fires for a choice by the user and not for changes made in code. With
    // currentIndexChanged, refilling the picker above would overwrite the model's format.
    connect(m_formatPicker, &QComboBox::activated, model, [this, model](int index) {
        model->setOutputFormat(m_formatPicker->itemData(index).toString());
    });
    connect(model, &MediaCutterViewModel::outputFormatChanged, this, showFormat);

    connect(m_browseFileButton, &QPushButton::clicked, model,
            &MediaCutterViewModel::chooseInputFile);
    connect(m_browseFolderButton, &QPushButton::clicked, model,
            &MediaCutterViewModel::chooseOutputFolder);
    connect(m_cutButton, &QPushButton::clicked, model, &MediaCutterViewModel::cutMedia);

    // From here on, signals lead to methods that read the model afresh and take no values from the
    // signal. Several signals may share one method, and their order does not matter.
    connect(model, &MediaCutterViewModel::selectedFilePathChanged, this,
            &MediaCutterView::updateFileDetails);
    connect(model, &MediaCutterViewModel::mediaDurationChanged, this,
            &MediaCutterView::updateMediaInfo);
    connect(model, &MediaCutterViewModel::mediaFormatChanged, this,
            &MediaCutterView::updateMediaInfo);
    connect(model, &MediaCutterViewModel::isCuttingChanged, this,
            &MediaCutterView::updateCutState);
    connect(model, &MediaCutterViewModel::canCutChanged, this, &MediaCutterView::updateCutState);
    connect(model, &MediaCutterViewModel::cuttingProgressChanged, this,
            &MediaCutterView::updateCutState);
    connect(model, &MediaCutterViewModel::logMessagesChanged, this, &MediaCutterView::syncLog);

    // The signals report later changes only, so the state that the model already has must be drawn
    // by hand once.
    updateFileDetails();
    updateMediaInfo();
    updateCutState();
    syncLog();
}

// Without a chosen file there is nothing to trim or name, so the details stay hidden.
void MediaCutterView::updateFileDetails()
{
    m_fileDetails->setVisible(!m_viewModel->selectedFilePath().isEmpty());
}

// Both values are optional and their signals arrive separately, so each label is shown or hidden
// on its own. A duration that is infinite or not a number counts as unknown and is never
// formatted.
void MediaCutterView::updateMediaInfo()
{
    const std::optional<double> duration = m_viewModel->mediaDuration();
    const std::optional<QString> format = m_viewModel->mediaFormat();
    const bool showDuration = duration && std::isfinite(*duration);
    m_durationLabel->setVisible(showDuration);
    if (showDuration)
        m_durationLabel->setText(tr("Duration: %1").arg(formatTime(*duration)));
    m_formatLabel->setVisible(format.has_value());
    if (format)
        m_formatLabel->setText(tr("Format: %1").arg(*format));
}

// Redraws the button and the progress part together from the model. The button is enabled only
// when no cut runs and the inputs are complete.
void MediaCutterView::updateCutState()
{
    const MediaCutterViewModel *model = m_viewModel;
    const bool cutting = model->isCutting();
    m_cutButton->setText(cutting ? tr("Cutting...") : tr("Cut Media"));
    // The accessible name does not follow the visible text by itself once it has been set, so it
    // is renewed here.
    m_cutButton->setAccessibleName(m_cutButton->text());
    m_cutButton->setSymbol(cutting ? QString() : QStringLiteral("scissors"));
    m_cutButton->setBusy(cutting);
    m_cutButton->setEnabled(!cutting && model->canCut());

    const double progress = model->cuttingProgress();
    m_progressSection->setVisible(cutting);
    // The test for a finite value comes before the conversion, as turning NaN into an integer is
    // undefined. A progress of 45.67 sets the bar to 456 of 1000, and qBound holds the result
    // within the bar's range.
    m_progressBar->setValue(std::isfinite(progress) ? qBound(0, int(progress * 10), 1000) : 0);
    // The fraction is cut off, not rounded: 99.9 reads "99%", so "100%" appears only when the
    // model has reached 100.
    m_percentLabel->setText(
        (std::isfinite(progress) ? QString::number(qint64(progress)) : QStringLiteral("0"))
        + QLatin1Char('%'));
}

// Hands over the complete list each time, so the clearing of the log at the start of a cut shows
// up in the same way as a new line.
void MediaCutterView::syncLog()
{
    m_logBox->setLines(m_viewModel->logMessages());
}

} // namespace vexlo
