#include "service_client.h"

#include "http/socket_webservice.h"


ServiceCall callService(const DemoService& service, const QString& method, const QStringList& params, bool xmlReply,
                        const QString& path)
{
    CSocketWebservice client;
    client.SetURL(service.url(path), 0, {}, {}, {}, {});
    client.SetTotalTimeOut(30000);
    client.HaveSpecialSignal();
    ServiceCall call;
    call.ok = client.TestWebFun(call.result, params.constData(), int(params.size()), method, xmlReply);
    call.error = client.GetWebServiceLastError();
    return call;
}

CXmlDocument replyDocument(const ServiceCall& call)
{
    return call.ok ? CXmlDocument(call.result) : CXmlDocument();
}
