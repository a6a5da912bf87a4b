/*
 * Loads one history page through a single connection under MessageStoreLock. A count query sets
 * the page count, and the requested page is clamped to it. The page query then reuses the count's
 * bound values plus the row offset. On a database error the page is marked not ok and its rows are
 * cleared. Its count and clamped page may already be set by then.
 */
#include "core/messaging/history_queries.h"

#include "session/locks.h"
#include "core/messaging/paging.h"
#include "db/db_connection.h"
#include "db/schema.h"
#include "net/error_log.h"

#include <mutex>

namespace messaging {

namespace {

// The values are bound in this order: GardenId, the upper date, the lower date, then the class id
// twice, once as sender and once as receiver. values below follows this order.
const QString kCountSql = QStringLiteral(
    "Select count(*) as num from MsgInfo Where GardenId=? and (intime < ?) and (intime > ? and (MsgId in "
    "(Select MsgId From MsgRelation Where sendid=? or Rvid=?)) )");

// The left join gives one row per relation, so a message with several receivers fills several of
// the 20 rows. The offset is the last bound value.
const QString kPageSql = QStringLiteral(
    "\tSelect m.*,r.sendid,r.SendName,r.Rvid,r.RvName from MsgInfo m left join msgrelation r on m.msgid=r.msgid "
    "Where m.GardenId=? and (intime < ?) and (intime > ?) and (m.MsgId in (Select r.MsgId From MsgRelation Where "
    "r.sendid=? or r.Rvid=?))  order by intime asc limit ?,20");

HistoryRow historyRow(const CDbQuery& q)
{
    HistoryRow row;
    row.MsgId = q.intColumn(QStringLiteral("MsgId"));
    row.msginfo = q.textColumn(QStringLiteral("msginfo"));
    row.intime = q.textColumn(QStringLiteral("intime"));
    row.att = q.textColumn(QStringLiteral("att"));
    row.HttpHost = q.textColumn(QStringLiteral("HttpHost"));
    row.sendid = q.intColumn(QStringLiteral("sendid"), -1);
    row.SendName = q.textColumn(QStringLiteral("SendName"));
    row.Rvid = q.intColumn(QStringLiteral("Rvid"), -1);
    row.RvName = q.textColumn(QStringLiteral("RvName"));
    return row;
}

}  // namespace

HistoryPage LoadHistoryPage(const QString& programDirectory, int gardenId, int classId, const DateBounds& bounds,
                            int page)
{
    HistoryPage result;
    result.page = page;
    std::lock_guard storeLock(session::MessageStoreLock());
    try {
        CDbConnection connection;
        connection.open(ConfigPath(programDirectory));
        const QVariantList values{gardenId, bounds.upper, bounds.lower, classId, classId};
        {
            CDbQuery count = connection.runQuery(kCountSql, values);
            // num is read as text and converted. An empty result counts as 0.
            result.count = count.atEnd() ? 0 : count.textColumn(QStringLiteral("num")).toLongLong();
        }
        result.pageCount = PageCount(result.count, kHistoryPageSize);
        result.page = ClampPage(page, result.pageCount);
        QVariantList pageValues = values;
        pageValues << PageOffset(result.page, kHistoryPageSize);
        for (CDbQuery q = connection.runQuery(kPageSql, pageValues); !q.atEnd(); q.advance())
            result.rows.append(historyRow(q));
        result.ok = true;
    } catch (const CDbException& e) {
        WriteErrorLog(programDirectory, e.errorMessage());
        result.ok = false;
        result.rows.clear();
    }
    return result;
}

}  // namespace messaging
