#pragma once
#include "db/content_stamp.h"
#include "db/db_exception.h"
#include "db/db_query.h"

#include <QString>
#include <QVariantList>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// One connection to one database file, opened through SQLite's UTF-16 interface (a new file
// gets UTF-16 text encoding). Every failure throws CDbException; an operation on a closed
// connection throws "Database not open". Each data-access operation owns its own connection.
//
// Values from outside reach SQL only as bound parameters: "?" in the statement text, and the
// values in order in params (int/long long/bool → integer, double → real, QString → text,
// QByteArray → blob, an invalid QVariant → NULL).
class CDbConnection {
public:
    static constexpr int DefaultBusyTimeout = 60000;

    explicit CDbConnection(int busyTimeoutMs = DefaultBusyTimeout);
    virtual ~CDbConnection();
    CDbConnection(const CDbConnection&) = delete;
    CDbConnection& operator=(const CDbConnection&) = delete;

    void open(const QString& file);
    // For a file that must exist already, used by one thread at a time: SQLite's locking on
    // every call is left out, which a connection writing thousands of rows notices.
    void openExisting(const QString& file);
    // Closing a closed connection does nothing; a failed close keeps the connection open.
    void close();
    bool isOpen() const { return m_db != nullptr; }
    // How long a statement waits for another connection's lock before SQLITE_BUSY.
    int busyTimeout() const { return m_busyTimeout; }

    // Runs a statement that returns no rows of interest (INSERT, UPDATE, DELETE, CREATE, ALTER,
    // transaction control). Returns the finalization result, 0 on success. A statement whose
    // schema changed since it was compiled is compiled and run again.
    int runStatement(const QString& sql, const QVariantList& params = {});
    // Runs a query and returns it on its first row, or atEnd() when it has none.
    CDbQuery runQuery(const QString& sql, const QVariantList& params = {});
    // Compiles a statement for repeated CDbQuery::execute calls with new values.
    CDbQuery prepareStatement(const QString& sql);
    // Rows written by the latest INSERT, UPDATE or DELETE that ran on this connection.
    int changes() const;
    // The main file's stamp, read through the connection's own file handle (a second handle,
    // once closed, would drop this process's locks on the file). Call inside a transaction that
    // has read, so that no commit lands between the stamp and the reads it stands for; nullopt
    // when the file cannot be read that way.
    std::optional<ContentStamp> contentStamp() const;

private:
    void requireOpen() const;
    void finishOpen(sqlite3* db, int result);
    sqlite3_stmt* prepare(const QString& sql, const QVariantList& params);

    sqlite3* m_db = nullptr;
    int m_busyTimeout;
};
