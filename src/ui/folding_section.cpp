/*
 * Stacks a header line over a body and shows or hides the body with the header button's checked
 * state, which is also what isExpanded reads. A click arrives in setExpanded through toggled, and
 * the arrow and the body follow. The section starts folded.
 */
#include "ui/folding_section.h"

#include "ui/appearance.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexlo {

FoldingSection::FoldingSection(const QString &title, QWidget *parent)
    : QWidget(parent), m_header(new QToolButton(this)), m_summary(new QLabel(this)),
      m_body(new QWidget(this)), m_headerLine(new QHBoxLayout)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QHBoxLayout *headerLine = m_headerLine;
    headerLine->setSpacing(8);
    m_header->setText(title);
    m_header->setAccessibleName(title);
    m_header->setFont(headlineFont());
    m_header->setCheckable(true);
    m_header->setAutoRaise(true);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_summary->setFont(captionFont());
    m_summary->setForegroundRole(QPalette::PlaceholderText);
    m_summary->setTextFormat(Qt::PlainText);
    headerLine->addWidget(m_header, 0, Qt::AlignVCenter);
    // The stretch gives the summary the free width, so controls added later sit at the far end of
    // the line.
    headerLine->addWidget(m_summary, 1, Qt::AlignVCenter);
    column->addLayout(headerLine);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body);
    connect(m_header, &QToolButton::toggled, this, &FoldingSection::setExpanded);
    setExpanded(false);
}

QVBoxLayout *FoldingSection::bodyLayout() const
{
    // The cast holds because the constructor gives the body a QVBoxLayout; keep that type when
    // changing it.
    return static_cast<QVBoxLayout *>(m_body->layout());
}

bool FoldingSection::isExpanded() const
{
    return m_header->isChecked();
}

void FoldingSection::setExpanded(bool expanded)
{
    // isVisibleTo reads the body's own state even while the section is off screen. A new
    // QToolButton has no arrow, so the first call counts as a change.
    const bool changed = expanded != m_body->isVisibleTo(this) || m_header->arrowType() == Qt::NoArrow;
    m_header->setChecked(expanded);
    m_header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_body->setVisible(expanded);
    if (changed)
        emit expandedChanged(expanded);
}

void FoldingSection::addToHeader(QWidget *control)
{
    m_headerLine->addWidget(control, 0, Qt::AlignVCenter);
}

void FoldingSection::setSummary(const QString &summary)
{
    m_summary->setText(summary);
}

QString FoldingSection::summary() const
{
    return m_summary->text();
}

} // namespace vexlo
