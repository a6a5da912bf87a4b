/*
 * Builds the message from the code's name, its number and the given text, as in "SQLITE_BUSY[5]:
 * <text>".
 */
#include "db/db_exception.h"

#include <array>

CDbException::CDbException(int errorCode, const QString& message)
    : m_code(errorCode),
      m_message(QStringLiteral("%1[%2]: %3").arg(codeName(errorCode), QString::number(errorCode), message))
{
}

QString CDbException::codeName(int errorCode)
{
    static constexpr std::array<const char*, 26> primary = {
        "SQLITE_OK",       "SQLITE_ERROR",  "SQLITE_INTERNAL", "SQLITE_PERM",     "SQLITE_ABORT",
        "SQLITE_BUSY",     "SQLITE_LOCKED", "SQLITE_NOMEM",    "SQLITE_READONLY", "SQLITE_INTERRUPT",
        "SQLITE_IOERR",    "SQLITE_CORRUPT", "SQLITE_NOTFOUND", "SQLITE_FULL",    "SQLITE_CANTOPEN",
        "SQLITE_PROTOCOL", "SQLITE_EMPTY",  "SQLITE_SCHEMA",   "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT",
        "SQLITE_MISMATCH", "SQLITE_MISUSE", "SQLITE_NOLFS",    "SQLITE_AUTH",     "SQLITE_FORMAT",
        "SQLITE_RANGE"};
    // Codes 0 to 25 index the table directly, so 5 gives SQLITE_BUSY; any other code, such as 261,
    // goes to the switch and comes out UNKNOWN_ERROR unless it is 100, 101 or 1000.
    if (errorCode >= 0 && errorCode < int(primary.size()))
        return QLatin1String(primary[errorCode]);
    switch (errorCode) {
    case 100: return QStringLiteral("SQLITE_ROW");
    case 101: return QStringLiteral("SQLITE_DONE");
    // LayerError (1000) marks failures the layer raises itself, such as a closed connection.
    case LayerError: return QStringLiteral("DBLAYER_ERROR");
    default: return QStringLiteral("UNKNOWN_ERROR");
    }
}
