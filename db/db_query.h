#pragma once
#include <QByteArray>
#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// A statement and the row it stands on, made by CDbConnection. Moving a query hands its
// statement over: only one query owns a statement, and the moved-from one holds none.
// Every accessor of a query without a statement throws "Null Virtual Machine pointer".
class CDbQuery {
public:
    CDbQuery() = default;
    CDbQuery(CDbQuery&& other) noexcept;
    // Finalizes this query's own statement first, then takes over the other's.
    CDbQuery& operator=(CDbQuery&& other) noexcept;
    CDbQuery(const CDbQuery&) = delete;
    CDbQuery& operator=(const CDbQuery&) = delete;
    virtual ~CDbQuery();

    bool atEnd() const { return m_atEnd; }
    // Steps to the next row; sets atEnd() after the last one.
    void advance();

    int columnCount() const;
    // Index of the first result column named exactly (case-sensitively) so.
    int columnIndex(const QString& name) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int columnType(int index) const;
    // The column's value, or defaultValue when it is NULL.
    QString textColumn(const QString& name, const QString& defaultValue = QString()) const;
    int intColumn(const QString& name, int defaultValue = 0) const;
    QByteArray blobColumn(int index) const;

    // Releases the statement; the query is unusable afterwards.
    void finalize();

    // For a statement from CDbConnection::prepareStatement: binds params to its "?" in order,
    // runs it and leaves the query on its first row or atEnd(). Can be called again and again
    // with new values; a failure throws and leaves the statement ready for the next call.
    void execute(const QVariantList& params = {});

private:
    friend class CDbConnection;
    CDbQuery(sqlite3* db, sqlite3_stmt* statement, bool atEnd);
    void requireStatement() const;
    void release() noexcept;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    bool m_atEnd = true;
    int m_columnCount = 0;
};
