/*
 * Each call opens its own connection to programDirectory + "config", so the directory must end in
 * a separator; rows come back in query order.
 */
#include "config_reader.h"

#include "db/db_connection.h"

QStringList configRows(const QString& programDirectory, const QString& sql)
{
    QStringList rows;
    CDbConnection db;
    db.open(programDirectory + QStringLiteral("config"));
    for (CDbQuery q = db.runQuery(sql); !q.atEnd(); q.advance())
        rows << q.textColumn(QStringLiteral("r"));
    return rows;
}
