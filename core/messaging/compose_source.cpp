/*
 * Reads the stored message that a reply or forward starts from. Each loader runs one bound query
 * through readFirstRow and copies columns of its first row into the result. readFirstRow holds
 * MessageStoreLock for the whole open-and-read. Any database error is logged and leaves the result
 * at its defaults, so found stays false.
 */
#include "core/messaging/compose_source.h"

#include "session/locks.h"
#include "core/messaging/attachments.h"
#include "db/db_connection.h"
#include "db/schema.h"
#include "net/error_log.h"

#include <mutex>

namespace messaging {

namespace {
// Runs sql with msgId and hands its first row to read; nothing when there is none or it fails.
template <class Read>
void readFirstRow(const QString& programDirectory, const QString& sql, qlonglong msgId, Read&& read)
{
    // The lock is declared before the try, so the connection inside it is destroyed before the
    // lock is released.
    std::lock_guard storeLock(session::MessageStoreLock());
    try {
        CDbConnection connection;
        connection.open(ConfigPath(programDirectory));
        CDbQuery q = connection.runQuery(sql, {msgId});
        if (!q.atEnd())
            read(q);
    } catch (const CDbException& e) {
        WriteErrorLog(programDirectory, e.errorMessage());
        // the window starts empty
    }
}
}  // namespace

ForwardSource LoadForwardSource(const QString& programDirectory, qlonglong msgId)
{
    ForwardSource source;
    readFirstRow(programDirectory, QStringLiteral("select * from msginfo where msgid=?"), msgId,
                 [&](const CDbQuery& q) {
                     source.found = true;
                     source.content = q.textColumn(QStringLiteral("msginfo"));
                     source.attachments = SplitAttachmentList(q.textColumn(QStringLiteral("att")));
                 });
    return source;
}

ReplySource LoadReplySource(const QString& programDirectory, qlonglong msgId)
{
    ReplySource source;
    readFirstRow(programDirectory, QStringLiteral("select * from msgrelation where msgid=?"), msgId,
                 [&](const CDbQuery& q) {
                     source.found = true;
                     // sendid is read as text and converted. Text that is not a number gives 0,
                     // not the -1 default.
                     source.sendId = q.textColumn(QStringLiteral("sendid")).toLongLong();
                     source.sendName = q.textColumn(QStringLiteral("SendName"));
                 });
    return source;
}

}  // namespace messaging
