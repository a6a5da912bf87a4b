/*
 * Helpers for the database layer's direct use of the SQLite C interface. They turn a connection's
 * last error into a QString, bind a QVariantList by type, and choose which error to report when a
 * failed step is followed by finalizing the statement.
 */
#include "db/sqlite_support.h"

#include "db/db_exception.h"

#include <sqlite3.h>

namespace db_detail {

QString lastErrorText(sqlite3* db)
{
    const void* text = sqlite3_errmsg16(db);
    // A null pointer from SQLite gives an empty string.
    return text ? QString::fromUtf16(static_cast<const char16_t*>(text)) : QString();
}

namespace {

int bindOne(sqlite3_stmt* statement, int position, const QVariant& value)
{
    // An invalid QVariant and a null one both bind as SQL NULL.
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr)
        return sqlite3_bind_null(statement, position);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(statement, position, value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return sqlite3_bind_double(statement, position, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because bytes ends with
        // this block.
        return sqlite3_bind_blob64(statement, position, bytes.constData(), sqlite3_uint64(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    default: {
        // A null QString binds as '' like an empty one: text columns never receive NULL from here.
        const QString text = value.toString();
        // The length is in bytes, two per UTF-16 unit; SQLITE_UTF16 takes native byte order.
        return sqlite3_bind_text64(statement, position, reinterpret_cast<const char*>(text.utf16()),
                                   sqlite3_uint64(text.size()) * sizeof(char16_t), SQLITE_TRANSIENT,
                                   SQLITE_UTF16);
    }
    }
}

}  // namespace

void bindValues(sqlite3* db, sqlite3_stmt* statement, const QVariantList& params)
{
    // A missing or extra value fails before anything is bound.
    if (sqlite3_bind_parameter_count(statement) != params.size())
        throw CDbException(SQLITE_RANGE, QStringLiteral("Wrong number of bound values"));
    for (int i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1.
        const int result = bindOne(statement, i + 1, params[i]);
        if (result != SQLITE_OK)
            throw CDbException(result, lastErrorText(db));
    }
}

std::pair<int, QString> finalizeFailed(sqlite3* db, sqlite3_stmt* statement, int stepResult)
{
    // Read before finalizing, since sqlite3_finalize can replace the connection's error.
    const QString stepText = lastErrorText(db);
    const int result = sqlite3_finalize(statement);
    if (result != SQLITE_OK)
        return {result, lastErrorText(db)};
    return {stepResult, stepText};
}

}  // namespace db_detail
