#pragma once

#include <QWidget>

class QLabel;
class QToolButton;
class QHBoxLayout;
class QVBoxLayout;

namespace vexlo {

// A titled group that folds away to its header line, which then says in
// a few words what the group has on, so a closed group still tells.
class FoldingSection : public QWidget
{
    Q_OBJECT
public:
    FoldingSection(const QString &title, QWidget *parent = nullptr);

    QWidget *body() const { return m_body; }
    QVBoxLayout *bodyLayout() const;
    QToolButton *header() const { return m_header; }

    bool isExpanded() const;
    void setExpanded(bool expanded);
    // A control that stays on the header line, open or closed.
    void addToHeader(QWidget *control);
    // What the header line shows beside the title, open or closed.
    void setSummary(const QString &summary);
    QString summary() const;

signals:
    void expandedChanged(bool expanded);

private:
    QToolButton *m_header;
    QLabel *m_summary;
    QWidget *m_body;
    QHBoxLayout *m_headerLine;
};

} // namespace vexlo
