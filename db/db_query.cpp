/*
 * Wraps one compiled statement as a row cursor. runQuery results move on with advance, prepared
 * statements run again with execute or executeBound, and m_atEnd tells whether a current row
 * exists. Each query alone owns its statement and finalizes it when destroyed, reassigned or
 * finalized.
 */
#include "db/db_query.h"

#include "db/db_exception.h"
#include "db/sqlite_support.h"

#include <QStringView>
#include <sqlite3.h>

using db_detail::lastErrorText;

QString placeholders(int count)
{
    // Builds the marks for one row: 3 gives "?,?,?", and any count below 2 gives a single mark.
    QString marks = QStringLiteral("?");
    for (int i = 1; i < count; ++i)
        marks += QStringLiteral(",?");
    return marks;
}

CDbQuery::CDbQuery(sqlite3* db, sqlite3_stmt* statement, bool atEnd)
    : m_db(db), m_statement(statement), m_atEnd(atEnd), m_columnCount(sqlite3_column_count(statement))
{
}

CDbQuery::CDbQuery(CDbQuery&& other) noexcept
    : m_db(other.m_db), m_statement(other.m_statement), m_atEnd(other.m_atEnd), m_columnCount(other.m_columnCount)
{
    // The moved-from query holds no statement, so only one of the two finalizes it.
    other.m_statement = nullptr;
}

CDbQuery& CDbQuery::operator=(CDbQuery&& other) noexcept
{
    if (this != &other) {
        release();
        m_db = other.m_db;
        m_statement = other.m_statement;
        m_atEnd = other.m_atEnd;
        m_columnCount = other.m_columnCount;
        other.m_statement = nullptr;
    }
    return *this;
}

CDbQuery::~CDbQuery()
{
    release();
}

void CDbQuery::release() noexcept
{
    if (m_statement)
        sqlite3_finalize(m_statement);
    m_statement = nullptr;
}

void CDbQuery::requireStatement() const
{
    if (!m_statement)
        throw CDbException(CDbException::LayerError, QStringLiteral("Null Virtual Machine pointer"));
}

void CDbQuery::advance()
{
    requireStatement();
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW || result == SQLITE_DONE) {
        m_atEnd = result == SQLITE_DONE;
        return;
    }
    // A failed advance gives up the statement for good, so every later call that checks it throws
    // the layer error.
    const QString text = db_detail::finalizeFailed(m_db, m_statement, result).second;
    m_statement = nullptr;
    throw CDbException(result, text);
}

int CDbQuery::columnCount() const
{
    requireStatement();
    return m_columnCount;
}

int CDbQuery::columnIndex(const QString& name) const
{
    requireStatement();
    if (!name.isNull()) {
        for (int i = 0; i < m_columnCount; ++i) {
            const void* columnName = sqlite3_column_name16(m_statement, i);
            // Names are compared as UTF-16 straight from SQLite. With duplicate names the first
            // column wins, and a null name or no match throws.
            if (columnName && QStringView(static_cast<const char16_t*>(columnName)) == name)
                return i;
        }
    }
    throw CDbException(CDbException::LayerError, QStringLiteral("Invalid field name requested"));
}

int CDbQuery::columnType(int index) const
{
    requireStatement();
    if (index < 0 || index >= m_columnCount)
        throw CDbException(CDbException::LayerError, QStringLiteral("Invalid field index requested"));
    return sqlite3_column_type(m_statement, index);
}

QString CDbQuery::textColumn(const QString& name, const QString& defaultValue) const
{
    const int index = columnIndex(name);
    if (columnType(index) == SQLITE_NULL)
        return defaultValue;
    const void* text = sqlite3_column_text16(m_statement, index);
    // Bytes are read after the text pointer and halved into characters: 10 bytes give 5
    // characters.
    const int bytes = sqlite3_column_bytes16(m_statement, index);
    return QString::fromUtf16(static_cast<const char16_t*>(text), bytes / qsizetype(sizeof(char16_t)));
}

int CDbQuery::intColumn(const QString& name, int defaultValue) const
{
    const int index = columnIndex(name);
    if (columnType(index) == SQLITE_NULL)
        return defaultValue;
    return sqlite3_column_int(m_statement, index);
}

qint64 CDbQuery::longColumn(int index, qint64 defaultValue) const
{
    if (columnType(index) == SQLITE_NULL)
        return defaultValue;
    return sqlite3_column_int64(m_statement, index);
}

QByteArray CDbQuery::blobColumn(int index) const
{
    // Called for its checks only: a missing statement or an index out of range throws before any
    // data is read.
    columnType(index);
    // Size in the blob's own bytes: asking for UTF-16 bytes could convert the value and
    // invalidate the pointer just taken.
    const void* data = sqlite3_column_blob(m_statement, index);
    const int bytes = sqlite3_column_bytes(m_statement, index);
    // An empty or NULL blob gives a null pointer, and then an empty array.
    return QByteArray(static_cast<const char*>(data), data ? bytes : 0);
}

void CDbQuery::reset()
{
    requireStatement();
    sqlite3_reset(m_statement);
    m_atEnd = true;
}

void CDbQuery::finalize()
{
    if (!m_statement)
        return;
    const int result = sqlite3_finalize(m_statement);
    // Cleared before the check, so a throwing finalize does not leave a statement for the
    // destructor to finalize twice.
    m_statement = nullptr;
    if (result != SQLITE_OK)
        throw CDbException(result, lastErrorText(m_db));
}

void CDbQuery::execute(const QVariantList& params)
{
    requireStatement();
    sqlite3_reset(m_statement);  // its code repeats the last run's failure, already reported
    // Clearing first makes any marker that params leaves unbound NULL rather than the previous
    // run's value.
    sqlite3_clear_bindings(m_statement);
    db_detail::bindValues(m_db, m_statement, params);
    step();
}

void CDbQuery::executeBound(std::initializer_list<DbValue> params)
{
    executeBound(params.begin(), qsizetype(params.size()));
}

void CDbQuery::executeBound(const DbValue* params, qsizetype count)
{
    requireStatement();
    sqlite3_reset(m_statement);
    // Every marker must get a value: a shorter or longer list throws SQLITE_RANGE before anything
    // is bound.
    if (sqlite3_bind_parameter_count(m_statement) != count)
        throw CDbException(SQLITE_RANGE, QStringLiteral("Wrong number of bound values"));
    static const char16_t empty = 0;
    for (int i = 0; i < count; ++i) {
        const DbValue& value = params[i];
        int result = SQLITE_OK;
        if (value.isText()) {
            const QStringView text = value.text();
            // SQLITE_STATIC binds the caller's UTF-16 buffer without copying, so the text must
            // stay alive while the statement uses it. A null text is bound as an empty string, not
            // NULL, and the length is in bytes, twice the character count.
            result = sqlite3_bind_text64(m_statement, i + 1,
                                         reinterpret_cast<const char*>(text.isNull() ? &empty : text.utf16()),
                                         sqlite3_uint64(text.size()) * sizeof(char16_t), SQLITE_STATIC, SQLITE_UTF16);
        } else {
            result = sqlite3_bind_int64(m_statement, i + 1, value.integer());
        }
        if (result != SQLITE_OK)
            throw CDbException(result, lastErrorText(m_db));
    }
    step();
}

void CDbQuery::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW || result == SQLITE_DONE) {
        m_atEnd = result == SQLITE_DONE;
        return;
    }
    const QString text = lastErrorText(m_db);
    // Unlike advance, a failed step keeps the statement: it is reset so that the next execute can
    // run it again.
    sqlite3_reset(m_statement);
    m_atEnd = true;
    throw CDbException(result, text);
}
