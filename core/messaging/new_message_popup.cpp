/*
 * Builds the popup text, decides from a reload's unannounced count whether to raise it, and marks
 * every stored message announced, logging a database error.
 */
#include "core/messaging/new_message_popup.h"

#include "db/db_connection.h"
#include "db/schema.h"
#include "net/error_log.h"

namespace messaging {

QString NewMessagePopupText(const QString& count)
{
    return QStringLiteral("你收件箱里有%1条未读的消息").arg(count);
}

bool ShouldAnnounce(const QString& unannounced)
{
    // Empty text and "0" both mean nothing new; any other text, even a non-number, raises the
    // popup.
    return !unannounced.isEmpty() && unannounced != QLatin1String("0");
}

bool MarkAllAnnounced(const QString& programDirectory)
{
    try {
        CDbConnection connection;
        connection.open(ConfigPath(programDirectory));
        connection.runStatement(QStringLiteral("Update MsgInfo Set E1='1'"));
        return true;
    } catch (const CDbException& e) {
        WriteErrorLog(programDirectory, e.errorMessage());
        return false;
    }
}

}  // namespace messaging
