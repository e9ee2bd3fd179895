#pragma once

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

namespace vexlo {

// A row of segments of which exactly one is chosen (the format picker). The
// chosen segment is filled with the accent colour.
class SegmentControl : public QWidget
{
    Q_OBJECT
public:
    SegmentControl(const QStringList &options, const QString &accessibleName,
                   QWidget *parent = nullptr);

    QString currentText() const;
    // Chooses the segment with this text; other texts choose nothing.
    void setCurrentText(const QString &text);

    QList<QAbstractButton *> segments() const;

signals:
    // The user chose a segment.
    void activated(const QString &text);

private:
    QButtonGroup *m_group;
};

} // namespace vexlo
