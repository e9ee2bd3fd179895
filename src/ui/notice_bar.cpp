/*
 * Shows a line of text with an optional button, and hides itself whenever the text is empty. The
 * text and the button are set independently of each other; a click on the button is passed on as a
 * signal and changes nothing here.
 */
#include "ui/notice_bar.h"

#include "ui/appearance.h"
#include "ui/button_styles.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vexlo {

NoticeBar::NoticeBar(QWidget *parent)
    : QWidget(parent), m_label(new QLabel(this)),
      m_action(new ActionButton(SecondaryActionButtonStyle::shared(), QString(), this))
{
    setObjectName(QStringLiteral("noticeBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label->setObjectName(QStringLiteral("noticeText"));
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setFont(bodyFont());
    layout->addWidget(m_label, 1);
    m_action->setObjectName(QStringLiteral("noticeAction"));
    m_action->hide();
    layout->addWidget(m_action, 0, Qt::AlignVCenter);
    connect(m_action, &QPushButton::clicked, this, &NoticeBar::actionTriggered);
    hide();
}

void NoticeBar::setText(const QString &text)
{
    m_label->setText(text);
    m_label->setAccessibleName(text);
    // The action keeps its label here, so one set for an earlier notice shows again with the next
    // text until setAction changes it.
    setVisible(!text.isEmpty());
}

QString NoticeBar::text() const
{
    return m_label->text();
}

void NoticeBar::setAction(const QString &label)
{
    m_action->setText(label);
    m_action->setAccessibleName(label);
    m_action->setVisible(!label.isEmpty());
    m_action->updateGeometry();
}

} // namespace vexlo
