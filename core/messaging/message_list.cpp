/*
 * Reads and changes the local message tables for the inbox and outbox lists. LoadListPage takes
 * MessageStoreLock, opens one read transaction, gets the counts through loadCounts (reused from
 * ListCountCache when the connection gives a content stamp), and then fills one page of rows with
 * fillInbox or fillOutbox. Every statement is bound with the same five filter values from
 * filterValues. Sorting goes by column index through SortExpression and SortOrder::click, and any
 * sort expression outside the fixed column lists is replaced before it reaches orderedPageSql.
 * DeleteMessages, MarkMessageRead and LoadSearchNames each open their own connection and write
 * database errors to the error log.
 */
#include "core/messaging/message_list.h"

#include "session/locks.h"
#include "core/messaging/list_count_cache.h"
#include "core/messaging/message_time.h"
#include "core/messaging/paging.h"
#include "db/db_connection.h"
#include "db/db_transaction.h"
#include "db/schema.h"
#include "net/error_log.h"

#include <array>
#include <mutex>

namespace messaging {

namespace {

// Maps a column index to an ORDER BY expression. The two lists differ only at column 2, which
// sorts by sender name in the inbox and by receiver name in the outbox.
constexpr std::array<const char*, 5> kInboxSort{"new", "att", "r.SendName", "msginfo", "intime"};
constexpr std::array<const char*, 5> kOutboxSort{"new", "att", "r.RvName", "msginfo", "intime"};

// orderedPageSql pastes the sort expression into the statement text, so only these exact strings
// pass. On a mismatch, LoadListPage falls back to the default order.
bool knownSortExpression(MailBox box, const QString& expression)
{
    for (const char* known : box == MailBox::Inbox ? kInboxSort : kOutboxSort)
        if (expression == QLatin1String(known))
            return true;
    return false;
}

// The WHERE values every list query shares: garden, upper bound, lower bound, user, search.
QVariantList filterValues(const ListFilter& filter)
{
    // The values line up with the placeholders of every list and count statement: GardenId, intime
    // < upper, intime > lower, the user id, then the LIKE pattern. The search is wrapped in % so
    // any substring matches, and an empty search becomes "%%".
    const DateBounds bounds = PickerBounds(filter.beginDate, filter.endDate);
    return {filter.gardenId, bounds.upper, bounds.lower, filter.userId,
            QLatin1Char('%') + filter.search + QLatin1Char('%')};
}

// The inbox counts joined rows whose receiver is the user. The outbox counts distinct messages,
// because a message sent to several receivers joins to one relation row per receiver and would
// otherwise be counted once for each.
QString countSql(MailBox box)
{
    return box == MailBox::Inbox
               ? QStringLiteral("select count(1) as num from msginfo m left join msgrelation r on m.msgid=r.msgid "
                                "where GardenId=? and \t\t\t\t   del<>1 and (intime < ?) and (intime > ?) and "
                                "r.Rvid = ? and r.SendName like ?")
               : QStringLiteral("select count(distinct m.msgid) as num from msginfo m left join msgrelation r on "
                                "m.msgid=r.msgid where GardenId=? and \t\t\t\t   del<>1 and (intime < ?) and "
                                "(intime > ?) and r.sendid = ? and r.RvName like ?");
}

// Uses the inbox count's filter and the same five values, with new=1 and an empty E1 added. That
// lets loadCounts bind it with the values it already has; it is only asked for on the inbox.
const QString kUnannouncedSql = QStringLiteral(
    "select count(1) as num from msginfo m left join msgrelation r on m.msgid=r.msgid where GardenId=? and "
    "\t\t\t\t\t   new=1 and m.E1='' and  del<>1 and (intime < ?) and (intime > ?) and r.Rvid = ? and "
    "r.SendName like ?");

// Appends the checked sort and SQLite's "limit offset,count"; the fill functions append those two
// values after the filter values. Example: {"r.SendName", ascending} gives "... order by
// r.SendName asc limit ?,?".
QString orderedPageSql(const QString& head, const SortOrder& sort)
{
    return head + QStringLiteral(" order by ") + sort.expression +
           (sort.ascending ? QStringLiteral(" asc") : QStringLiteral(" desc")) + QStringLiteral(" limit ?,?");
}

QString inboxPageSql(const SortOrder& sort)
{
    // Gives one row per matching relation row, so each inbox row carries the single receiver that
    // is the user.
    return orderedPageSql(QStringLiteral("select distinct m.msgid,msginfo,intime,sendid,att,HttpHost,sendname,rvid,"
                                         "rvname,new from msginfo m left join msgrelation r on m.msgid=r.msgid  where "
                                         "GardenId=? and \t\t\t\t\t   del<>1 and (intime < ?) and (intime > ?) and "
                                         "r.Rvid = ? and r.SendName like ?"),
                          sort);
}

// Selects only the page's message ids, so the limit counts messages rather than relation rows;
// fillOutbox gathers the receivers per id afterwards.
QString outboxIdsSql(const SortOrder& sort)
{
    return orderedPageSql(QStringLiteral("select distinct m.msgid from msginfo m left join msgrelation r on "
                                         "m.msgid=r.msgid  where GardenId=? and \t\t\t\t\t   del<>1 and (intime < ?) "
                                         "and (intime > ?) and  r.sendid = ? and r.RvName like ?"),
                          sort);
}

// Bound with the garden id and a message id; gives the message's own columns, read once per outbox
// row.
const QString kOutboxMessageSql = QStringLiteral(
    "select distinct m.msgid,msginfo,att,HttpHost,intime,sendid,sendname,new from msginfo m left join msgrelation r "
    "on m.msgid=r.msgid  \t\t\t\t\t\t  where GardenId=? and del<>1 and m.msgid=? order by intime desc");
// Same binding as the message statement; gives one row per receiver of the message, which
// fillOutbox concatenates.
const QString kOutboxReceiversSql = QStringLiteral(
    "select m.msgid,msginfo,intime,sendid,sendname,rvid,rvname,new from msginfo m left join msgrelation r on "
    "m.msgid=r.msgid  \t\t\t\t\t\t\t  where GardenId=? and del<>1 and m.msgid=? order by intime desc");

// toLongLong gives 0 for text that is not an integer, so a bad or empty column reads as 0.
qlonglong longColumn(const CDbQuery& q, const QString& name)
{
    return q.textColumn(name).toLongLong();
}

// The columns both lists read from a message row. SQLite names a result column after the table's
// own spelling of it, whatever case the statement used.
MessageRow messageRow(const CDbQuery& q)
{
    MessageRow row;
    row.msgId = longColumn(q, QStringLiteral("MsgId"));
    row.text = q.textColumn(QStringLiteral("msginfo"));
    row.intime = q.textColumn(QStringLiteral("intime"));
    row.sendId = longColumn(q, QStringLiteral("sendid"));
    row.sendName = q.textColumn(QStringLiteral("SendName"));
    row.att = q.textColumn(QStringLiteral("att"));
    row.httpHost = q.textColumn(QStringLiteral("HttpHost"));
    // A row counts as unread only when the stored text is exactly "1".
    row.unread = q.textColumn(QStringLiteral("new")) == QLatin1String("1");
    return row;
}

void fillInbox(CDbConnection& connection, const ListFilter& filter, int offset, QList<MessageRow>& rows)
{
    QVariantList values = filterValues(filter);
    values << offset << kListPageSize;
    // The offset and page size follow the five filter values, matching the "limit ?,?" at the end
    // of the statement.
    for (CDbQuery q = connection.runQuery(inboxPageSql(filter.sort), values); !q.atEnd(); q.advance()) {
        MessageRow row = messageRow(q);
        row.rvIds = q.textColumn(QStringLiteral("Rvid"));
        row.rvNames = q.textColumn(QStringLiteral("RvName"));
        rows.append(row);
    }
}

// Works in two stages: first the page of ids, then each message and its receivers. The two
// statements are prepared once and executed per id, so the rows keep the page's order.
void fillOutbox(CDbConnection& connection, const ListFilter& filter, int offset, QList<MessageRow>& rows)
{
    QVariantList values = filterValues(filter);
    values << offset << kListPageSize;
    QList<qlonglong> ids;
    for (CDbQuery q = connection.runQuery(outboxIdsSql(filter.sort), values); !q.atEnd(); q.advance())
        ids.append(longColumn(q, QStringLiteral("MsgId")));
    CDbQuery message = connection.prepareStatement(kOutboxMessageSql);
    CDbQuery receivers = connection.prepareStatement(kOutboxReceiversSql);
    for (qlonglong id : ids) {
        message.execute({filter.gardenId, id});
        // An id with no matching message row is left out of the page.
        if (message.atEnd())
            continue;
        MessageRow row = messageRow(message);
        // Every receiver id and name is followed by ";", so receivers A and B give "A;B;".
        for (receivers.execute({filter.gardenId, id}); !receivers.atEnd(); receivers.advance()) {
            row.rvIds += receivers.textColumn(QStringLiteral("Rvid")) + QLatin1Char(';');
            row.rvNames += receivers.textColumn(QStringLiteral("RvName")) + QLatin1Char(';');
        }
        rows.append(row);
    }
}

// The count statement lives in its own scope, so it is closed before the unannounced statement
// runs. An empty result reads as 0 for the count and as the text "0" for the unannounced count,
// which stays text.
ListCounts countNow(CDbConnection& connection, const QString& sql, const QVariantList& values, bool withUnannounced)
{
    ListCounts counts;
    {
        CDbQuery count = connection.runQuery(sql, values);
        counts.count = count.atEnd() ? 0 : longColumn(count, QStringLiteral("num"));
    }
    if (withUnannounced) {
        CDbQuery unannounced = connection.runQuery(kUnannouncedSql, values);
        counts.unannounced = unannounced.atEnd() ? QStringLiteral("0") : unannounced.textColumn(QStringLiteral("num"));
    }
    return counts;
}

// The counts as the statements give them, taken from the cache while the file is unchanged.
// The caller holds a read transaction on connection.
ListCounts loadCounts(CDbConnection& connection, const QString& file, const ListFilter& filter, bool withUnannounced)
{
    const QString sql = countSql(filter.box);
    const QVariantList values = filterValues(filter);
    // the first read takes the transaction's read lock, which the stamp needs
    connection.runQuery(QStringLiteral("select count(1) from sqlite_master"));
    // Without a stamp the counts cannot be matched to the content, so they are counted directly
    // and not cached.
    const std::optional<ContentStamp> stamp = connection.contentStamp();
    if (!stamp)
        return countNow(connection, sql, values, withUnannounced);
    // The key joins the file, the statement text and the values. The unannounced statement is
    // appended when it is asked for, so entries with and without that count never share a key.
    const QString key = ListCountKey(file, withUnannounced ? sql + kUnannouncedSql : sql, values);
    if (const std::optional<ListCounts> kept = ListCountCache::instance().find(key, *stamp))
        return *kept;
    // On a miss, the fresh counts are kept under the stamp read in this same transaction.
    const ListCounts counts = countNow(connection, sql, values, withUnannounced);
    ListCountCache::instance().keep(key, *stamp, counts);
    return counts;
}

}  // namespace

QString SortExpression(MailBox box, int column)
{
    const auto& columns = box == MailBox::Inbox ? kInboxSort : kOutboxSort;
    // Any column outside 0..4, such as -1 or 5, sorts by "intime".
    return QLatin1String(column >= 0 && column < int(columns.size()) ? columns[size_t(column)] : "intime");
}

void SortOrder::click(MailBox box, int column)
{
    const QString clicked = SortExpression(box, column);
    // Example: starting from intime descending, a click on column 4 gives intime ascending; a
    // later click on column 0 gives "new" descending.
    if (clicked == expression) {
        ascending = !ascending;
    } else {
        expression = clicked;
        ascending = false;
    }
}

QDate DefaultBeginDate(MailBox box, const QDate& endDate)
{
    return endDate.addDays(-daysBack(box));
}

QString ListPage::pageText() const
{
    return ListPageText(page, pageCount);
}

bool ListPage::previousEnabled() const
{
    return PreviousEnabled(page);
}

bool ListPage::nextEnabled() const
{
    return NextEnabled(page, pageCount);
}

ListPage LoadListPage(const QString& programDirectory, const ListFilter& requested, int page, bool countUnannounced)
{
    // Works on a copy, so the caller's filter keeps its sort even when an unknown expression is
    // replaced by the default (intime, newest first).
    ListFilter filter = requested;
    if (!knownSortExpression(filter.box, filter.sort.expression))
        filter.sort = SortOrder{};
    ListPage result;
    result.page = page;
    // The lock is held for the whole read, including the count cache lookup.
    std::lock_guard storeLock(session::MessageStoreLock());
    try {
        CDbConnection connection;
        connection.open(ConfigPath(programDirectory));
        // one read transaction: the counts, kept or counted, and the page see the same content
        CDbTransaction reading(connection);
        // The unannounced count is taken only for the inbox, even when asked for, since its
        // statement filters on the user as receiver.
        const ListCounts counts = loadCounts(connection, ConfigPath(programDirectory), filter,
                                             countUnannounced && filter.box == MailBox::Inbox);
        result.count = counts.count;
        result.unannounced = counts.unannounced;
        result.pageCount = PageCount(result.count, kListPageSize);
        // The page is clamped against the fresh count before the offset is computed, so the offset
        // always comes from the clamped page.
        result.page = ClampPage(page, result.pageCount);
        const int offset = PageOffset(result.page, kListPageSize);
        if (filter.box == MailBox::Inbox)
            fillInbox(connection, filter, offset, result.rows);
        else
            fillOutbox(connection, filter, offset, result.rows);
        reading.commit();
        result.ok = true;
    } catch (const CDbException& e) {
        WriteErrorLog(programDirectory, e.errorMessage());
        result.ok = false;
    }
    return result;
}

bool DeleteMessages(const QString& programDirectory, MailBox box, const QList<qlonglong>& msgIds)
{
    // Returns before opening the database. With no ids, the inbox branch would otherwise leave
    // nothing after "Where ".
    if (msgIds.isEmpty())
        return true;
    try {
        CDbConnection connection;
        connection.open(ConfigPath(programDirectory));
        CDbTransaction transaction(connection);
        // The inbox marks all ids in one statement: ids 7 and 9 give "Update MsgInfo Set del=1
        // Where MsgId=? or MsgId=?".
        if (box == MailBox::Inbox) {
            QString sql = QStringLiteral("Update MsgInfo Set del=1 Where ");
            QVariantList values;
            for (qlonglong id : msgIds) {
                sql += QStringLiteral("MsgId=? or ");
                values << id;
            }
            // Removes the trailing " or " left by the last id.
            sql.chop(4);
            connection.runStatement(sql, values);
        } else {
            // The outbox runs one prepared update per id, inside the same transaction as the inbox
            // branch would.
            CDbQuery mark = connection.prepareStatement(QStringLiteral("Update MsgInfo Set del=1 Where MsgId=?"));
            for (qlonglong id : msgIds)
                mark.execute({id});
        }
        transaction.commit();
        return true;
    } catch (const CDbException& e) {
        WriteErrorLog(programDirectory, e.errorMessage());
        return false;
    }
}

bool MarkMessageRead(const QString& programDirectory, qlonglong msgId)
{
    std::lock_guard storeLock(session::MessageStoreLock());
    try {
        CDbConnection connection;
        connection.open(ConfigPath(programDirectory));
        // A single statement without a transaction. An id that matches no row changes nothing and
        // still returns true.
        connection.runStatement(QStringLiteral("Update MsgInfo Set new=0 Where MsgId=?"), {msgId});
        return true;
    } catch (const CDbException& e) {
        WriteErrorLog(programDirectory, e.errorMessage());
        return false;
    }
}

QList<PersonName> LoadSearchNames(const QString& programDirectory)
{
    QList<PersonName> names;
    try {
        CDbConnection connection;
        connection.open(ConfigPath(programDirectory));
        // UNION drops duplicate id and name pairs across the two tables. The columns are renamed
        // so both halves read as id and name.
        for (CDbQuery q = connection.runQuery(QStringLiteral("select BabyId as id ,BabyName as name from babyinfo b "
                                                             "UNION SELECT TeacherId as id ,name FROM  teacherinfo t"));
             !q.atEnd(); q.advance())
            names.append({longColumn(q, QStringLiteral("id")), q.textColumn(QStringLiteral("name"))});
    } catch (const CDbException& e) {
        // Names read before the error are still returned.
        WriteErrorLog(programDirectory, e.errorMessage());
        // the search box works without completion
    }
    return names;
}

QStringList SearchNameList(const QList<PersonName>& names)
{
    QStringList list;
    // Keeps the input order and any duplicate names.
    for (const PersonName& n : names)
        list << n.name;
    return list;
}

}  // namespace messaging
