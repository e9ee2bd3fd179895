/*
 * Shows the extra download options as a folding form over a shared DownloadOptionsModel, which
 * holds the values. A user's change goes through edit, which writes a whole MoreOptions back to
 * the model; the model's moreOptionsChanged signal leads to showOptions, which refreshes the
 * controls and their enabled states. Showing a value must not count as an edit, so bind listens to
 * signals that only a user causes, or showOptions blocks the signals while it sets a control.
 */
#include "ui/more_options_section.h"

#include "engine/download_options_model.h"
#include "ui/appearance.h"
#include "ui/form_widgets.h"
#include "ui/switch_toggle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexlo {

namespace {

namespace values = more_option_values;

// In KB/s, what the box offers before any limit has been stored.
constexpr int defaultSpeedLimit = 1000;

// Each entry carries its key as item data. The handlers and showKey go by that key, so labels can
// be translated and choices reordered freely.
QComboBox *picker(const QList<OptionValue> &choices, const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setAccessibleName(name);
    for (const OptionValue &choice : choices)
        box->addItem(MoreOptionsSection::tr(choice.label.toUtf8().constData()), choice.key);
    return box;
}

void showKey(QComboBox *box, const QString &key)
{
    const QSignalBlocker quiet(box);
    // findData gives -1 for a key that is not in the list, and qMax turns that into 0, so the
    // first choice is shown. The model keeps its own value.
    box->setCurrentIndex(qMax(0, box->findData(key)));
}

// Puts the title in column 0 and returns an empty row layout in column 1 for the caller to fill.
// The grid owns that layout.
QHBoxLayout *line(QGridLayout *grid, int row, const QString &title, QWidget *parent)
{
    grid->addWidget(headline(title, parent), row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto *layout = new QHBoxLayout;
    layout->setSpacing(12);
    grid->addLayout(layout, row, 1);
    return layout;
}

} // namespace

MoreOptionsSection::MoreOptionsSection(DownloadOptionsModel *options, QWidget *parent)
    : QWidget(parent), m_options(options)
{
    // The order matters: bind connects widgets that build creates, and showOptions fills them from
    // the model. The model is used without a null check here and at every later edit, so it must
    // exist for as long as the section is in use.
    build();
    bind();
    showOptions();
    setExpanded(false);
}

bool MoreOptionsSection::isExpanded() const
{
    return m_header->isChecked();
}

void MoreOptionsSection::setExpanded(bool expanded)
{
    // Read before the body is switched, or there would be no difference left to see. isVisibleTo
    // gives the body's own state even when the window is hidden.
    const bool changed = expanded != m_body->isVisibleTo(this);
    m_header->setChecked(expanded);
    m_header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_body->setVisible(expanded);
    if (changed)
        emit expandedChanged(expanded);
}

void MoreOptionsSection::build()
{
    setObjectName(QStringLiteral("moreOptions"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_header = new QToolButton(this);
    m_header->setObjectName(QStringLiteral("moreOptionsHeader"));
    m_header->setText(tr("More Options"));
    m_header->setFont(headlineFont());
    m_header->setAccessibleName(tr("More Options"));
    m_header->setCheckable(true);
    m_header->setAutoRaise(true);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    column->addWidget(m_header, 0, Qt::AlignLeft);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("moreOptionsBody"));
    auto *grid = new QGridLayout(m_body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    column->addWidget(m_body);

    auto *subtitles = line(grid, 0, tr("Subtitles:"), m_body);
    m_subtitleMode = picker(values::subtitleModes(), tr("Subtitles"), m_body);
    m_subtitleLanguages = textField(tr("original language"), 200, m_body);
    // textField has made the placeholder the accessible name; this replaces it with one that says
    // what the field is for. The two time range fields do the same.
    m_subtitleLanguages->setAccessibleName(tr("Subtitle languages"));
    m_subtitleLanguages->setToolTip(
        // lupdate would read \u201ce as one escape: the literal is split.
        tr("Language codes separated by commas, such as \u201c" "en, pt-BR\u201d"));
    m_automaticCaptions = new SwitchToggle(tr("Automatic captions"), m_body);
    subtitles->addWidget(m_subtitleMode);
    subtitles->addWidget(m_subtitleLanguages);
    subtitles->addWidget(m_automaticCaptions);
    subtitles->addStretch(1);

    auto *sponsorBlock = line(grid, 1, tr("SponsorBlock:"), m_body);
    m_sponsorBlockMode = picker(values::sponsorBlockModes(), tr("SponsorBlock"), m_body);
    sponsorBlock->addWidget(m_sponsorBlockMode);
    sponsorBlock->addStretch(1);
    auto *categories = new QGridLayout;
    categories->setHorizontalSpacing(12);
    categories->setVerticalSpacing(4);
    const QList<OptionValue> &known = values::sponsorBlockCategories();
    // Four boxes to a row: index 5 lands in row 1, column 1. The key is kept as a property on the
    // box, where bind and showOptions find it again.
    for (qsizetype i = 0; i < known.size(); ++i) {
        auto *box = new QCheckBox(tr(known.at(i).label.toUtf8().constData()), m_body);
        box->setProperty("category", known.at(i).key);
        categories->addWidget(box, int(i / 4), int(i % 4));
        m_categories << box;
    }
    // The boxes take grid row 2 without a title of their own, below the mode they belong to. The
    // next titled line therefore starts at row 3.
    grid->addLayout(categories, 2, 1);

    auto *embedding = line(grid, 3, tr("Embed:"), m_body);
    m_embedThumbnail = new SwitchToggle(tr("Thumbnail"), m_body);
    m_embedThumbnail->setToolTip(tr("Audio files always get their cover picture"));
    m_embedMetadata = new SwitchToggle(tr("Metadata"), m_body);
    m_embedChapters = new SwitchToggle(tr("Chapters"), m_body);
    embedding->addWidget(m_embedThumbnail);
    embedding->addWidget(m_embedMetadata);
    embedding->addWidget(m_embedChapters);
    embedding->addStretch(1);

    auto *range = line(grid, 4, tr("Time Range:"), m_body);
    m_rangeStart = textField(tr("from HH:MM:SS"), 120, m_body);
    m_rangeEnd = textField(tr("to HH:MM:SS"), 120, m_body);
    m_rangeStart->setAccessibleName(tr("Time range start"));
    m_rangeEnd->setAccessibleName(tr("Time range end"));
    range->addWidget(m_rangeStart);
    range->addWidget(new QLabel(QStringLiteral("\u2013"), m_body));
    range->addWidget(m_rangeEnd);
    range->addStretch(1);

    auto *speed = line(grid, 5, tr("Speed Limit:"), m_body);
    m_limitSpeed = new SwitchToggle(tr("Limit"), m_body);
    m_speedLimit = new QSpinBox(m_body);
    m_speedLimit->setAccessibleName(tr("Speed limit"));
    // The range starts at 1 because 0 in the model means no limit, which the switch expresses
    // instead.
    m_speedLimit->setRange(1, 10'000'000);
    m_speedLimit->setValue(defaultSpeedLimit);
    m_speedLimit->setSuffix(tr(" KB/s"));
    speed->addWidget(m_limitSpeed);
    speed->addWidget(m_speedLimit);
    speed->addStretch(1);

    auto *name = line(grid, 6, tr("File Name:"), m_body);
    m_fileNamePattern = picker(values::fileNamePatterns(), tr("File name"), m_body);
    name->addWidget(m_fileNamePattern);
    name->addStretch(1);
    // Extra width goes to the controls, and the title column stays as wide as its longest title.
    grid->setColumnStretch(1, 1);

    m_subtitleMode->setObjectName(QStringLiteral("subtitleModePicker"));
    m_subtitleLanguages->setObjectName(QStringLiteral("subtitleLanguagesField"));
    m_automaticCaptions->setObjectName(QStringLiteral("automaticCaptionsToggle"));
    m_sponsorBlockMode->setObjectName(QStringLiteral("sponsorBlockPicker"));
    m_embedThumbnail->setObjectName(QStringLiteral("embedThumbnailToggle"));
    m_embedMetadata->setObjectName(QStringLiteral("embedMetadataToggle"));
    m_embedChapters->setObjectName(QStringLiteral("embedChaptersToggle"));
    m_rangeStart->setObjectName(QStringLiteral("rangeStartField"));
    m_rangeEnd->setObjectName(QStringLiteral("rangeEndField"));
    m_limitSpeed->setObjectName(QStringLiteral("limitSpeedToggle"));
    m_speedLimit->setObjectName(QStringLiteral("speedLimitField"));
    m_fileNamePattern->setObjectName(QStringLiteral("fileNamePicker"));
}

// Reads the current options, lets `change` alter one field of the copy and stores the whole, so
// the other fields keep their values. `change` runs before this returns, which is why the callers'
// lambdas may capture locals by reference.
template<typename Edit>
void MoreOptionsSection::edit(Edit &&change)
{
    MoreOptions more = m_options->moreOptions();
    change(more);
    m_options->setMoreOptions(more);
}

void MoreOptionsSection::bind()
{
    connect(m_header, &QToolButton::toggled, this, &MoreOptionsSection::setExpanded);
    connect(m_options, &DownloadOptionsModel::moreOptionsChanged, this,
            &MoreOptionsSection::showOptions);

    // activated comes only from a choice by the user, not from setCurrentIndex, so showKey cannot
    // set off an edit here.
    connect(m_subtitleMode, &QComboBox::activated, this, [this](int index) {
        const QString key = m_subtitleMode->itemData(index).toString();
        edit([&](MoreOptions &m) { m.subtitles = values::subtitleModeOf(key); });
    });
    // textEdited is likewise silent when setText is called. The text is stored as typed: trimming
    // it would let showOptions take away the space after a comma while the user is still typing
    // "en, pt-BR".
    connect(m_subtitleLanguages, &QLineEdit::textEdited, this, [this](const QString &text) {
        edit([&](MoreOptions &m) { m.subtitleLanguages = text; });
    });
    connect(m_automaticCaptions, &QAbstractButton::toggled, this, [this](bool on) {
        edit([&](MoreOptions &m) { m.automaticCaptions = on; });
    });
    connect(m_sponsorBlockMode, &QComboBox::activated, this, [this](int index) {
        const QString key = m_sponsorBlockMode->itemData(index).toString();
        edit([&](MoreOptions &m) { m.sponsorBlock = values::sponsorBlockModeOf(key); });
    });
    for (QCheckBox *box : std::as_const(m_categories)) {
        connect(box, &QAbstractButton::toggled, this, [this] {
            // Every toggle rebuilds the full list from all boxes, so the stored keys follow the
            // order of the boxes and not the order of the clicks.
            QStringList chosen;
            for (const QCheckBox *category : std::as_const(m_categories)) {
                if (category->isChecked())
                    chosen << category->property("category").toString();
            }
            edit([&](MoreOptions &m) { m.sponsorBlockCategories = chosen; });
        });
    }
    // Binds a switch to one bool of MoreOptions, named by a member pointer. The pointer is
    // captured by value because the inner lambda runs long after bindSwitch has returned.
    const auto bindSwitch = [this](SwitchToggle *toggle, bool MoreOptions::*field) {
        connect(toggle, &QAbstractButton::toggled, this,
                [this, field](bool on) { edit([&](MoreOptions &m) { m.*field = on; }); });
    };
    bindSwitch(m_embedThumbnail, &MoreOptions::embedThumbnail);
    bindSwitch(m_embedMetadata, &MoreOptions::embedMetadata);
    bindSwitch(m_embedChapters, &MoreOptions::embedChapters);
    connect(m_rangeStart, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Blanks around the time are not stored. The text is not checked here for being a valid
        // time.
        edit([&](MoreOptions &m) { m.rangeStart = text.trimmed(); });
    });
    connect(m_rangeEnd, &QLineEdit::textEdited, this, [this](const QString &text) {
        edit([&](MoreOptions &m) { m.rangeEnd = text.trimmed(); });
    });
    connect(m_limitSpeed, &QAbstractButton::toggled, this, [this](bool on) {
        // The switch has no field of its own in the options: with 1000 in the box, on stores 1000
        // and off stores 0.
        const int limit = on ? m_speedLimit->value() : 0;
        edit([&](MoreOptions &m) { m.speedLimitKilobytes = limit; });
    });
    connect(m_speedLimit, &QSpinBox::valueChanged, this, [this](int value) {
        // With the limit off, a new number must not be stored, since any positive value would turn
        // the limit on.
        if (m_limitSpeed->isChecked())
            edit([&](MoreOptions &m) { m.speedLimitKilobytes = value; });
    });
    connect(m_fileNamePattern, &QComboBox::activated, this, [this](int index) {
        const QString key = m_fileNamePattern->itemData(index).toString();
        edit([&](MoreOptions &m) { m.fileNamePattern = values::fileNamePatternOf(key); });
    });
}

void MoreOptionsSection::showOptions()
{
    // One snapshot feeds all the controls, so they show the same state of the model.
    const MoreOptions more = m_options->moreOptions();
    showKey(m_subtitleMode, values::keyOf(more.subtitles));
    showKey(m_sponsorBlockMode, values::keyOf(more.sponsorBlock));
    showKey(m_fileNamePattern, values::keyOf(more.fileNamePattern));
    // setText moves the cursor to the end of the field. Skipping equal text lets the user type in
    // the middle of it while each edit comes back through this method.
    const auto showText = [](QLineEdit *field, const QString &text) {
        if (field->text() != text)
            field->setText(text);
    };
    showText(m_subtitleLanguages, more.subtitleLanguages);
    showText(m_rangeStart, more.rangeStart);
    showText(m_rangeEnd, more.rangeEnd);
    // toggled also fires when setChecked is called from code, hence the blocker. For the category
    // boxes it matters most: the first one changed would store a list read from boxes not yet
    // brought up to date, and overwrite the model's choice.
    const auto showSwitch = [](QAbstractButton *button, bool on) {
        const QSignalBlocker quiet(button);
        button->setChecked(on);
    };
    showSwitch(m_automaticCaptions, more.automaticCaptions);
    showSwitch(m_embedThumbnail, more.embedThumbnail);
    showSwitch(m_embedMetadata, more.embedMetadata);
    showSwitch(m_embedChapters, more.embedChapters);
    showSwitch(m_limitSpeed, more.speedLimitKilobytes > 0);
    for (QCheckBox *box : std::as_const(m_categories))
        showSwitch(box, more.sponsorBlockCategories.contains(box->property("category").toString()));
    // With no limit the box keeps its last number, so switching the limit off and on again brings
    // back the same value. A stored limit above the box's range is shown as 10,000,000, and the
    // model keeps the larger one.
    if (more.speedLimitKilobytes > 0) {
        const QSignalBlocker quiet(m_speedLimit);
        m_speedLimit->setValue(more.speedLimitKilobytes);
    }
    // Comes last and reads the model, not the controls.
    updateEnabledStates();
}

// Greys out what has no effect under the current modes. Disabled controls keep their values, so
// chosen languages and categories are still there when the mode is turned on again. The limit
// switch is left alone, as it is the way to enable the number beside it.
void MoreOptionsSection::updateEnabledStates()
{
    const MoreOptions more = m_options->moreOptions();
    const bool subtitles = more.subtitles != SubtitleMode::off;
    m_subtitleLanguages->setEnabled(subtitles);
    m_automaticCaptions->setEnabled(subtitles);
    for (QCheckBox *box : std::as_const(m_categories))
        box->setEnabled(more.sponsorBlock != SponsorBlockMode::off);
    m_speedLimit->setEnabled(more.speedLimitKilobytes > 0);
}

// Lists the controls in the order they are laid out, row by row, for a caller that sets up tab
// order. Disabled controls and those in a closed body are included, so the list does not depend on
// the current state. A new control in build needs its place here too.
QList<QWidget *> MoreOptionsSection::focusOrder() const
{
    QList<QWidget *> order{m_header, m_subtitleMode, m_subtitleLanguages, m_automaticCaptions,
                           m_sponsorBlockMode};
    for (QCheckBox *box : m_categories)
        order << box;
    order << m_embedThumbnail << m_embedMetadata << m_embedChapters << m_rangeStart << m_rangeEnd
          << m_limitSpeed << m_speedLimit << m_fileNamePattern;
    return order;
}

} // namespace vexlo
