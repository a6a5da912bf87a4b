/*
 * Wraps one sqlite3 handle. open and openExisting both end in finishOpen, prepare compiles and
 * binds, and runStatement and runQuery step once and start again from scratch whenever
 * finalization reports SQLITE_SCHEMA. Errors become CDbException carrying SQLite's message text.
 */
#include "db/db_connection.h"

#include "db/sqlite_support.h"

#include <sqlite3.h>

using db_detail::lastErrorText;

CDbConnection::CDbConnection(int busyTimeoutMs) : m_busyTimeout(busyTimeoutMs) {}

CDbConnection::~CDbConnection()
{
    // The exception must not escape a destructor.
    try {
        close();
    } catch (const CDbException&) {
        // A query still alive keeps the file open until it is finalized.
        sqlite3_close_v2(m_db);
    }
}

void CDbConnection::open(const QString& file)
{
    close();
    sqlite3* db = nullptr;
    finishOpen(db, sqlite3_open16(file.utf16(), &db));
}

void CDbConnection::openExisting(const QString& file)
{
    close();
    sqlite3* db = nullptr;
    finishOpen(db, sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                   nullptr));
}

void CDbConnection::finishOpen(sqlite3* db, int result)
{
    if (result != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails; its message is read before the
        // handle is closed.
        const QString text = db ? lastErrorText(db) : QString();
        sqlite3_close(db);
        throw CDbException(result, text);
    }
    m_db = db;
    // The timeout is set on every new handle, so a reopened connection waits on locks the same
    // way.
    sqlite3_busy_timeout(m_db, m_busyTimeout);
}

void CDbConnection::close()
{
    if (!m_db)
        return;
    const int result = sqlite3_close(m_db);
    if (result != SQLITE_OK)
        throw CDbException(result, lastErrorText(m_db));
    m_db = nullptr;
}

void CDbConnection::requireOpen() const
{
    if (!m_db)
        throw CDbException(CDbException::LayerError, QStringLiteral("Database not open"));
}

sqlite3_stmt* CDbConnection::prepare(const QString& sql, const QVariantList& params)
{
    requireOpen();
    sqlite3_stmt* statement = nullptr;
    const int result = sqlite3_prepare16(m_db, sql.utf16(), -1, &statement, nullptr);
    if (result != SQLITE_OK)
        throw CDbException(result, lastErrorText(m_db));
    try {
        db_detail::bindValues(m_db, statement, params);
    } catch (...) {
        // Without this, a binding failure would leak the compiled statement.
        sqlite3_finalize(statement);
        throw;
    }
    return statement;
}

// Statements are compiled with the original interface, so a schema change made by another
// connection after compiling shows up as SQLITE_SCHEMA at finalization; such a statement is
// simply compiled and run again.

int CDbConnection::changes() const
{
    requireOpen();
    return sqlite3_changes(m_db);
}

std::optional<ContentStamp> CDbConnection::contentStamp() const
{
    requireOpen();
    sqlite3_file* file = nullptr;
    // Any failure to reach the open file handle yields nullopt rather than an exception.
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return std::nullopt;
    unsigned char counter[4];
    sqlite3_int64 size = 0;
    // the header's file change counter: four big-endian bytes at offset 24
    if (file->pMethods->xRead(file, counter, 4, 24) != SQLITE_OK ||
        file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return std::nullopt;
    // Bytes 00 00 01 02 give a counter of 258; the file size goes alongside it.
    return ContentStamp{quint32(counter[0]) << 24 | quint32(counter[1]) << 16 | quint32(counter[2]) << 8 | counter[3],
                        qint64(size)};
}

int CDbConnection::runStatement(const QString& sql, const QVariantList& params)
{
    for (;;) {
        // prepare compiles and binds afresh on each pass, so a retry runs with the same params.
        sqlite3_stmt* statement = prepare(sql, params);
        const int step = sqlite3_step(statement);
        // A statement that produced a row is still finalized at once; its rows are not read.
        if (step == SQLITE_ROW || step == SQLITE_DONE) {
            const int result = sqlite3_finalize(statement);
            if (result != SQLITE_SCHEMA)
                return result;
            continue;
        }
        const auto [code, text] = db_detail::finalizeFailed(m_db, statement, step);
        if (code == SQLITE_SCHEMA)
            continue;
        // A step that failed with SQLITE_ERROR is reported as SQLITE_ERROR; any other failure
        // carries the code that finalization returned.
        throw CDbException(step == SQLITE_ERROR ? SQLITE_ERROR : code, text);
    }
}

CDbQuery CDbConnection::runQuery(const QString& sql, const QVariantList& params)
{
    for (;;) {
        sqlite3_stmt* statement = prepare(sql, params);
        const int step = sqlite3_step(statement);
        if (step == SQLITE_ROW || step == SQLITE_DONE)
            return CDbQuery(m_db, statement, step == SQLITE_DONE);
        const auto [code, text] = db_detail::finalizeFailed(m_db, statement, step);
        if (code != SQLITE_SCHEMA)
            throw CDbException(code, text);
    }
}

CDbQuery CDbConnection::prepareStatement(const QString& sql)
{
    requireOpen();
    sqlite3_stmt* statement = nullptr;
    // The v2 interface recompiles by itself after a schema change, which a statement kept for
    // many runs needs.
    const int result = sqlite3_prepare16_v2(m_db, sql.utf16(), -1, &statement, nullptr);
    if (result != SQLITE_OK)
        throw CDbException(result, lastErrorText(m_db));
    // Marked at end so that no row is read before the first execute.
    return CDbQuery(m_db, statement, true);
}
