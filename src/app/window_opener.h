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
// is deleted when it closes. With a settings key, the window opens where and
// as large as the last one under that key closed.
void openWindow(QWidget *content, const QString &title, int width, int height,
                const QString &geometryKey = {});

// Restores `window`'s size and position stored under `key`, when there is
// one, and stores them again whenever the window closes. Returns whether a
// stored geometry was applied. A window that would lie off every screen of
// today comes back whole on the primary one.
bool rememberGeometry(QWidget *window, const QString &key);

} // namespace vexlo
