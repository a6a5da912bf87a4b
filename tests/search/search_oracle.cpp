/*
 * Gives the ids a message search ought to return by working them out with a plain scan, and
 * gathers every page a real search returns, so the tests can compare the two. ScanConfig reads the
 * garden's rows from MsgInfo where del is not 1. It adds each MsgRelation row by MsgId, keeps the
 * messages that fit the scope and contain every word, and sorts them newest first. AllPages calls
 * search::FindMessages one page at a time and joins the ids.
 */
#include "search_oracle.h"

#include "db/db_connection.h"
#include "db/schema.h"

#include <QHash>
#include <algorithm>

namespace {

// Only ASCII A–Z are folded to lower case before the substring test. So "PEANUT" finds "peanut",
// but "É" and "é" still differ.
bool likeContains(const QString& field, const QString& word)
{
    const auto fold = [](QString s) {
        for (QChar& c : s)
            if (c.unicode() >= u'A' && c.unicode() <= u'Z')
                c = QChar(c.unicode() + 32);
        return s;
    };
    return fold(field).contains(fold(word));
}

// One message as the scan sees it: every searchable text in fields, plus flags for whether the
// user received it or sent it.
struct Stored {
    qlonglong msgId = 0;
    QString intime;
    QStringList fields;
    bool received = false;
    bool sent = false;
};

}  // namespace

QList<qlonglong> ScanConfig(const QString& programDirectory, const search::SearchRequest& request)
{
    CDbConnection db;
    db.open(ConfigPath(programDirectory));
    QList<Stored> messages;
    // Maps a MsgId to its positions in messages. It holds a list because a MsgId can appear in
    // more than one stored row.
    QHash<qlonglong, QList<int>> byId;
    for (CDbQuery q = db.runQuery(QStringLiteral("select MsgId, msginfo, intime, att from MsgInfo where GardenId=? "
                                                 "and del<>1"),
                                  {request.gardenId});
         !q.atEnd(); q.advance()) {
        Stored m;
        m.msgId = q.textColumn(QStringLiteral("MsgId")).toLongLong();
        m.intime = q.textColumn(QStringLiteral("intime"));
        m.fields << q.textColumn(QStringLiteral("msginfo"));
        // Each attachment entry ends at ':' and its shown name comes before '|'. Only that part is
        // searched, so "体检表.doc|A1B2C3D4-0000.doc:" adds just "体检表.doc".
        for (const QString& entry : q.textColumn(QStringLiteral("att")).split(QLatin1Char(':'), Qt::SkipEmptyParts))
            m.fields << entry.section(QLatin1Char('|'), 0, 0);
        byId[m.msgId] << int(messages.size());
        messages << m;
    }
    for (CDbQuery q = db.runQuery(QStringLiteral("select MsgId, sendid, SendName, Rvid, RvName from MsgRelation"));
         !q.atEnd(); q.advance()) {
        // A relation row whose MsgId has no kept message gets an empty list and is skipped. When
        // one message has several relation rows, all their names are added and their flags are
        // ORed together.
        for (int i : byId.value(q.textColumn(QStringLiteral("MsgId")).toLongLong())) {
            Stored& m = messages[i];
            m.fields << q.textColumn(QStringLiteral("SendName")) << q.textColumn(QStringLiteral("RvName"));
            m.received |= q.textColumn(QStringLiteral("Rvid")).toLongLong() == request.userId;
            m.sent |= q.textColumn(QStringLiteral("sendid")).toLongLong() == request.userId;
        }
    }
    // simplified() turns any run of whitespace into one space. A blank text gives no words, and
    // the check below then keeps nothing.
    const QStringList words = request.text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<Stored> found;
    for (const Stored& m : messages) {
        const bool inScope = request.scope == search::Scope::Inbox    ? m.received
                             : request.scope == search::Scope::Outbox ? m.sent
                                                                      : m.received || m.sent;
        // Every word must appear in at least one field, but the words need not be in the same
        // field.
        const bool all = std::all_of(words.begin(), words.end(), [&m](const QString& w) {
            return std::any_of(m.fields.begin(), m.fields.end(), [&w](const QString& f) { return likeContains(f, w); });
        });
        if (inScope && all && !words.isEmpty())
            found << m;
    }
    // The intime strings are compared as text, newest first. When two times are equal, the larger
    // id comes first.
    std::sort(found.begin(), found.end(), [](const Stored& a, const Stored& b) {
        return a.intime != b.intime ? a.intime > b.intime : a.msgId > b.msgId;
    });
    QList<qlonglong> ids;
    for (const Stored& m : found)
        ids << m.msgId;
    return ids;
}

QList<qlonglong> AllPages(const QString& programDirectory, const search::SearchRequest& request,
                          search::Method method)
{
    QList<qlonglong> ids;
    for (int page = 1;; ++page) {
        const search::SearchPage found = search::FindMessages(programDirectory, request, page, method);
        // The loop stops on a failed page. It also stops when the page number comes back
        // different, since a request past the end is clamped, and after the last page that
        // pageCount reports.
        if (!found.ok || found.page != page)
            break;
        for (const search::SearchHit& hit : found.rows)
            ids << hit.row.msgId;
        if (page >= found.pageCount)
            break;
    }
    return ids;
}
