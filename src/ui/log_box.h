#pragma once

#include <QStringList>
#include <QWidget>

class QTextEdit;

namespace vexlo {

// A window's log: timestamped lines in a rounded text-background box that
// follows its newest line unless the user has scrolled away. Read-only; it
// takes no keyboard focus and shows no text cursor.
class LogBox : public QWidget
{
    Q_OBJECT
public:
    explicit LogBox(QWidget *parent = nullptr);

    // Shows `lines`. Lines already shown are kept; a shorter list starts over.
    void setLines(const QStringList &lines);

    QTextEdit *textView() const { return m_text; }

    static constexpr qreal radius = 8.0;

    // The height it is given as its minimum: what the window has beyond
    // that goes to the log only once every other row has its own.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyPalette();

    QTextEdit *m_text;
    qsizetype m_shownLines = 0;
    bool m_follow = false;
};

} // namespace vexlo
