#pragma once
// Internal to the database layer.
#include <QString>
#include <QVariantList>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace db_detail {

// SQLite's text for the connection's last error.
QString lastErrorText(sqlite3* db);

// Binds params to the statement's parameters in order; throws CDbException on a mismatch.
void bindValues(sqlite3* db, sqlite3_stmt* statement, const QVariantList& params);

// Finalizes a statement whose step returned stepResult (neither a row nor done) and returns the
// most telling code and text: the finalization's when it reports one, else the step's.
std::pair<int, QString> finalizeFailed(sqlite3* db, sqlite3_stmt* statement, int stepResult);

}  // namespace db_detail
