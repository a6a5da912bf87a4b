#pragma once
// Calls the demo service's web methods the way the client does, and reads XML replies.
#include "demo_service.h"
#include "net/xml/xml_document.h"

#include <QStringList>

struct ServiceCall {
    bool ok = false;
    QString result;
    QString error;
};

// params: name, value, name, value, …
ServiceCall callService(const DemoService& service, const QString& method, const QStringList& params,
                        bool xmlReply = true, const QString& path = QStringLiteral("/MasterService.asmx"));

// The reply document; an empty one when the call failed.
CXmlDocument replyDocument(const ServiceCall& call);

// The sample garden's principal.
inline const QString kPrincipal = QStringLiteral("qinghe");
inline const QString kPrincipalPassword = QStringLiteral("qh123456");
inline constexpr int kPrincipalId = 5001;
inline constexpr int kGardenId = 1001;


// A plain GET or POST over HTTP: status (0 when no answer) and body.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};
HttpAnswer httpGet(const QString& url);
HttpAnswer httpPost(const QString& url, const QByteArray& body, const QByteArray& contentType);

// Time texts of the message window: days from today, at midnight.
QString dayBound(int daysFromToday);

// Service arguments for a sample garden of this size.
QStringList sampleArguments(int classes, int childrenPerClass, int messages);
