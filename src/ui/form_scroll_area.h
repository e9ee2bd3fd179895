#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>

namespace vexlo {

// The one scrolling area of a window's form. It asks the window for the
// form's height at rest (every folding part closed) plus a reserve, so
// that opening a part, or the reserved row appearing, scrolls the form
// instead of moving what lies below it; the rows below keep the free height.
class FormScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit FormScrollArea(QWidget *form, QWidget *parent = nullptr);

    // A part whose opening scrolls the form: while any is shown, the rest
    // height stays what it was with all of them hidden.
    void addFoldingPart(QWidget *part);
    // Room kept at the form's end for a row that comes and goes (a link's
    // details), so its coming moves nothing below.
    void setReserve(int height);
    // Brings an opened part into view, its top first.
    void reveal(QWidget *part);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool atRest() const;
    void measure();

    QList<QPointer<QWidget>> m_parts;
    int m_restHeight = 0;
    int m_reserve = 0;
};

} // namespace vexlo
