#pragma once
#include <QString>

// The local database "config" in the program directory (which ends with a separator).
QString ConfigPath(const QString& programDirectory);

// Whether the schema step worked; when not, the text the user is shown. The database's own
// message is in error.log.
struct SchemaOutcome {
    QString failureText;
    explicit operator bool() const { return failureText.isEmpty(); }
};

// Creates config with every table, index and the single Login row. Fails with
// "创建配置文件config失败"; the caller removes the half-made file.
SchemaOutcome CreateDatabase(const QString& programDirectory);

// Adds UserInfo.user_type to a database made before that column existed, and the MsgId index of
// MsgInfo when it is missing; does nothing when both are there. Fails with "更新数据库字段失败".
SchemaOutcome UpgradeDatabase(const QString& programDirectory);
