/*
 * Shared helpers of the data layer: failure logging, opening the config database, and the two
 * transactional write shapes used by the stores.
 */
#include "db/operation.h"

#include "db/schema.h"
#include "net/error_log.h"

namespace db_detail {

void logFailure(const QString& logDir, const CDbException& e)
{
    if (!logDir.isEmpty())
        WriteErrorLog(logDir, e.errorMessage());
}

void openConfig(CDbConnection& connection, const QString& programDirectory)
{
    connection.open(ConfigPath(programDirectory));
}

void saveRow(CDbConnection& connection, const QString& selectSql, int key, const QString& updateSql,
             const QVariantList& updateParams, const QString& insertSql, const QVariantList& insertParams)
{
    CDbTransaction transaction(connection);
    CDbQuery existing = connection.runQuery(selectSql, {key});
    const bool found = !existing.atEnd();
    // The select's statement is released before the write, so no read of this call stays open
    // while the table changes.
    existing.finalize();
    if (found)
        connection.runStatement(updateSql, updateParams);
    else
        connection.runStatement(insertSql, insertParams);
    // If either statement throws, commit is never reached and the transaction's destructor rolls
    // back.
    transaction.commit();
}

void replaceRows(CDbConnection& connection, const QString& deleteSql, int gardenId, const QString& insertSql,
                 const QList<QVariantList>& rows)
{
    CDbTransaction transaction(connection);
    connection.runStatement(deleteSql, {gardenId});
    for (const QVariantList& row : rows)
        connection.runStatement(insertSql, row);
    transaction.commit();
}

}  // namespace db_detail
