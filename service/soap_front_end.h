#pragma once
// The SOAP front end: reads a request envelope, dispatches to the method table of its
// path, and writes the reply envelope or a fault, in the style of an .asmx service.
#include "service/fault_injection.h"
#include "service/web_method.h"

#include <httplib.h>
#include <map>

namespace service {

class SoapFrontEnd {
public:
    explicit SoapFrontEnd(FaultInjector& faults, QString ns = QStringLiteral("http://tempuri.org/"));

    // Adds a method to the service at path (e.g. "/MasterService.asmx").
    void addMethod(const QString& path, WebMethod method);
    // Routes every path that has methods to this front end.
    void mount(httplib::Server& server);

    // The reply envelope of a result (value or fault), as sent.
    std::string replyEnvelope(const QString& method, const MethodResult& result) const;

private:
    void handle(const QString& path, const httplib::Request& request, httplib::Response& response);

    FaultInjector& faults_;
    QString namespace_;
    std::map<QString, std::map<QString, WebMethod>> services_;  // path → name → method
};

// Escapes text for element content the way the service's own serializer does.
QString escapeXml(const QString& text);

}  // namespace service
