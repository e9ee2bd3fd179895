#pragma once

#include <QWidget>

class QLabel;

namespace vexlo {

class ActionButton;

// One line in a window that says what just happened or why something did
// not, with an optional action beside it ("Undo", "Show in Folder"). Empty
// text hides the line.
class NoticeBar : public QWidget
{
    Q_OBJECT
public:
    explicit NoticeBar(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    // An empty label hides the action.
    void setAction(const QString &label);
    ActionButton *actionButton() const { return m_action; }

signals:
    void actionTriggered();

private:
    QLabel *m_label;
    ActionButton *m_action;
};

} // namespace vexlo
