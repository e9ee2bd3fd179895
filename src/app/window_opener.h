#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace vexlo {

// The open auxiliary windows, oldest first. Main thread only; a window is in
// the list from openWindow until it closes.
QList<QWidget *> &openWindowControllers();

// Shows `content` as a window of its own with a normal title bar, the given
// title and a content size of width × height, and returns at once. The window
// is deleted when it closes.
void openWindow(QWidget *content, const QString &title, int width, int height);

} // namespace vexlo
