#pragma once
// Internal to the database layer: the shapes every data-access operation shares.
#include "db/db_connection.h"
#include "db/db_transaction.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace db_detail {

void logFailure(const QString& logDir, const CDbException& e);

// Runs work; a CDbException turns into false, its message appended to logDir's error.log
// unless logDir is empty (the operations that fail silently).
template <class Work>
bool guarded(const QString& logDir, Work&& work)
{
    try {
        work();
        return true;
    } catch (const CDbException& e) {
        logFailure(logDir, e);
        return false;
    }
}

// Opens programDirectory + "config".
void openConfig(CDbConnection& connection, const QString& programDirectory);

// One transaction: the row keyed by key is updated when selectSql finds it, else inserted.
void saveRow(CDbConnection& connection, const QString& selectSql, int key, const QString& updateSql,
             const QVariantList& updateParams, const QString& insertSql, const QVariantList& insertParams);

// One transaction: deleteSql with gardenId, then insertSql once per row.
void replaceRows(CDbConnection& connection, const QString& deleteSql, int gardenId, const QString& insertSql,
                 const QList<QVariantList>& rows);

// Calls readRow for every row the query returns.
template <class ReadRow>
void forEachRow(CDbConnection& connection, const QString& sql, const QVariantList& params, ReadRow&& readRow)
{
    CDbQuery query = connection.runQuery(sql, params);
    for (; !query.atEnd(); query.advance())
        readRow(query);
    query.finalize();
}

}  // namespace db_detail
