// The frame of a class's interaction history: the client writes the messages into "his_content"
// and hides "loaddiv" once they are there.
#include "db/db_exception.h"
#include "service/pages/html.h"
#include "service/pages/web_pages.h"

namespace service {

void addMessageHistoryPage(httplib::Server& server, ServiceContext& context)
{
    server.Get("/notice/MessageHistory.aspx", [&context](const httplib::Request& request, httplib::Response& response) {
        bool ok = false;
        const int classId = queryValue(request, "gcid").toInt(&ok);
        QString className;
        if (ok) {
            try {
                ServiceStore::Session session = context.store.session();
                const CDbQuery klass = session->runQuery(QStringLiteral("SELECT name FROM class WHERE id = ?"), {classId});
                if (!klass.atEnd())
                    className = klass.textColumn(QStringLiteral("name"));
            } catch (const CDbException&) {
                // the frame is still useful without the heading
            }
        }
        const QString heading = className.isEmpty() ? QStringLiteral("交互记录") : className + QStringLiteral(" 交互记录");
        sendPage(response, heading,
                 QStringLiteral("<h1>%1</h1>\n<div id=\"loaddiv\">正在加载，请稍候...</div>\n<div id=\"his_content\"></div>")
                     .arg(htmlEscape(heading)));
    });
}

}  // namespace service
