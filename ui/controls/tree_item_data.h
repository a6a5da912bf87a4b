#pragma once
// The record behind one row of the recipient tree; the tree owns it once attached.
#include <cstdint>

struct TreeItemData {
    std::int32_t checkState = 0;  // 0 unchecked, 1 partly checked, 2 checked
    std::int32_t id = 0;          // the owner's; the tree never reads it
    std::int32_t kind = 0;        // the owner's; rows of kind 2 are drawn red
    std::int32_t level = 0;       // depth: 0 top-level, 1 below, 2 below that
    std::int32_t count = 0;       // appended to the label as " %d" when not 0
};
