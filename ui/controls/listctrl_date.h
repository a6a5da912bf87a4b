#pragma once
// The row record of the message list: one cell per column, drawn by the list as it says.
#include "ui/controls/colorref.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

enum ListCellKind : std::int32_t { LIST_CELL_IMAGE = 0, LIST_CELL_TEXT = 1, LIST_CELL_LINK = 2 };

struct LISTCTRL_CELL {
    std::int32_t kind = LIST_CELL_TEXT;
    QString text;                    // text and link cells
    COLORREF currentBackground = 0;  // the colour the cell was last filled with
    COLORREF background = 0;
    COLORREF clickedBackground = 0;  // while this is the clicked cell of its row
    std::int32_t reserved1 = 0;
    COLORREF textColor = 0;
    COLORREF frameColor = 0;
    std::int32_t reserved2 = 0;
    std::int32_t check = -1;  // -1 no check box, 0 unchecked, 1 checked
    std::int32_t hover = 0;   // 1 while the mouse is over the cell (set by the list)
    const QImage* image = nullptr;  // image cells; the owner keeps the picture alive
};

// Owners derive their own rows from it; the list destroys them through this destructor.
struct LISTCTRL_DATE {
    virtual ~LISTCTRL_DATE() = default;

    std::vector<LISTCTRL_CELL> cells;
    std::int32_t clickedColumn = -1;  // set by the list
    std::int32_t hoveredColumn = -1;  // set by the list
};
