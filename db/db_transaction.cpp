#include "db/db_transaction.h"

#include "db/db_connection.h"

CDbTransaction::CDbTransaction(CDbConnection& connection, Lock lock) : m_connection(connection)
{
    m_connection.runStatement(lock == Lock::Immediate ? QStringLiteral("begin immediate transaction;")
                                                      : QStringLiteral("begin transaction;"));
}

CDbTransaction::~CDbTransaction()
{
    if (!m_open)
        return;
    try {
        m_connection.runStatement(QStringLiteral("rollback transaction;"));
    } catch (const CDbException&) {
        // SQLite may already have rolled back on its own; the original failure is what counts.
    }
}

void CDbTransaction::commit()
{
    m_connection.runStatement(QStringLiteral("commit transaction;"));
    m_open = false;
}
