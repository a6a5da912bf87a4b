#pragma once
// The object names the hooks find the windows and their parts by (set by the windows).
namespace automation::names {

inline constexpr const char* kLoginWindow = "loginWindow";
inline constexpr const char* kMainWindow = "mainWindow";
inline constexpr const char* kUpdateWindow = "updateWindow";
inline constexpr const char* kUpdateStatus = "status";
// the main window's pages and their buttons, in the strip's order
inline constexpr const char* kPages[] = {"messagingPage", "statisticsPage", "noticePage"};
inline constexpr const char* kPageButtons[] = {"1007", "1008", "1009"};

}  // namespace automation::names
