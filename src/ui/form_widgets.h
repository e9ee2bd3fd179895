#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace vexlo {

// A row's bold title ("Output Path:").
QLabel *headline(const QString &text, QWidget *parent);

// A single-line field whose placeholder is also its accessible name. A
// positive `width` is the width the field prefers and never exceeds; it
// shrinks down to half of it when the window is narrow.
QLineEdit *textField(const QString &placeholder, int width, QWidget *parent);

} // namespace vexlo
