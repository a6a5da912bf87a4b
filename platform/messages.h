#pragma once
// Window and thread messages: the one channel between workers and windows.
#include <cstdint>

namespace platform {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
// Identifies a message port (a window); 0 is "no window". Handles are never reused.
using WindowHandle = std::uint64_t;

constexpr unsigned WM_QUIT = 0x0012;
constexpr unsigned WM_TIMER = 0x0113;
constexpr unsigned WM_USER = 0x0400;

constexpr unsigned WM_STATUS_TEXT = WM_USER + 1;
constexpr unsigned WM_STATS_SYNC = WM_USER + 1;  // thread message of the statistics worker
constexpr unsigned WM_UPDATE_DOWNLOAD = WM_USER + 102;
constexpr unsigned WM_SHOW_INBOX = WM_USER + 109;
constexpr unsigned WM_MSG_SYNC = WM_USER + 221;
constexpr unsigned WM_LINK_CLICKED = WM_USER + 0x120;

// Control notifications carried by WM_NOTIFY.
constexpr unsigned WM_NOTIFY = 0x004E;
constexpr unsigned NM_TREE_CHECK_TOGGLED = 1115;
constexpr unsigned NM_LIST_LEFT_PRESS = 513;
constexpr unsigned NM_LIST_RIGHT_PRESS = 516;

}  // namespace platform
