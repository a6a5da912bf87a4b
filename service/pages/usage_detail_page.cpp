// The detail behind a usage count: one line per thing the count counted, for a class (t=1) or a
// child (t=2) and a kind (ct: 0 family downloads, 1 family uploads, 2 photos, 3 videos, 4 messages).
#include "db/db_exception.h"
#include "service/pages/html.h"
#include "service/pages/web_pages.h"
#include "service/store/activity_kind.h"
#include "service/store/time_text.h"

namespace service {
namespace {

// The values are the t query parameter as sent: 1 picks a class, 2 a child, and parse turns away
// any other number.
enum RowKind { ClassRow = 1, ChildRow = 2 };

// A checked request: id names the class or child, detail is the ct index into kDetailNames, and
// begin and end are rewritten by timeText so they compare against stored times in one text form.
struct DetailRequest {
    int id = 0;
    RowKind kind = ClassRow;
    int detail = 0;
    QString begin;
    QString end;
};

const QStringList kDetailNames = {QStringLiteral("家长下载"), QStringLiteral("家长上传"), QStringLiteral("照片"),
                                  QStringLiteral("视频"), QStringLiteral("消息")};
// Activity kinds for ct 0 to 3 only; ct 4 goes to messageRows, so this array is never indexed with
// 4.
const ActivityKind kDetailKinds[] = {ActivityKind::ParentDownload, ActivityKind::ParentUpload,
                                     ActivityKind::TeacherPhoto, ActivityKind::TeacherVideo};

std::optional<DetailRequest> parse(const httplib::Request& request)
{
    bool idOk = false;
    bool kindOk = false;
    bool detailOk = false;
    DetailRequest detail;
    detail.id = queryValue(request, "id").toInt(&idOk);
    const int kind = queryValue(request, "t").toInt(&kindOk);
    detail.detail = queryValue(request, "ct").toInt(&detailOk);
    const std::optional<QDateTime> begin = parseTimeText(queryValue(request, "begin"));
    const std::optional<QDateTime> end = parseTimeText(queryValue(request, "end"));
    // Every value must be present and parse, t must be 1 or 2 and ct must be below the count of
    // kDetailNames, so ct=5 or t=3 gives nullopt and a 400 page.
    if (!idOk || !kindOk || !detailOk || (kind != ClassRow && kind != ChildRow) || detail.detail < 0 ||
        detail.detail >= kDetailNames.size() || !begin || !end)
        return std::nullopt;
    detail.kind = RowKind(kind);
    detail.begin = timeText(*begin);
    detail.end = timeText(*end);
    return detail;
}

QString activityRows(CDbConnection& db, const DetailRequest& d)
{
    // Only one of two fixed clauses is appended to the SQL; the id itself is always bound, as the
    // last parameter.
    const QString scope = d.kind == ClassRow ? QStringLiteral("a.class_id = ?") : QStringLiteral("a.child_id = ?");
    QString rows;
    // The range is half open, at >= begin and at < end, so a row stamped exactly at end belongs to
    // the next range; ties in time are ordered by id.
    for (CDbQuery a = db.runQuery(QStringLiteral("SELECT a.at, a.note, c.name FROM activity a JOIN child c ON "
                                                 "c.id = a.child_id WHERE a.kind = ? AND a.at >= ? AND a.at < ? AND ") +
                                      scope + QStringLiteral(" ORDER BY a.at, a.id"),
                                  {int(kDetailKinds[d.detail]), d.begin, d.end, d.id});
         !a.atEnd(); a.advance())
        rows += QStringLiteral("<tr class=\"item\"><td>%1</td><td>%2</td><td>%3</td></tr>\n")
                    .arg(htmlEscape(replyTimeText(a.textColumn(QStringLiteral("at")))),
                         htmlEscape(a.textColumn(QStringLiteral("name"))), htmlEscape(a.textColumn(QStringLiteral("note"))));
    return QStringLiteral("<tr><th>时间</th><th>孩子</th><th>内容</th></tr>\n") + rows;
}

// The messages a child's family, or anyone of a class, sent or received.
QString messageRows(CDbConnection& db, const DetailRequest& d)
{
    // Numbered parameters let ?1 appear several times: for a class it stands for the class's
    // children, its teachers and the class id itself, which a class-wide message lists as its
    // receiver; for a child it is only the child's id.
    const QString members = d.kind == ClassRow
                                ? QStringLiteral("SELECT id FROM child WHERE class_id = ?1 UNION SELECT id FROM teacher "
                                                 "WHERE class_id = ?1 UNION SELECT ?1")
                                : QStringLiteral("SELECT ?1");
    QString rows;
    // A message counts when its sender is a member or any of its receiver rows names one; the
    // subquery sits inside IN, so each message row comes out once even when several members match.
    for (CDbQuery m = db.runQuery(QStringLiteral("SELECT m.* FROM message m WHERE m.in_time >= ?2 AND m.in_time < ?3 "
                                                 "AND (m.sender_id IN (%1) OR m.id IN (SELECT message_id FROM receiver "
                                                 "WHERE receiver_id IN (%1))) ORDER BY m.in_time, m.id")
                                      .arg(members),
                                  {d.id, d.begin, d.end});
         !m.atEnd(); m.advance())
        rows += QStringLiteral("<tr class=\"item\"><td>%1</td><td>%2</td><td>%3</td></tr>\n")
                    .arg(htmlEscape(replyTimeText(m.textColumn(QStringLiteral("in_time")))),
                         htmlEscape(m.textColumn(QStringLiteral("sender_name"))),
                         htmlEscape(m.textColumn(QStringLiteral("text"))));
    return QStringLiteral("<tr><th>时间</th><th>发送人</th><th>内容</th></tr>\n") + rows;
}

void handle(ServiceContext& context, const httplib::Request& request, httplib::Response& response)
{
    const std::optional<DetailRequest> d = parse(request);
    if (!d)
        return sendPage(response, QStringLiteral("参数错误"),
                        QStringLiteral("<p>需要参数 id、t（1 班级，2 孩子）、ct（0 到 4）、begin 和 end。</p>"), 400);
    try {
        ServiceStore::Session session = context.store.session();
        const CDbQuery who = session->runQuery(d->kind == ClassRow ? QStringLiteral("SELECT name FROM class WHERE id = ?")
                                                                   : QStringLiteral("SELECT name FROM child WHERE id = ?"),
                                               {d->id});
        // An unknown id gives no row and an empty name; the page is still sent, titled with the
        // kind alone.
        const QString name = who.atEnd() ? QString() : who.textColumn(QStringLiteral("name"));
        // ct 4 reads the message table; every other ct reads activity rows of the matching kind.
        const QString rows = d->detail == 4 ? messageRows(session.db(), *d) : activityRows(session.db(), *d);
        const QString title = QStringLiteral("%1 %2明细").arg(name, kDetailNames[d->detail]);
        sendPage(response, title,
                 QStringLiteral("<h1>%1</h1>\n<p>%2 至 %3</p>\n<table id=\"detail\">%4</table>")
                     .arg(htmlEscape(title), htmlEscape(replyTimeText(d->begin)), htmlEscape(replyTimeText(d->end)), rows));
    } catch (const CDbException& e) {
        // Any database failure while building the page becomes a 500 page carrying the escaped
        // error text.
        sendPage(response, QStringLiteral("错误"), htmlEscape(e.errorMessage()), 500);
    }
}

}  // namespace

void addUsageDetailPage(httplib::Server& server, ServiceContext& context)
{
    // The handler keeps a reference to context, so context must outlive the server.
    server.Get("/notice/History.aspx", [&context](const httplib::Request& request, httplib::Response& response) {
        handle(context, request, response);
    });
}

}  // namespace service
