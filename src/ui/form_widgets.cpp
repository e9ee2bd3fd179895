#include "ui/form_widgets.h"

#include "ui/appearance.h"

#include <QLabel>
#include <QLineEdit>

namespace vexlo {

namespace {

// A line edit that asks for its preferred width and gives way down to half
// of it, so a narrow window squeezes the field instead of clipping the row.
class PreferredWidthField final : public QLineEdit
{
public:
    PreferredWidthField(int width, QWidget *parent) : QLineEdit(parent), m_width(width)
    {
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return {m_width, QLineEdit::sizeHint().height()}; }
    QSize minimumSizeHint() const override
    {
        return {m_width / 2, QLineEdit::minimumSizeHint().height()};
    }

private:
    const int m_width;
};

} // namespace

QLabel *headline(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(headlineFont());
    return label;
}

QLineEdit *textField(const QString &placeholder, int width, QWidget *parent)
{
    QLineEdit *field = width > 0 ? new PreferredWidthField(width, parent) : new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setClearButtonEnabled(false);
    return field;
}

} // namespace vexlo
