/*
 * Opens the file, switches it to write-ahead logging and creates the schema, all before any
 * Session can take the connection.
 */
#include "service/store/service_store.h"

#include "service/store/service_schema.h"

namespace service {

ServiceStore::ServiceStore(const QString& file) : file_(file), db_(std::make_unique<CDbConnection>())
{
    db_->open(file);
    db_->runQuery(QStringLiteral("PRAGMA journal_mode=WAL"));
    createServiceSchema(*db_);
}

}  // namespace service
