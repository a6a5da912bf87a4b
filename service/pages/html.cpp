#include "service/pages/html.h"

namespace service {

QString htmlEscape(const QString& text)
{
    return text.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;"));
}

void sendPage(httplib::Response& response, const QString& title, const QString& body, int status)
{
    const QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title><style>"
        "body{font-family:'Microsoft YaHei',sans-serif;font-size:13px;margin:12px;color:#333}"
        "h1{font-size:16px;color:#0a6b6e}table{border-collapse:collapse;width:100%}"
        "td,th{border:1px solid #9cc;padding:4px 6px;text-align:left}th{background:#d6f2f3}"
        ".pdiv{border-bottom:1px dashed #ccc;padding:4px 0}.m{padding:2px 8px}"
        // the notice table fits the page: the time and button columns keep their width and one
        // line, the text columns wrap anywhere in what is left
        "#notices{table-layout:fixed}#notices td{overflow-wrap:anywhere}"
        "#notices .t{white-space:nowrap;width:10em}#notices .b{white-space:nowrap;width:4.5em}"
        "</style></head><body>\n%2\n</body></html>\n")
                             .arg(htmlEscape(title), body);
    response.status = status;
    response.set_content(html.toStdString(), "text/html; charset=utf-8");
}

QString queryValue(const httplib::Request& request, const char* name)
{
    return request.has_param(name) ? QString::fromStdString(request.get_param_value(name)) : QString();
}

}  // namespace service
