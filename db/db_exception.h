#pragma once
#include <QString>

// The one error type of the database layer. The message reads "<name>[<code>]: <text>".
class CDbException {
public:
    // Code raised by the layer itself rather than by SQLite.
    static constexpr int LayerError = 1000;

    CDbException(int errorCode, const QString& message);
    virtual ~CDbException() = default;

    int errorCode() const { return m_code; }
    const QString& errorMessage() const { return m_message; }

    // "SQLITE_OK" … "SQLITE_RANGE", "SQLITE_ROW", "SQLITE_DONE", "DBLAYER_ERROR", else "UNKNOWN_ERROR".
    static QString codeName(int errorCode);

private:
    int m_code;
    QString m_message;
};
