#pragma once
// The record a control hands its owner with WM_NOTIFY: the usual header, then two
// pointer-sized values whose meaning depends on the control and the code.
#include "platform/messages.h"

#include <cstdint>

struct NMHDR {
    platform::WindowHandle hwndFrom = 0;
    std::uintptr_t idFrom = 0;
    unsigned code = 0;
};

struct CONTROL_NOTIFY {
    NMHDR hdr;
    std::uintptr_t first = 0;
    std::uintptr_t second = 0;
};

// A click on a list header item: first = the column index, second = 0.
constexpr unsigned LVN_COLUMNCLICK = 0u - 108u;
