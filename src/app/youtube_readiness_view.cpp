/*
 * Shows a YouTube check run by YoutubeReadinessModel: a link field, buttons, a status line and a
 * scrolling table of results. buildRows makes the lasting widgets once and bindModel then wires
 * them, so that order must stay. The model holds the state: edits and clicks go to it, and its
 * signals lead back to showRows, which rebuilds the table from scratch, and to showState, which
 * sets what is enabled and the status text. The report reaches the clipboard through copyReport,
 * called by the button or by the model's reportReady.
 */
#include "app/youtube_readiness_view.h"

#include "engine/youtube_readiness_model.h"
#include "ui/appearance.h"
#include "ui/button_styles.h"
#include "ui/form_widgets.h"
#include "ui/window_layout.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexlo {

namespace {

// Readable on the window's background in either appearance.
QColor levelColor(ReadinessLevel level, const QPalette &palette)
{
    const bool dark = isDarkAppearance(palette);
    switch (level) {
    case ReadinessLevel::green:
        return dark ? QColor(0x5c, 0xd6, 0x7d) : QColor(0x1b, 0x7a, 0x3a);
    case ReadinessLevel::amber:
        return dark ? QColor(0xf2, 0xb2, 0x4c) : QColor(0x9a, 0x58, 0x00);
    case ReadinessLevel::red:
        return dark ? QColor(0xff, 0x7b, 0x72) : QColor(0xbb, 0x1f, 0x28);
    }
    // A level outside the three cases falls back to the normal text colour.
    return palette.color(QPalette::Text);
}

// The mark is only a coloured dot, so this word carries its meaning without colour, as tooltip and
// accessible name. The unknown flag wins over the level: an unknown row at amber reads "unknown",
// yet its dot stays amber.
QString levelWord(const ReadinessRow &row)
{
    if (row.unknown)
        return YoutubeReadinessView::tr("unknown");
    switch (row.level) {
    case ReadinessLevel::green:
        return YoutubeReadinessView::tr("ready");
    case ReadinessLevel::amber:
        return YoutubeReadinessView::tr("attention");
    case ReadinessLevel::red:
        return YoutubeReadinessView::tr("problem");
    }
    return {};
}

QLabel *textLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    // Left to itself, QLabel guesses the format and could render a text that holds tags as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Without a model the view makes one as its own child, deleted along with it; a model passed in
// keeps the parent it has.
YoutubeReadinessView::YoutubeReadinessView(YoutubeReadinessModel *model, QWidget *parent)
    : QWidget(parent), m_model(model ? model : new YoutubeReadinessModel(this))
{
    buildRows();
    bindModel();
}

void YoutubeReadinessView::buildRows()
{
    const WindowGrid grid = WindowGrid::of(style());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(grid.pad, grid.pad, grid.pad, grid.pad);
    column->setSpacing(grid.rowSpacing);

    auto *title = new QLabel(tr("YouTube Readiness"), this);
    title->setFont(title3Font());
    column->addWidget(title);
    auto *hint = new QLabel(tr("One simulated run of yt-dlp with your download options shows whether "
                               "YouTube downloads will work, and what to do if not."),
                            this);
    hint->setFont(captionFont());
    hint->setForegroundRole(QPalette::PlaceholderText);
    hint->setWordWrap(true);
    column->addWidget(hint);

    auto *linkRow = new QHBoxLayout;
    linkRow->setSpacing(grid.spacing);
    linkRow->addWidget(headline(tr("Link:"), this));
    m_linkField = textField(tr("A YouTube link to check with"), 0, this);
    m_linkField->setObjectName(QStringLiteral("readinessLink"));
    linkRow->addWidget(m_linkField, 1);
    m_neutralButton = new ActionButton(SecondaryActionButtonStyle::shared(), tr("Use yt-dlp's Test Video"), this);
    m_neutralButton->setObjectName(QStringLiteral("neutralLinkButton"));
    linkRow->addWidget(m_neutralButton);
    column->addLayout(linkRow);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(grid.spacing);
    m_checkButton = new ActionButton(PrimaryActionButtonStyle::shared(), tr("Check"), this);
    m_checkButton->setObjectName(QStringLiteral("readinessCheckButton"));
    m_stopButton = new ActionButton(SecondaryActionButtonStyle::shared(), tr("Stop"), this);
    m_stopButton->setObjectName(QStringLiteral("readinessStopButton"));
    m_copyButton = new ActionButton(SecondaryActionButtonStyle::shared(), tr("Copy Report"), this);
    m_copyButton->setObjectName(QStringLiteral("copyReportButton"));
    actions->addWidget(m_checkButton);
    actions->addWidget(m_stopButton);
    actions->addWidget(m_copyButton);
    actions->addStretch(1);
    column->addLayout(actions);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("readinessStatus"));
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);
    column->addWidget(m_status);

    // The rows scroll; the window stays usable at 800×600.
    auto *rows = new QWidget;
    m_table = new QGridLayout(rows);
    m_table->setContentsMargins(0, 0, 0, 0);
    m_table->setHorizontalSpacing(12);
    m_table->setVerticalSpacing(4);
    // The columns are mark, name and value; only the value's stretches, so long values and the
    // advice below them get the spare width.
    m_table->setColumnStretch(2, 1);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("readinessRows"));
    scroll->setWidget(rows);
    // The rows widget follows the width of the scroll area, which lets the word-wrapped labels
    // wrap to the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll, 1);

    setTabOrder(m_linkField, m_neutralButton);
    setTabOrder(m_neutralButton, m_checkButton);
    setTabOrder(m_checkButton, m_stopButton);
    setTabOrder(m_stopButton, m_copyButton);
    keepContentMinimum(this, QSize(560, 420));
}

void YoutubeReadinessView::bindModel()
{
    m_linkField->setText(m_model->link());
    // textEdited fires for the user's typing but not for setText, so filling the field from the
    // model does not call setLink again.
    connect(m_linkField, &QLineEdit::textEdited, m_model, &YoutubeReadinessModel::setLink);
    connect(m_model, &YoutubeReadinessModel::linkChanged, this, [this] {
        // Compared without outer spaces: with "abc " in the field and "abc" in the model the text
        // stays, since setText would drop the space and move the cursor to the end while the user
        // types.
        if (m_linkField->text().trimmed() != m_model->link())
            m_linkField->setText(m_model->link());
        showState();
    });
    // The test video is the user's choice, never taken unasked.
    connect(m_neutralButton, &QPushButton::clicked, m_model,
            [this] { m_model->setLink(YoutubeReadinessModel::neutralLink()); });
    // The lambda drops the checked flag that clicked carries, which could otherwise land in
    // check's bool parameter, the one checkAndCopyReport sets.
    connect(m_checkButton, &QPushButton::clicked, m_model, [this] { m_model->check(); });
    connect(m_stopButton, &QPushButton::clicked, m_model, &YoutubeReadinessModel::cancel);
    connect(m_copyButton, &QPushButton::clicked, this, [this] { copyReport(m_model->report()); });
    connect(m_model, &YoutubeReadinessModel::reportReady, this, &YoutubeReadinessView::copyReport);
    connect(m_model, &YoutubeReadinessModel::rowsChanged, this, &YoutubeReadinessView::showRows);
    // Both signals need the same signature, since the list deduces a single pointer type for them.
    for (auto changed : {&YoutubeReadinessModel::isCheckingChanged, &YoutubeReadinessModel::statusChanged})
        connect(m_model, changed, this, &YoutubeReadinessView::showState);
    showRows();
    showState();
}

void YoutubeReadinessView::checkAndCopyReport()
{
    m_model->check(true);
}

// An empty report leaves the clipboard as it is. The note goes straight to the label and not to
// the model, so the next showState replaces it with the plain status.
void YoutubeReadinessView::copyReport(const QString &report)
{
    if (report.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(report);
    m_status->setText(m_model->status() + QLatin1Char(' ') + tr("The report is on the clipboard."));
}

void YoutubeReadinessView::showRows()
{
    // A layout item does not own its widget, so both are deleted; with only the item gone, the old
    // label would stay visible in the holder. takeAt(0) returns null once the table is empty,
    // which ends the loop.
    while (QLayoutItem *item = m_table->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget *holder = m_table->parentWidget();
    const QList<ReadinessRow> rows = m_model->rows();
    int line = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const ReadinessRow &row = rows.at(i);
        auto *mark = new QLabel(QStringLiteral("\u25CF"), holder);
        // Object names use the result's index, so readinessValue2 belongs to the third result
        // however many grid lines come before it.
        mark->setObjectName(QStringLiteral("readinessMark%1").arg(i));
        QPalette markPalette = mark->palette();
        markPalette.setColor(QPalette::WindowText, levelColor(row.level, palette()));
        mark->setPalette(markPalette);
        mark->setAccessibleName(levelWord(row));
        mark->setToolTip(levelWord(row));
        m_table->addWidget(mark, line, 0, Qt::AlignTop);
        QLabel *name = textLabel(row.name, headlineFont(), holder);
        name->setWordWrap(false);
        m_table->addWidget(name, line, 1, Qt::AlignTop);
        QLabel *value = textLabel(row.value, bodyFont(), holder);
        value->setObjectName(QStringLiteral("readinessValue%1").arg(i));
        value->setToolTip(row.line);
        m_table->addWidget(value, line, 2);
        ++line;
        QLabel *advice = textLabel(row.advice, captionFont(), holder);
        advice->setObjectName(QStringLiteral("readinessAdvice%1").arg(i));
        m_table->addWidget(advice, line, 1, 1, 2);
        ++line;
        // What yt-dlp printed, as it printed it, where the row could not read it.
        if (row.unknown && !row.line.isEmpty()) {
            QLabel *raw = textLabel(row.line, monospacedCaptionFont(), holder);
            raw->setObjectName(QStringLiteral("readinessLine%1").arg(i));
            m_table->addWidget(raw, line, 1, 1, 2);
            ++line;
        }
        m_table->setRowMinimumHeight(line, 6);
        ++line;
    }
    // The line after the last gap takes the spare height, which keeps a short table at the top.
    m_table->setRowStretch(line, 1);
    showState();
}

// During a check Stop is the one enabled button and the link is locked. Otherwise Check needs a
// link and Copy Report a report: idle with a link but no report, Check is on while Stop and Copy
// Report are off. The hints appear only while the model's status is empty.
void YoutubeReadinessView::showState()
{
    const bool checking = m_model->isChecking();
    const bool hasLink = !m_model->link().isEmpty();
    m_checkButton->setEnabled(!checking && hasLink);
    m_checkButton->setBusy(checking);
    m_stopButton->setEnabled(checking);
    m_copyButton->setEnabled(!checking && !m_model->report().isEmpty());
    m_linkField->setEnabled(!checking);
    m_neutralButton->setEnabled(!checking);
    m_status->setText(!m_model->status().isEmpty() ? m_model->status()
                      : hasLink                   ? tr("Press Check to run yt-dlp once with this link.")
                                                  : tr("Enter a YouTube link, or use yt-dlp's test video."));
}

} // namespace vexlo
