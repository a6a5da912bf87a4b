#pragma once
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariantList>

#include <initializer_list>

struct sqlite3;
struct sqlite3_stmt;

// An integer or a text for CDbQuery::executeBound. A text is bound where it lies, not copied.
class DbValue {
public:
    DbValue(qint64 integer) : integer_(integer) {}
    DbValue(int integer) : integer_(integer) {}
    DbValue(const QString& text) : text_(text), string_(&text), isText_(true) {}
    DbValue(QStringView text) : text_(text), isText_(true) {}

    bool isText() const { return isText_; }
    qint64 integer() const { return integer_; }
    QStringView text() const { return text_; }
    // The string a text was made from, if it was made from one: it can be kept by sharing.
    const QString* string() const { return string_; }

private:
    qint64 integer_ = 0;
    QStringView text_;
    const QString* string_ = nullptr;
    bool isText_ = false;
};

// "?,?,?": count parameters for a statement's text.
QString placeholders(int count);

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
    qint64 longColumn(int index, qint64 defaultValue = 0) const;
    QByteArray blobColumn(int index) const;

    // Ends the current run: the statement keeps no read open; atEnd() afterwards.
    void reset();

    // Releases the statement; the query is unusable afterwards.
    void finalize();

    // For a statement from CDbConnection::prepareStatement: binds params to its "?" in order,
    // runs it and leaves the query on its first row or atEnd(). Can be called again and again
    // with new values; a failure throws and leaves the statement ready for the next call.
    void execute(const QVariantList& params = {});
    // As execute(), for rows written by the thousand: nothing is converted or copied on the way,
    // so the texts must outlive the call. A null text binds as '' as with execute().
    void executeBound(std::initializer_list<DbValue> params);
    void executeBound(const DbValue* params, qsizetype count);

private:
    friend class CDbConnection;
    CDbQuery(sqlite3* db, sqlite3_stmt* statement, bool atEnd);
    void requireStatement() const;
    void step();
    void release() noexcept;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    bool m_atEnd = true;
    int m_columnCount = 0;
};
