// Notice management. Every change answers the list again with a script alert saying what happened.
#include "db/db_exception.h"
#include "service/pages/html.h"
#include "service/pages/web_pages.h"
#include "service/store/time_text.h"

namespace service {
namespace {

// Both GET and POST are served at this one path: GET shows the list, and POST first applies a
// change.
const char* const kPath = "/notice/gardenmaster.aspx";

// Without a numeric gid, the garden with the smallest id is used.
int gardenOf(CDbConnection& db, const httplib::Request& request)
{
    bool ok = false;
    const int gid = queryValue(request, "gid").toInt(&ok);
    if (ok)
        return gid;
    const CDbQuery first = db.runQuery(QStringLiteral("SELECT min(id) AS id FROM garden"));
    return first.intColumn(QStringLiteral("id"));
}

// A result that the page tells with alert(), whose caption the browser chooses.
QString alertScript(const QString& text)
{
    // No script at all when there is nothing to tell, as on a GET.
    if (text.isEmpty())
        return {};
    QString js = text;
    // Backslashes are escaped first so the ones added for quotes are not doubled. Quotes are
    // escaped to stay inside the JavaScript string, and < becomes \x3c so the text cannot close
    // the script element. For example, a'b<c becomes a\'b\x3cc.
    js.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'")).replace(u'<', QStringLiteral("\\x3c"));
    return QStringLiteral("<script>window.onload=function(){alert('%1');};</script>").arg(js);
}

// Newest first by id. Every stored value is HTML-escaped, and each row carries its own delete form
// that posts the notice id.
QString noticeList(CDbConnection& db, int gardenId)
{
    QString rows;
    for (CDbQuery n = db.runQuery(QStringLiteral("SELECT * FROM notice WHERE garden_id = ? ORDER BY id DESC"), {gardenId});
         !n.atEnd(); n.advance())
        rows += QStringLiteral("<tr class=\"notice\"><td>%1</td><td>%2</td><td class=\"t\">%3</td><td class=\"b\">"
                               "<form method=\"post\">"
                               "<input type=\"hidden\" name=\"action\" value=\"delete\"><input type=\"hidden\" "
                               "name=\"id\" value=\"%4\"><button type=\"submit\" onclick=\"return confirm('确定要删除这条公告吗？');\">"
                               "删除</button></form></td></tr>\n")
                    .arg(htmlEscape(n.textColumn(QStringLiteral("title"))), htmlEscape(n.textColumn(QStringLiteral("body"))),
                         htmlEscape(replyTimeText(n.textColumn(QStringLiteral("created")))))
                    .arg(n.intColumn(QStringLiteral("id")));
    // The placeholder row spans all four columns.
    if (rows.isEmpty())
        rows = QStringLiteral("<tr><td colspan=\"4\">还没有公告</td></tr>");
    return QStringLiteral("<table id=\"notices\"><tr><th>标题</th><th>内容</th><th class=\"t\">发布时间</th>"
                          "<th class=\"b\"></th></tr>\n%1</table>")
        .arg(rows);
}

QString addForm()
{
    return QStringLiteral(
        "<form method=\"post\" id=\"add\"><input type=\"hidden\" name=\"action\" value=\"add\">"
        "<p>标题：<input name=\"title\" maxlength=\"50\" size=\"40\"></p>"
        "<p>内容：<textarea name=\"body\" rows=\"4\" cols=\"60\" maxlength=\"1000\"></textarea></p>"
        "<p><button type=\"submit\">发布公告</button></p></form>");
}

// Applies a posted change; the text to alert.
QString applyChange(CDbConnection& db, int gardenId, const httplib::Request& request)
{
    // Posted form fields are read through queryValue, the same way as query parameters.
    const QString action = queryValue(request, "action");
    if (action == u"add") {
        const QString title = queryValue(request, "title").trimmed();
        const QString body = queryValue(request, "body").trimmed();
        if (title.isEmpty())
            return QStringLiteral("请输入公告标题");
        // Title and body are cut to 50 and 1000 characters, the form's maxlength values, because a
        // client can post longer text. The body may be empty.
        db.runStatement(QStringLiteral("INSERT INTO notice (garden_id, title, body, created) VALUES (?, ?, ?, ?)"),
                        {gardenId, title.left(50), body.left(1000), timeText(QDateTime::currentDateTime())});
        return QStringLiteral("公告发布成功");
    }
    if (action == u"delete") {
        bool ok = false;
        const int id = queryValue(request, "id").toInt(&ok);
        if (ok)
            db.runStatement(QStringLiteral("DELETE FROM notice WHERE id = ? AND garden_id = ?"), {id, gardenId});
        return ok ? QStringLiteral("公告已删除") : QStringLiteral("没有找到这条公告");
    }
    return QStringLiteral("不支持的操作");
}

// One session serves the change and the relisting, so the list shown already includes the change
// just made. A store failure anywhere replaces the whole page with a 500 page showing the escaped
// error message.
void handle(ServiceContext& context, const httplib::Request& request, httplib::Response& response, bool posted)
{
    try {
        ServiceStore::Session session = context.store.session();
        const int gardenId = gardenOf(session.db(), request);
        const QString said = posted ? applyChange(session.db(), gardenId, request) : QString();
        sendPage(response, QStringLiteral("公告管理"),
                 QStringLiteral("<h1>公告管理</h1>\n%1\n<h1>发布新公告</h1>\n%2\n%3")
                     .arg(noticeList(session.db(), gardenId), addForm(), alertScript(said)));
    } catch (const CDbException& e) {
        sendPage(response, QStringLiteral("错误"), htmlEscape(e.errorMessage()), 500);
    }
}

}  // namespace

void addNoticePage(httplib::Server& server, ServiceContext& context)
{
    server.Get(kPath, [&context](const httplib::Request& request, httplib::Response& response) {
        handle(context, request, response, false);
    });
    server.Post(kPath, [&context](const httplib::Request& request, httplib::Response& response) {
        handle(context, request, response, true);
    });
}

}  // namespace service
