/*
 * Builds the Components window and keeps it in step with its ComponentsPanelModel. The constructor
 * first creates the widgets, then connects the model's signals and fills everything once. From
 * then on the model's signals lead to showSummaries for the table, showState for the buttons,
 * notices and channel, and the log box for its lines. Presses go the other way, straight to the
 * model, and the window changes only when the model signals back. Activating the window refreshes
 * the model, unless it is busy.
 */
#include "app/components_view.h"

#include "app/auxiliary_windows.h"
#include "components/components_panel_model.h"
#include "ui/appearance.h"
#include "ui/button_styles.h"
#include "ui/form_widgets.h"
#include "ui/log_box.h"
#include "ui/notice_bar.h"
#include "ui/segment_control.h"
#include "ui/window_layout.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace vexlo {

namespace {

// Shown in the user's language; the model's channels are "stable" and
// "nightly".
QStringList channelNames()
{
    // The order matters: index 0 is read as stable and index 1 as nightly in bindModel and
    // showState.
    return {ComponentsView::tr("Stable"), ComponentsView::tr("Nightly")};
}

QString whenText(const QDateTime &time)
{
    // An invalid time stands for a check or proof that has not happened.
    if (!time.isValid())
        return ComponentsView::tr("Never");
    return QLocale().toString(time.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm"));
}

QLabel *cell(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    // Origins and versions are data, so characters such as "<" must show as they are and not be
    // read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// A model passed in keeps its owner; one made here is a child of the view and goes with it.
ComponentsView::ComponentsView(ComponentsPanelModel *model, QWidget *parent)
    : QWidget(parent), m_model(model ? model : new ComponentsPanelModel(this))
{
    // The order is needed: bindModel ends by filling widgets that buildRows creates.
    buildRows();
    bindModel();
}

void ComponentsView::buildRows()
{
    const WindowGrid grid = WindowGrid::of(style());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(grid.pad, grid.pad, grid.pad, grid.pad);
    column->setSpacing(grid.rowSpacing);

    auto *title = new QLabel(tr("Components"), this);
    title->setFont(title3Font());
    column->addWidget(title);

    m_table = new QGridLayout;
    m_table->setHorizontalSpacing(16);
    m_table->setVerticalSpacing(8);
    const QStringList heads{tr("Component"), tr("Version"), tr("Source"),
                            tr("Last checked"), tr("Last proved")};
    // The headings take grid row 0, which is why showSummaries puts its first component in row 1.
    for (int i = 0; i < heads.size(); ++i)
        m_table->addWidget(cell(heads.at(i), headlineFont(), this), 0, i);
    // Room beyond what the texts need goes to the source, which names a path.
    m_table->setColumnStretch(2, 1);
    column->addLayout(m_table);

    m_ageNotice = new NoticeBar(this);
    m_ageNotice->setObjectName(QStringLiteral("ageNotice"));
    column->addWidget(m_ageNotice);
    m_releaseCheckNotice = new NoticeBar(this);
    m_releaseCheckNotice->setObjectName(QStringLiteral("releaseCheckNotice"));
    column->addWidget(m_releaseCheckNotice);

    auto *channelRow = new QHBoxLayout;
    channelRow->setSpacing(grid.spacing);
    channelRow->addWidget(headline(tr("Download component channel:"), this));
    m_channelPicker = new SegmentControl(channelNames(), tr("Download component channel"), this);
    m_channelPicker->setObjectName(QStringLiteral("channelPicker"));
    channelRow->addWidget(m_channelPicker);
    channelRow->addStretch(1);
    column->addLayout(channelRow);
    auto *channelHint = new QLabel(tr("Nightly builds get YouTube fixes days or weeks before a stable "
                                                  "release."),
                                   this);
    channelHint->setFont(captionFont());
    channelHint->setForegroundRole(QPalette::PlaceholderText);
    channelHint->setWordWrap(true);
    column->addWidget(channelHint);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(grid.spacing);
    m_checkButton = new ActionButton(PrimaryActionButtonStyle::shared(), tr("Check Now"), this);
    m_checkButton->setObjectName(QStringLiteral("checkNowButton"));
    m_rollBackButton = new ActionButton(SecondaryActionButtonStyle::shared(), tr("Roll Back"), this);
    m_rollBackButton->setObjectName(QStringLiteral("rollBackButton"));
    actions->addWidget(m_checkButton);
    actions->addWidget(m_rollBackButton);
    // Whether YouTube downloads will work, read from one yt-dlp run.
    m_readinessButton = new ActionButton(SecondaryActionButtonStyle::shared(), tr("YouTube Readiness"), this);
    m_readinessButton->setObjectName(QStringLiteral("youtubeReadinessButton"));
    actions->addWidget(m_readinessButton);
    actions->addStretch(1);
    column->addLayout(actions);

    column->addWidget(headline(tr("Log:"), this));
    m_logBox = new LogBox(this);
    m_logBox->setObjectName(QStringLiteral("logBox"));
    m_logBox->setMinimumHeight(120);
    column->addWidget(m_logBox, 1);

    // Each call links one pair, so together they form a chain: first segment, last segment, Check
    // Now, Roll Back, YouTube Readiness. A new control between them needs its own link here.
    setTabOrder(m_channelPicker->segments().constFirst(), m_channelPicker->segments().constLast());
    setTabOrder(m_channelPicker->segments().constLast(), m_checkButton);
    setTabOrder(m_checkButton, m_rollBackButton);
    setTabOrder(m_rollBackButton, m_readinessButton);
    keepContentMinimum(this, QSize(640, 420));
}

void ComponentsView::bindModel()
{
    connect(m_model, &ComponentsPanelModel::summariesChanged, this, &ComponentsView::showSummaries);
    // These signals share one signature, which lets a single loop connect them. Each one runs the
    // whole of showState, so the order in which they arrive does not matter.
    for (auto changed : {&ComponentsPanelModel::rollbackVersionChanged, &ComponentsPanelModel::ageNoticeChanged,
                         &ComponentsPanelModel::releaseCheckNoticeChanged, &ComponentsPanelModel::isBusyChanged,
                         &ComponentsPanelModel::channelChanged})
        connect(m_model, changed, this, &ComponentsView::showState);
    connect(m_model, &ComponentsPanelModel::logMessagesChanged, this,
            [this] { m_logBox->setLines(m_model->logMessages()); });
    connect(m_channelPicker, &SegmentControl::activated, m_model,
            [this](const QString &text) {
                // The control reports the text it shows, which may be translated, so it is mapped
                // back to the model's fixed words. A text other than the nightly name selects
                // stable.
                m_model->setChannel(text == channelNames().at(1) ? QStringLiteral("nightly")
                                                                 : QStringLiteral("stable"));
            });
    connect(m_checkButton, &QPushButton::clicked, m_model, &ComponentsPanelModel::checkNow);
    connect(m_rollBackButton, &QPushButton::clicked, m_model, &ComponentsPanelModel::rollBack);
    // Called through a lambda because clicked carries a bool, while the function takes a request
    // that is left at its default here.
    connect(m_readinessButton, &QPushButton::clicked, this, [] { openYoutubeReadinessWindow(); });
    // The signals only report later changes, so the model's present state is shown once by hand.
    showSummaries();
    showState();
    m_logBox->setLines(m_model->logMessages());
}

// Updates the labels in place and creates one only where the grid cell is empty, so repeated
// refreshes do not pile up widgets. Component 2's version, for example, is in grid row 3, column
// 1, and is named "cell2x1".
void ComponentsView::showSummaries()
{
    const QList<ComponentSummary> summaries = m_model->summaries();
    for (int row = 0; row < summaries.size(); ++row) {
        const ComponentSummary &item = summaries.at(row);
        // "Not installed" wins even if a version is known. An installed component that has no
        // version text reads "Installed".
        const QString version = !item.isInstalled      ? tr("Not installed")
                                : item.version.isEmpty() ? tr("Installed")
                                                         : item.version;
        const QStringList texts{item.name, version, item.origin, whenText(item.checkedAt), whenText(item.provedAt)};
        for (int column = 0; column < texts.size(); ++column) {
            QLayoutItem *present = m_table->itemAtPosition(row + 1, column);
            if (auto *label = present ? qobject_cast<QLabel *>(present->widget()) : nullptr) {
                label->setText(texts.at(column));
            } else {
                QLabel *added = cell(texts.at(column), bodyFont(), this);
                added->setObjectName(QStringLiteral("cell%1x%2").arg(row).arg(column));
                m_table->addWidget(added, row + 1, column);
            }
        }
    }
}

// Sets every control from the model each time and keeps no state of its own, so it can be called
// at any moment.
void ComponentsView::showState()
{
    const bool busy = m_model->isBusy();
    m_channelPicker->setCurrentText(m_model->channel() == QLatin1String("nightly") ? channelNames().at(1)
                                                                                  : channelNames().at(0));
    m_checkButton->setEnabled(!busy);
    m_checkButton->setBusy(busy);
    const QString version = m_model->rollbackVersion();
    // With "2026.12.09" the button reads "Roll Back to 2026.12.09"; without a version it is plain
    // and, below, disabled.
    m_rollBackButton->setText(version.isEmpty() ? tr("Roll Back")
                                                : tr("Roll Back to %1").arg(version));
    // Follows the text, so a screen reader names the same version that is shown.
    m_rollBackButton->setAccessibleName(m_rollBackButton->text());
    m_rollBackButton->setEnabled(!busy && !version.isEmpty());
    // The text's length may have changed, so the layout has to ask for the button's size again.
    m_rollBackButton->updateGeometry();
    m_ageNotice->setText(m_model->ageNotice());
    m_releaseCheckNotice->setText(m_model->releaseCheckNotice());
}

bool ComponentsView::event(QEvent *event)
{
    // Another window may have checked or updated meanwhile.
    if (event->type() == QEvent::WindowActivate && !m_model->isBusy())
        m_model->refresh();
    // Passed on in every case, so QWidget's own handling of activation and other events still
    // happens.
    return QWidget::event(event);
}

} // namespace vexlo
