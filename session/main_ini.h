#pragma once
// main.ini: section "Login", shared with the updater; section "View", the client's own.
#include <QString>

namespace session {

inline constexpr int kMainIniBuffer = 40;
inline constexpr int kUpdaterIniBuffer = 12;

QString readLoginValue(const QString& programDirectory, const QString& key, int bufferSize = kMainIniBuffer);
bool writeLoginValue(const QString& programDirectory, const QString& key, const QString& value);

// Section "View": how the principal left the windows (a flag is "1" or "0").
bool readViewFlag(const QString& programDirectory, const QString& key, bool defaultValue);
bool writeViewFlag(const QString& programDirectory, const QString& key, bool value);

// The integer value of [Login] can_update; missing, empty or non-numeric reads as 0.
int ReadCanUpdate(const QString& programDirectory);

}  // namespace session
