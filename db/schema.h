#pragma once
#include <QString>

// The local database "config" in the program directory (which ends with a separator).
QString ConfigPath(const QString& programDirectory);

// Creates config with every table, index and the single Login row. On failure shows
// "创建配置文件config失败" and returns false; the caller removes the half-made file.
bool CreateDatabase(const QString& programDirectory);

// Adds UserInfo.user_type to a database made before that column existed, and the MsgId index of
// MsgInfo when it is missing; does nothing when both are there. On failure shows "更新数据库字段失败"
// and returns false.
bool UpgradeDatabase(const QString& programDirectory);
