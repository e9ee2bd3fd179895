#pragma once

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
// `floor`: when a row appears or a font changes, the minimum follows, so
// nothing is squeezed below its readable height, clipped or overlapped.
void keepContentMinimum(QWidget *window, QSize floor);

// Keeps `widget`'s room in the layout while it is hidden, so that showing
// it (a progress row when a job starts) moves nothing and resizes nothing.
void reserveRoom(QWidget *widget);

} // namespace vexlo
