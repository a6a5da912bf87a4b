#pragma once
// A row of the statistics list: the list's row record plus what the row stands for.
#include "ui/controls/listctrl_date.h"

#include <cstdint>

struct OPERLIST_ITEM_DATE : LISTCTRL_DATE {
    std::int32_t id = 0;    // ClassId or BabyId; 0 for the garden total
    std::int32_t kind = 0;  // 0 garden total, 1 class, 2 child
};
