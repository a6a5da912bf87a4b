#pragma once
// The service's own state: one SQLite file in the data folder, reached through one connection
// that request threads take turns on.
#include "db/db_connection.h"

#include <QString>
#include <memory>
#include <mutex>

namespace service {

class ServiceStore {
public:
    // Opens (creating when missing) the file and its tables. Throws CDbException.
    explicit ServiceStore(const QString& file);

    // The connection, held for as long as the session lives.
    class Session {
    public:
        explicit Session(ServiceStore& store) : lock_(store.mutex_), db_(*store.db_) {}
        CDbConnection& db() { return db_; }
        CDbConnection* operator->() { return &db_; }

    private:
        std::unique_lock<std::mutex> lock_;
        CDbConnection& db_;
    };
    Session session() { return Session(*this); }

    const QString& file() const { return file_; }

private:
    QString file_;
    std::mutex mutex_;
    std::unique_ptr<CDbConnection> db_;
};

}  // namespace service
