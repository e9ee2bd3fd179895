#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

namespace vexlo::test {

// A window's scrolling form: its rows are the window's rows, shown
// through it.
inline const QScrollArea *formArea(const QWidget *widget)
{
    const auto *area = qobject_cast<const QScrollArea *>(widget);
    return area && area->widget() ? area : nullptr;
}

// What a user reads or works as one piece: a label, a field, a button, a
// table. A piece inside another (a combo box's button) is part of it.
inline bool isLayoutControl(const QWidget *widget)
{
    if (formArea(widget))
        return false;
    return qobject_cast<const QLabel *>(widget) || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractButton *>(widget)
        || qobject_cast<const QProgressBar *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QAbstractScrollArea *>(widget)
        || widget->inherits("vexlo::SegmentControl") || widget->inherits("vexlo::LogBox")
        || widget->inherits("vexlo::LogoImage");
}

// Every visible control of `window`, each once.
inline QList<QWidget *> layoutControls(const QWidget &window)
{
    QList<QWidget *> found;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->isWindow() || !isLayoutControl(widget))
            continue;
        bool part = false;
        for (QWidget *up = widget->parentWidget(); up && up != &window; up = up->parentWidget())
            part = part || isLayoutControl(up);
        if (!part)
            found << widget;
    }
    return found;
}

inline QString describeControl(const QWidget *widget, const QRect &box)
{
    QString name = widget->objectName();
    if (name.isEmpty())
        name = widget->accessibleName();
    if (const auto *label = qobject_cast<const QLabel *>(widget); label && name.isEmpty())
        name = label->text();
    return QStringLiteral("%1 %2 at %3,%4 %5x%6")
        .arg(QLatin1String(widget->metaObject()->className()), name)
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height());
}

// The form area `control` is shown through, if any.
inline const QScrollArea *enclosingForm(const QWidget *control, const QWidget &window)
{
    for (const QWidget *up = control->parentWidget(); up && up != &window; up = up->parentWidget()) {
        if (const QScrollArea *area = formArea(up))
            return area;
    }
    return nullptr;
}

// What is wrong with `window`'s layout as it stands: a control outside the
// window (or outside its scrolling form), squeezed below its minimum, or
// over another (where both show). Empty when sound.
inline QStringList layoutFaults(const QWidget &window)
{
    QStringList faults;
    const QList<QWidget *> shown = layoutControls(window);
    const auto boxOf = [&window](const QWidget *control) {
        return QRect(control->mapTo(&window, QPoint(0, 0)), control->size());
    };
    // Where a control may lie, and the part of the window it shows through.
    const auto surfaceOf = [&](const QWidget *control) {
        const QScrollArea *form = enclosingForm(control, window);
        return form ? boxOf(form->widget()) : window.rect();
    };
    const auto shownPart = [&](const QWidget *control) {
        const QScrollArea *form = enclosingForm(control, window);
        return form ? boxOf(control).intersected(boxOf(form->viewport())) : boxOf(control);
    };
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QWidget *control = shown.at(i);
        const QRect box = boxOf(control);
        const QSize least = control->minimumSizeHint().expandedTo(control->minimumSize());
        if (!surfaceOf(control).contains(box))
            faults << QStringLiteral("outside: ") + describeControl(control, box);
        if (control->width() < least.width() || control->height() < least.height())
            faults << QStringLiteral("squeezed: ") + describeControl(control, box);
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            const bool together = enclosingForm(control, window) == enclosingForm(shown.at(j), window);
            const QRect other = together ? boxOf(shown.at(j)) : shownPart(shown.at(j));
            if ((together ? box : shownPart(control)).intersects(other))
                faults << describeControl(control, box) + QStringLiteral(" overlaps ")
                              + describeControl(shown.at(j), other);
        }
    }
    return faults;
}

// Texts that do not fit their control as it stands: a label or a button
// narrower or lower than its text needs. A label that elides by design
// (it keeps its whole text in "fullText", or gives way with an ignored
// width) is left out.
inline QStringList clippedTexts(const QWidget &window)
{
    QStringList clipped;
    for (const QWidget *control : window.findChildren<QWidget *>()) {
        if (!control->isVisible() || control->window() != &window)
            continue;
        const QRect box(control->mapTo(&window, QPoint(0, 0)), control->size());
        if (const auto *label = qobject_cast<const QLabel *>(control)) {
            if (label->text().isEmpty() || !label->pixmap().isNull()
                || label->property("fullText").isValid()
                || label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
                continue;
            const bool fits = label->wordWrap()
                ? label->heightForWidth(label->width()) <= label->height()
                : label->sizeHint().width() <= label->width() && label->sizeHint().height() <= label->height() + 1;
            if (!fits)
                clipped << QStringLiteral("clipped: ") + describeControl(label, box)
                               + QStringLiteral(" needs %1x%2").arg(label->sizeHint().width()).arg(label->sizeHint().height());
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(control)) {
            if (button->text().isEmpty() || formArea(button->parentWidget()))
                continue;
            const QSize needed = button->sizeHint();
            if (needed.width() > button->width() || needed.height() > button->height() + 1)
                clipped << QStringLiteral("clipped: ") + describeControl(button, box)
                               + QStringLiteral(" needs %1x%2").arg(needed.width()).arg(needed.height());
        }
    }
    return clipped;
}

// Where each row of `window`'s column starts: for every shown item of its
// top layout, the left edge of its leftmost control, as "edge: control".
inline QStringList rowLeftEdges(const QWidget &window)
{
    QStringList edges;
    const QLayout *column = window.layout();
    if (!column)
        return edges;
    const QList<QWidget *> shown = layoutControls(window);
    // A scrolling form's rows count as the window's own.
    QList<QRect> rows;
    for (int i = 0; i < column->count(); ++i) {
        const QScrollArea *form = formArea(column->itemAt(i)->widget());
        if (!form || !form->widget()->layout()) {
            rows << column->itemAt(i)->geometry();
            continue;
        }
        const QLayout *formRows = form->widget()->layout();
        const QPoint origin = form->widget()->mapTo(&window, QPoint(0, 0));
        for (int j = 0; j < formRows->count(); ++j)
            rows << formRows->itemAt(j)->geometry().translated(origin);
    }
    for (const QRect &row : rows) {
        const QWidget *first = nullptr;
        QRect firstBox;
        for (const QWidget *control : shown) {
            const QRect box(control->mapTo(&window, QPoint(0, 0)), control->size());
            if (row.contains(box) && (!first || box.x() < firstBox.x())) {
                first = control;
                firstBox = box;
            }
        }
        if (first)
            edges << QStringLiteral("%1: %2").arg(firstBox.x()).arg(describeControl(first, firstBox));
    }
    return edges;
}

} // namespace vexlo::test
