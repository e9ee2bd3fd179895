/*
 * Builds the folding "More Options" section and ties its controls to the options model. Most
 * controls are made or bound through OptionControls by the key of their row. The speed limit is
 * wired by hand, because a switch and a number box share one value; edits go to the model, and its
 * change signal brings the value back to both. Rows of the option table without a place in the
 * layout are added at the end. The widgets must be built first, since the speed limit wiring and
 * the folding use them.
 */
#include "options/more_options_view.h"

#include "options/download_options_model.h"
#include "options/option_controls_view.h"
#include "options/option_fields.h"
#include "ui/appearance.h"
#include "ui/form_widgets.h"
#include "ui/switch_toggle.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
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

// What the number box offers before a limit has been set; it is no limit until the switch is
// turned on.
constexpr int defaultSpeedLimit = 1000;

// Puts the title in column 0 and an empty row layout in column 1. The grid owns the returned
// layout, so callers only fill it, ending with a stretch that keeps the controls to the left.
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
    : QWidget(parent), m_options(options), m_controls(new OptionControls(options, this))
{
    build();
    bindSpeedLimit();
    connect(m_header, &QToolButton::toggled, this, &MoreOptionsSection::setExpanded);
    // The header starts unchecked, so this call is what hides the body and sets the arrow. Nobody
    // can be connected to the section's own signal yet.
    setExpanded(false);
}

bool MoreOptionsSection::isExpanded() const
{
    return m_header->isChecked();
}

void MoreOptionsSection::setExpanded(bool expanded)
{
    // Asks whether the body would show if the section did, so the answer is right even while the
    // window is hidden, when isVisible() would be false. It has to be read before setVisible()
    // below.
    const bool changed = expanded != m_body->isVisibleTo(this);
    // After a click the header already has this state and nothing happens here; the call matters
    // when code folds or unfolds the section.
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
    const auto make = [this](const char *key) {
        return m_controls->make(QLatin1String(key), m_body);
    };
    // For text rows that need their own placeholder and width: the field is created here and then
    // bound to its row, where make() would choose the control itself.
    const auto field = [this](const char *key, const QString &placeholder, int width) {
        QLineEdit *edit = textField(placeholder, width, m_body);
        m_controls->bind(edit, QLatin1String(key));
        return edit;
    };

    auto *subtitles = line(grid, 0, tr("Subtitles:"), m_body);
    // The cast is unchecked, so this row must stay of a kind for which make() returns a combo box;
    // the same holds for the other casts below.
    m_subtitleMode = static_cast<QComboBox *>(make("SubtitleMode"));
    m_subtitleLanguages = field("SubtitleLanguages", tr("original language"), 200);
    m_subtitleLanguages->setAccessibleName(tr("Subtitle languages"));
    m_subtitleLanguages->setToolTip(
        // lupdate would read \u201ce as one escape: the literal is split.
        tr("Language codes separated by commas, such as \u201c" "en, pt-BR\u201d"));
    m_automaticCaptions = make("AutomaticCaptions");
    subtitles->addWidget(m_subtitleMode);
    subtitles->addWidget(m_subtitleLanguages);
    subtitles->addWidget(m_automaticCaptions);
    subtitles->addStretch(1);

    auto *sponsorBlock = line(grid, 1, tr("SponsorBlock:"), m_body);
    m_sponsorBlockMode = static_cast<QComboBox *>(make("SponsorBlockMode"));
    sponsorBlock->addWidget(m_sponsorBlockMode);
    sponsorBlock->addStretch(1);
    m_categories = make("SponsorBlockCategories");
    // The categories take grid row 2 for themselves, under their mode, which is why the next line
    // starts at row 3.
    grid->addWidget(m_categories, 2, 1);

    auto *embedding = line(grid, 3, tr("Embed:"), m_body);
    m_embedThumbnail = make("EmbedThumbnail");
    m_embedThumbnail->setToolTip(tr("Audio files always get their cover picture"));
    m_embedMetadata = make("EmbedMetadata");
    m_embedChapters = make("EmbedChapters");
    embedding->addWidget(m_embedThumbnail);
    embedding->addWidget(m_embedMetadata);
    embedding->addWidget(m_embedChapters);
    embedding->addStretch(1);

    auto *range = line(grid, 4, tr("Time Range:"), m_body);
    m_rangeStart = field("RangeStart", tr("from HH:MM:SS"), 120);
    m_rangeEnd = field("RangeEnd", tr("to HH:MM:SS"), 120);
    m_rangeStart->setAccessibleName(tr("Time range start"));
    m_rangeEnd->setAccessibleName(tr("Time range end"));
    range->addWidget(m_rangeStart);
    range->addWidget(new QLabel(QStringLiteral("\u2013"), m_body));
    range->addWidget(m_rangeEnd);
    range->addStretch(1);

    auto *speed = line(grid, 5, tr("Speed Limit:"), m_body);
    m_limitSpeed = new SwitchToggle(tr("Limit"), m_body);
    m_limitSpeed->setObjectName(QStringLiteral("limitSpeedToggle"));
    m_speedLimit = new QSpinBox(m_body);
    m_speedLimit->setObjectName(QStringLiteral("speedLimitField"));
    m_speedLimit->setAccessibleName(tr("Speed limit"));
    // The minimum of 1 keeps 0 out of the box, since 0 stands for no limit; turning the switch on
    // therefore gives a real limit each time.
    m_speedLimit->setRange(1, 10'000'000);
    // Set before bindSpeedLimit() connects the box, so showing the default does not change the
    // options.
    m_speedLimit->setValue(defaultSpeedLimit);
    m_speedLimit->setSuffix(tr(" KB/s"));
    speed->addWidget(m_limitSpeed);
    speed->addWidget(m_speedLimit);
    speed->addStretch(1);

    auto *name = line(grid, 6, tr("File Name:"), m_body);
    m_fileNamePattern = static_cast<QComboBox *>(make("FileNamePattern"));
    name->addWidget(m_fileNamePattern);
    name->addStretch(1);

    auto *live = line(grid, 7, tr("Live Streams:"), m_body);
    m_skipLiveStreams = make("SkipLiveStreams");
    live->addWidget(m_skipLiveStreams);
    live->addStretch(1);
    // Which of a link's streams a download takes by default.
    auto *tracks = line(grid, 8, tr("Tracks:"), m_body);
    m_codecPreference = static_cast<QComboBox *>(make("codecPreference"));
    m_audioLanguage = field("preferredAudioLanguage", tr("original audio"), 140);
    m_audioLanguage->setAccessibleName(tr("Preferred audio language"));
    m_audioLanguage->setToolTip(
        tr("A language code such as \u201c" "fr\u201d takes that audio track where a video offers it "
           "(\u201c" "fr\u201d also takes fr-FR); empty, the original language"));
    tracks->addWidget(m_codecPreference);
    tracks->addWidget(m_audioLanguage);
    tracks->addStretch(1);
    // Spare width goes to the controls, so the title column stays as narrow as its longest title.
    grid->setColumnStretch(1, 1);
    // Has to come after the lines above: it takes the grid's row count as the next free row, and
    // with rows 0 to 8 filled the first added row is 9.
    addPlainRows(grid);
}

// A row of the section laid out above keeps its place; any other gets a
// line of its own below, its control made from its kind.
void MoreOptionsSection::addPlainRows(QGridLayout *grid)
{
    // A row given a place in build() must be listed here too, or the loop below adds a second
    // control for it. Keys are compared with their case, hence the mixed spelling. The speed limit
    // is listed although its controls are not made from its key.
    static const QStringList placed{
        QStringLiteral("SubtitleMode"),    QStringLiteral("SubtitleLanguages"),
        QStringLiteral("AutomaticCaptions"), QStringLiteral("SponsorBlockMode"),
        QStringLiteral("SponsorBlockCategories"), QStringLiteral("EmbedThumbnail"),
        QStringLiteral("EmbedMetadata"),   QStringLiteral("EmbedChapters"),
        QStringLiteral("RangeStart"),      QStringLiteral("RangeEnd"),
        QStringLiteral("SpeedLimitKilobytes"), QStringLiteral("FileNamePattern"),
        QStringLiteral("SkipLiveStreams"), QStringLiteral("codecPreference"),
        QStringLiteral("preferredAudioLanguage")};
    for (const OptionField &field : optionFields()) {
        if (field.group != OptionGroup::more || placed.contains(field.key))
            continue;
        // Read again for each row, because line() makes the grid one row longer.
        const int row = grid->rowCount();
        // A switch says its name itself.
        const QString title = field.kind == OptionKind::toggle
            ? QString()
            : QCoreApplication::translate("vexlo::OptionsPanel", field.label) + QLatin1Char(':');
        QHBoxLayout *layout = line(grid, row, title, m_body);
        QWidget *control = m_controls->make(field.key, m_body);
        layout->addWidget(control);
        layout->addStretch(1);
        // Kept in table order for focusOrder(), which visits them last, as they stand at the
        // bottom.
        m_plainControls << control;
    }
}

// A switch and a number for one row: off is 0, and the number shown while
// off is the last one set.
void MoreOptionsSection::bindSpeedLimit()
{
    // With 500 in the box, turning the switch on stores 500, off stores 0 while the box keeps 500,
    // and on again stores 500.
    connect(m_limitSpeed, &QAbstractButton::toggled, this, [this](bool on) {
        const int limit = on ? m_speedLimit->value() : 0;
        m_options->edit([&](DownloadOptions &o) { o.more.speedLimitKilobytes = limit; });
    });
    // A number that changes while the switch is off must not start a limit; it is picked up when
    // the switch is turned on.
    connect(m_speedLimit, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_limitSpeed->isChecked())
            m_options->edit([&](DownloadOptions &o) { o.more.speedLimitKilobytes = value; });
    });
    connect(m_options, &DownloadOptionsModel::optionsChanged, this, &MoreOptionsSection::showSpeedLimit);
    // Shows the limit the model already holds, since the signal only tells of later changes.
    showSpeedLimit();
}

void MoreOptionsSection::showSpeedLimit()
{
    const int limit = m_options->options().more.speedLimitKilobytes;
    {
        // Without the blocker the switch would send the box's old number back: with 1000 in the
        // box and a new limit of 500 in the model, checking it would overwrite the 500 with 1000.
        const QSignalBlocker quiet(m_limitSpeed);
        m_limitSpeed->setChecked(limit > 0);
    }
    // At 0 the box is left alone, which keeps the last number; setting 0 would turn it into the
    // minimum, 1.
    if (limit > 0) {
        const QSignalBlocker quiet(m_speedLimit);
        m_speedLimit->setValue(limit);
    }
    m_speedLimit->setEnabled(limit > 0);
}

QList<QWidget *> MoreOptionsSection::focusOrder() const
{
    QList<QWidget *> order{m_header, m_subtitleMode, m_subtitleLanguages, m_automaticCaptions,
                           m_sponsorBlockMode};
    // The categories control is only a container, so its check boxes are listed one by one in its
    // place.
    for (QCheckBox *box : m_categories->findChildren<QCheckBox *>())
        order << box;
    // Follows the grid from top to bottom, so a control moved in build() should move here as well.
    // The list is the same when folded, as Qt's Tab key passes over hidden widgets.
    order << m_embedThumbnail << m_embedMetadata << m_embedChapters << m_rangeStart << m_rangeEnd
          << m_limitSpeed << m_speedLimit << m_fileNamePattern << m_skipLiveStreams << m_codecPreference
          << m_audioLanguage << m_plainControls;
    return order;
}

} // namespace vexlo
