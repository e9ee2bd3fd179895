#pragma once

#include <QRect>
#include <QSize>

class QStyle;
class QWidget;

namespace vexlo {

// One grid for every window: the side padding of its rows, the spacing
// between controls of a row and between its rows.
struct WindowGrid
{
    int pad = 0;        // left and right of every row, above and below the column
    int spacing = 6;    // between the controls of a row
    int rowSpacing = 20; // between the rows

    static WindowGrid of(const QStyle *style);
};

// Keeps `window`'s minimum size at what its layout needs, never below
// `floor` (or the screen's room, when smaller: its rows then scroll): when a row appears or a font changes, the minimum follows, so
// nothing is squeezed below its readable height, clipped or overlapped.
void keepContentMinimum(QWidget *window, QSize floor);

// The room a window of `widget`'s screen can take inside its frame: the
// screen's free area less the title bar and borders.
QSize screenRoom(const QWidget *widget);

// `wanted` where the screen has room for it, else as much as it has, never
// below the window's minimum.
QSize openingSize(const QWidget *window, QSize wanted);

// Brings `window`, which was to open framed at `frame`, wholly onto a
// screen when the user could not take it by its title bar on any screen
// there (a place on a monitor gone since): onto the screen that holds the
// most of it, else the primary one, shrunk to that screen's free area when
// larger. Now, and again while the window system frames and places it as it
// first shows. A window the user can reach there is left alone.
void keepOnScreen(QWidget *window, const QRect &frame);

// Keeps `widget`'s room in the layout while it is hidden, so that showing
// it (a progress row when a job starts) moves nothing and resizes nothing.
void reserveRoom(QWidget *widget);

} // namespace vexlo
