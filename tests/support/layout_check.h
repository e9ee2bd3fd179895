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
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

namespace vexlo::test {

// What a user reads or works as one piece: a label, a field, a button, a
// table. A piece inside another (a combo box's button) is part of it.
inline bool isLayoutControl(const QWidget *widget)
{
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

// What is wrong with `window`'s layout as it stands: a control outside the
// window, squeezed below its minimum, or over another. Empty when sound.
inline QStringList layoutFaults(const QWidget &window)
{
    QStringList faults;
    const QRect area = window.rect();
    const QList<QWidget *> shown = layoutControls(window);
    const auto boxOf = [&window](const QWidget *control) {
        return QRect(control->mapTo(&window, QPoint(0, 0)), control->size());
    };
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QWidget *control = shown.at(i);
        const QRect box = boxOf(control);
        const QSize least = control->minimumSizeHint().expandedTo(control->minimumSize());
        if (!area.contains(box))
            faults << QStringLiteral("outside: ") + describeControl(control, box);
        if (control->width() < least.width() || control->height() < least.height())
            faults << QStringLiteral("squeezed: ") + describeControl(control, box);
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            const QRect other = boxOf(shown.at(j));
            if (box.intersects(other))
                faults << describeControl(control, box) + QStringLiteral(" overlaps ")
                              + describeControl(shown.at(j), other);
        }
    }
    return faults;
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
    for (int i = 0; i < column->count(); ++i) {
        const QRect row = column->itemAt(i)->geometry();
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
