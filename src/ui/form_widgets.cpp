#include "ui/form_widgets.h"

#include "ui/appearance.h"

#include <QLabel>
#include <QLineEdit>

namespace vexlo {

QLabel *headline(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(headlineFont());
    return label;
}

QLineEdit *textField(const QString &placeholder, int width, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    if (width > 0)
        field->setFixedWidth(width);
    field->setClearButtonEnabled(false);
    return field;
}

} // namespace vexlo
