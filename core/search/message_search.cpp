/*
 * Runs a message search against the attached index: filterOf builds the shared FROM and WHERE with
 * their bound values, and readPage lists and orders every match, counts and clamps the page, then
 * reads only that page's messages and their names. FindMessages opens the config, attaches the
 * index and reads inside one transaction; a damaged or incomplete index sets needsIndex, and
 * PrepareAndFind then prepares the index and searches again, at most twice.
 */
#include "core/search/message_search.h"

#include "core/messaging/paging.h"
#include "core/search/search_terms.h"
#include "db/db_connection.h"
#include "db/db_transaction.h"
#include "db/schema.h"
#include "db/search/index_schema.h"
#include "db/search/search_index.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace search {

namespace {

using messaging::MailBox;

// The entry's id lists say whose inbox or outbox holds the message, without a look into MsgRelation.
const QString kReceived = QStringLiteral("instr(e.rvids, ?)>0");
const QString kSent = QStringLiteral("instr(e.sendids, ?)>0");

QString idMark(int id)
{
    // Commas on both sides keep id 12 from matching inside 112 in the entry's id lists.
    return QStringLiteral(",%1,").arg(id);
}

// The FROM and WHERE both statements share, and their values.
struct Filter {
    QString sql;
    QVariantList values;
};

Filter filterOf(const SearchRequest& request, const QStringList& words, Method method)
{
    Filter f;
    // the entries lead (the trigram index picks them), each message is looked up by its row
    f.sql = QStringLiteral(" from idx.entries e cross join MsgInfo m on m.rowid=e.docid where e.gardenid=? and "
                           "m.MsgId=e.msgid and m.GardenId=e.gardenid and m.del<>1");
    f.values << request.gardenId;
    switch (request.scope) {
    case Scope::Inbox:
        f.sql += QStringLiteral(" and ") + kReceived;
        f.values << idMark(request.userId);
        break;
    case Scope::Outbox:
        f.sql += QStringLiteral(" and ") + kSent;
        f.values << idMark(request.userId);
        break;
    case Scope::All:
        f.sql += QStringLiteral(" and (") + kReceived + QStringLiteral(" or ") + kSent + QLatin1Char(')');
        // All binds the user's mark twice, once for each instr() placeholder, in the order they
        // appear.
        f.values << idMark(request.userId) << idMark(request.userId);
        break;
    }
    // A non-indexed method, or words MatchExpression turns into nothing, leaves only the like
    // filters below.
    const QString match = method == Method::Indexed ? MatchExpression(words) : QString();
    if (!match.isEmpty()) {
        f.sql += QStringLiteral(" and e.docid in (select rowid from idx.entries_fts where entries_fts match ?)");
        f.values << match;
    }
    // Every word must appear in at least one entry field: fields are OR-ed, words AND-ed, and each
    // field binds its own copy of the pattern.
    for (const QString& word : words) {
        const QString pattern = LikePattern(word);
        QStringList fields;
        for (const QString& field : kEntryFields) {
            fields << QStringLiteral("e.%1 like ? escape '\\'").arg(field);
            f.values << pattern;
        }
        f.sql += QStringLiteral(" and (") + fields.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    return f;
}

// The name columns of a found message, as the inbox or the outbox shows them.
void fillNames(CDbQuery& relations, SearchHit& hit, int userId)
{
    messaging::MessageRow& row = hit.row;
    bool first = true;
    for (relations.execute({row.msgId}); !relations.atEnd(); relations.advance()) {
        const QString rvId = relations.textColumn(QStringLiteral("Rvid"));
        const QString rvName = relations.textColumn(QStringLiteral("RvName"));
        // In an inbox hit the sender comes from the relation addressed to the user, otherwise from
        // the first relation.
        if (first || (hit.box == MailBox::Inbox && rvId.toLongLong() == userId)) {
            row.sendId = relations.textColumn(QStringLiteral("sendid")).toLongLong();
            row.sendName = relations.textColumn(QStringLiteral("SendName"));
        }
        // An outbox hit lists every receiver, each followed by ';'; an inbox hit shows one
        // receiver, the user once found.
        if (hit.box == MailBox::Outbox) {
            row.rvIds += rvId + QLatin1Char(';');
            row.rvNames += rvName + QLatin1Char(';');
        } else if (first || rvId.toLongLong() == userId) {
            row.rvIds = rvId;
            row.rvNames = rvName;
        }
        if (hit.box == MailBox::Inbox && rvId.toLongLong() == userId)
            break;
        first = false;
    }
}

// One pass finds and orders every match; the count and the page come from that list, and only
// the page's messages are read whole.
void readPage(CDbConnection& db, const SearchRequest& request, const Filter& filter, SearchPage& result)
{
    // The first value binds the received column's instr() in the select list, which comes before
    // the filter's placeholders.
    QVariantList values{idMark(request.userId)};
    values << filter.values;
    QList<std::pair<qlonglong, bool>> matches;  // message, received
    // Newest first, MsgId breaking ties between equal times.
    for (CDbQuery q = db.runQuery(QStringLiteral("select m.MsgId, ") + kReceived + QStringLiteral(" as received") +
                                      filter.sql + QStringLiteral(" order by m.intime desc, m.MsgId desc"),
                                  values);
         !q.atEnd(); q.advance())
        matches.append({q.textColumn(QStringLiteral("MsgId")).toLongLong(),
                        q.textColumn(QStringLiteral("received")) == QLatin1String("1")});
    result.count = matches.size();
    result.pageCount = messaging::PageCount(result.count, messaging::kListPageSize);
    // The page is clamped to what was found: page 7 of 2 pages becomes 2; no matches make it 0.
    result.page = messaging::ClampPage(result.page, result.pageCount);
    if (result.count == 0)
        return;
    CDbQuery message = db.prepareStatement(
        QStringLiteral("select MsgId, msginfo, intime, att, HttpHost, new from MsgInfo where MsgId=? and GardenId=?"));
    CDbQuery relations = db.prepareStatement(
        QStringLiteral("select sendid, SendName, Rvid, RvName from MsgRelation where MsgId=?"));
    // Only the clamped page's slice is read: page 2 takes matches 25 to 49.
    for (const auto& [msgId, received] :
         matches.mid(messaging::PageOffset(result.page, messaging::kListPageSize), messaging::kListPageSize)) {
        message.execute({msgId, request.gardenId});
        // A match with no MsgInfo row for this garden is skipped, so a page can hold fewer than 25
        // rows while count still includes it.
        if (message.atEnd())
            continue;
        SearchHit hit;
        hit.row.msgId = msgId;
        hit.row.text = message.textColumn(QStringLiteral("msginfo"));
        hit.row.intime = message.textColumn(QStringLiteral("intime"));
        hit.row.att = message.textColumn(QStringLiteral("att"));
        hit.row.httpHost = message.textColumn(QStringLiteral("HttpHost"));
        hit.row.unread = message.textColumn(QStringLiteral("new")) == QLatin1String("1");
        hit.box = received ? MailBox::Inbox : MailBox::Outbox;
        fillNames(relations, hit, request.userId);
        result.rows.append(hit);
    }
}

bool isDamage(const CDbException& e)
{
    // Only a corrupt or non-database file counts as damage, which removes the index.
    return e.errorCode() == SQLITE_CORRUPT || e.errorCode() == SQLITE_NOTADB;
}

}  // namespace

QString SearchPage::pageText() const
{
    return messaging::ListPageText(page, pageCount);
}

SearchPage FindMessages(const QString& programDirectory, const SearchRequest& request, int page, Method method)
{
    SearchPage result;
    result.words = SplitWords(request.text);
    result.page = page;
    if (result.words.isEmpty()) {
        result.ok = true;
        result.page = 0;
        return result;
    }
    const QString indexPath = SearchIndexPath(programDirectory);
    // attaching a missing file would make an empty one
    if (!QFileInfo::exists(indexPath)) {
        result.needsIndex = true;
        return result;
    }
    try {
        CDbConnection db;
        db.open(ConfigPath(programDirectory));
        // The index is attached as idx, the schema the filter reads entries and entries_fts from.
        db.runStatement(QStringLiteral("attach database ? as idx"), {indexPath});
        // One read transaction keeps the match pass and the page reads on the same snapshot.
        CDbTransaction read(db);
        readPage(db, request, filterOf(request, result.words, method), result);
        read.commit();
        result.ok = true;
    } catch (const CDbException& e) {
        // No partial page is returned on an error.
        result.rows.clear();
        result.error = e.errorMessage();
        if (isDamage(e))
            RemoveSearchIndex(programDirectory);
        // an index of another version, or one without its tables, is built again too
        result.needsIndex = isDamage(e) || e.errorMessage().contains(QLatin1String("no such"));
    }
    return result;
}

SearchPage PrepareAndFind(const QString& programDirectory, const SearchRequest& request, int page,
                          const IndexProgress& progress, IndexOutcome* prepared)
{
    SearchPage found;
    // At most two rounds: a search that still needs an index after preparing, as when damage
    // removed it, prepares once more; the second result is returned as it is.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const IndexOutcome outcome = PrepareSearchIndex(programDirectory, progress);
        if (prepared)
            *prepared = outcome;
        if (!outcome.ok) {
            // A stopped preparation reports no error text, only the failed outcome.
            found.error = outcome.stopped ? QString() : outcome.error;
            return found;
        }
        found = FindMessages(programDirectory, request, page);
        if (!found.needsIndex)
            break;
    }
    return found;
}

}  // namespace search
