#pragma once
// Small helpers for the web host's pages.
#include <QString>
#include <httplib.h>

namespace service {

QString htmlEscape(const QString& text);
// A whole UTF-8 page with the garden pages' look.
void sendPage(httplib::Response& response, const QString& title, const QString& body, int status = 200);
// A query parameter as text ("" when absent).
QString queryValue(const httplib::Request& request, const char* name);

}  // namespace service
