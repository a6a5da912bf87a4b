#pragma once
// Sign-in data of the local database: the Login row, the accounts and the garden's last update.
// Operations given a programDirectory open their own connection to its config; the others work
// on the caller's open connection and append a failure's message to logDir's error.log (no log
// when logDir is empty). Every operation returns false on a database failure and rolls back
// what it began.
#include "db/records.h"

#include <QString>

class CDbConnection;

// Reads the Login row into out; true also when the table is empty (out unchanged). Silent.
bool LoadLoginSettings(const QString& programDirectory, LoginSettings& out);

// Reads user and psw of account userId into user, and its garden's GName into gardenName.
// Silent; an unknown account changes nothing.
bool LoadLastUser(const QString& programDirectory, int userId, UserInfo& user, QString& gardenName);

// The LastUpdateTime of userName's garden with every blank turned into 'T', or
// "2009-10-10T10:10:10" when there is none. Logs.
bool LoadLastUpdateTime(const QString& programDirectory, const QString& userName, QString& lastUpdateTime);

// Overwrites the Login row.
bool SaveLoginSettings(CDbConnection& connection, const QString& logDir, const LoginSettings& settings);

// Updates the account's row in place (keyed by userid) or inserts it; one transaction.
bool SaveUserInfo(CDbConnection& connection, const QString& logDir, const UserInfo& user);
