/*
 * Creates option controls from their rows and keeps them in step with the options model. A control
 * is recorded with its row, filled from the model and only then connected. An edit runs the row's
 * setter inside the model, and the model's change signal redraws the bound controls, so one option
 * can enable or disable another. Signals that report only user actions are used for text fields
 * and pickers; spin boxes and check box groups are muted while they are redrawn.
 */
#include "options/option_controls_view.h"

#include "options/download_options_model.h"
#include "options/option_fields.h"
#include "ui/form_widgets.h"
#include "ui/segment_control.h"
#include "ui/switch_toggle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace vexlo {

namespace {

// Marks a bare QWidget as a group of check boxes, since its class does not tell forward() and
// show() what it holds.
const char *picksProperty = "optionPicks";
// Keeps the stored key on each check box, because its text is translated and cannot identify the
// choice.
const char *choiceProperty = "choiceKey";

QString shown(const char *text)
{
    // The context has to match the one the row labels are marked with, or the lookup finds no
    // translation and returns the English text.
    return QCoreApplication::translate("vexlo::OptionsPanel", text);
}

// A choice's label in the user's language (the choices' own context).
QString shownChoice(const OptionValue &choice)
{
    return QCoreApplication::translate("vexlo::MoreOptionsSection", choice.label.toUtf8().constData());
}

QList<QCheckBox *> picksOf(QWidget *control)
{
    // Children come back in creation order, so the picks are read in the row's order.
    return control->findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly);
}

} // namespace

OptionControls::OptionControls(DownloadOptionsModel *model, QObject *parent)
    : QObject(parent), m_model(model)
{
    connect(model, &DownloadOptionsModel::optionsChanged, this, &OptionControls::showAll);
}

QWidget *OptionControls::make(const QString &key, QWidget *parent)
{
    const OptionField *field = optionField(key);
    Q_ASSERT(field);
    QWidget *control = nullptr;
    switch (field->kind) {
    case OptionKind::toggle:
        control = new SwitchToggle(shown(field->label), parent);
        break;
    case OptionKind::number: {
        auto *box = new QSpinBox(parent);
        // The range comes before bind(), which shows the value: a new spin box stops at 99 and
        // would cut a larger one.
        box->setRange(field->minimum, field->maximum);
        control = box;
        break;
    }
    case OptionKind::choice: {
        auto *box = new QComboBox(parent);
        for (const OptionValue &choice : field->choices)
            box->addItem(shownChoice(choice), choice.key);
        control = box;
        break;
    }
    case OptionKind::picks: {
        control = new QWidget(parent);
        control->setProperty(picksProperty, true);
        auto *grid = new QGridLayout(control);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(4);
        for (qsizetype i = 0; i < field->choices.size(); ++i) {
            auto *box = new QCheckBox(shownChoice(field->choices.at(i)), control);
            box->setProperty(choiceProperty, field->choices.at(i).key);
            // Four to a line: index 5 lands in row 1, column 1.
            grid->addWidget(box, int(i / 4), int(i % 4));
        }
        break;
    }
    case OptionKind::text:
    case OptionKind::time:
        control = textField(QString(), 0, parent);
        break;
    }
    control->setAccessibleName(shown(field->label));
    bind(control, key);
    return control;
}

void OptionControls::bind(QWidget *control, const QString &key)
{
    const OptionField *field = optionField(key);
    Q_ASSERT(field);
    // A name the control already has is kept.
    if (!field->controlName.isEmpty() && control->objectName().isEmpty())
        control->setObjectName(field->controlName);
    const Bound bound{control, field};
    m_bound << bound;
    // Shown before it is connected, so the first display cannot edit the model.
    show(bound);
    forward(bound);
}

void OptionControls::edit(const OptionField *field, const QVariant &value)
{
    m_model->edit([&](DownloadOptions &options) { field->set(options, value); });
}

void OptionControls::forward(const Bound &bound)
{
    QWidget *control = bound.control;
    const OptionField *field = bound.field;
    if (auto *segments = qobject_cast<SegmentControl *>(control)) {
        connect(segments, &SegmentControl::activated, this,
                [this, field](const QString &text) { edit(field, text); });
    } else if (auto *box = qobject_cast<QComboBox *>(control)) {
        connect(box, &QComboBox::activated, this,
                [this, field, box](int index) { edit(field, box->itemData(index)); });
        // Said with the text as well; the second edit of a pick changes nothing.
        connect(box, &QComboBox::textActivated, this,
                [this, field, box] { edit(field, box->currentData()); });
    } else if (auto *line = qobject_cast<QLineEdit *>(control)) {
        // Spaces around a time are dropped before it is stored; other text is stored as typed.
        const bool time = field->kind == OptionKind::time;
        connect(line, &QLineEdit::textEdited, this, [this, field, time](const QString &text) {
            edit(field, time ? text.trimmed() : text);
        });
    } else if (auto *spin = qobject_cast<QSpinBox *>(control)) {
        connect(spin, &QSpinBox::valueChanged, this, [this, field](int value) { edit(field, value); });
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        connect(button, &QAbstractButton::toggled, this, [this, field](bool on) { edit(field, on); });
    } else if (control->property(picksProperty).toBool()) {
        for (QCheckBox *box : picksOf(control)) {
            connect(box, &QAbstractButton::toggled, this, [this, field, control] {
                // One tick rewrites the whole list, so the keys of all ticked boxes are collected
                // again.
                QStringList chosen;
                for (const QCheckBox *pick : picksOf(control)) {
                    if (pick->isChecked())
                        chosen << pick->property(choiceProperty).toString();
                }
                edit(field, chosen.join(QLatin1Char(',')));
            });
        }
    }
}

void OptionControls::show(const Bound &bound)
{
    QWidget *control = bound.control;
    // The pointer clears itself when the control is deleted, while its entry stays in the list.
    if (!control)
        return;
    const DownloadOptions options = m_model->options();
    const QVariant value = bound.field->get(options);
    if (auto *segments = qobject_cast<SegmentControl *>(control)) {
        segments->setCurrentText(value.toString());
    } else if (auto *box = qobject_cast<QComboBox *>(control)) {
        const int index = box->findData(value);
        // A value that is not among the choices leaves the picker as it was.
        if (index >= 0)
            box->setCurrentIndex(index);
    } else if (auto *line = qobject_cast<QLineEdit *>(control)) {
        // An equal text is left alone, since setText() would move the cursor to the end while the
        // user types.
        if (line->text() != value.toString())
            line->setText(value.toString());
    } else if (auto *spin = qobject_cast<QSpinBox *>(control)) {
        // valueChanged also fires for setValue(), so without the blocker a redraw would edit the
        // model.
        const QSignalBlocker quiet(spin);
        spin->setValue(value.toInt());
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        button->setChecked(value.toBool());
    } else if (control->property(picksProperty).toBool()) {
        const QStringList chosen = value.toString().split(QLatin1Char(','));
        for (QCheckBox *box : picksOf(control)) {
            const QSignalBlocker quiet(box);
            box->setChecked(chosen.contains(box->property(choiceProperty).toString()));
        }
    }
    // The condition sees all options, not just this row's value; a row without one depends on
    // idleness alone.
    const bool enabled = !bound.field->enabledWhen || bound.field->enabledWhen(options);
    control->setEnabled(m_idle && enabled);
}

void OptionControls::showAll()
{
    for (const Bound &bound : std::as_const(m_bound))
        show(bound);
}

void OptionControls::setIdle(bool idle)
{
    m_idle = idle;
    showAll();
}

} // namespace vexlo
