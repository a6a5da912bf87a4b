#pragma once
// The object names the windows give themselves and their parts, by which test hooks and tests
// find them.
namespace object_names {

inline constexpr const char* kLoginWindow = "loginWindow";
inline constexpr const char* kMainWindow = "mainWindow";
inline constexpr const char* kUpdateWindow = "updateWindow";
inline constexpr const char* kUpdateStatus = "status";
// the main window's pages and their buttons, in the strip's order
inline constexpr const char* kPages[] = {"messagingPage", "statisticsPage", "noticePage"};
inline constexpr const char* kPageButtons[] = {"1007", "1008", "1009"};

}  // namespace object_names
