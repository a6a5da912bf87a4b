#pragma once
// The web methods of the principal's service and the proxy test's student service.
#include "service/methods/service_context.h"
#include "service/soap_front_end.h"

namespace service {

inline const QString kMasterServicePath = QStringLiteral("/MasterService.asmx");
inline const QString kStudentServicePath = QStringLiteral("/StudentService.asmx");

// "NewMasterLogin" (uname, spass, lastupdatetime)
void addLoginMethod(SoapFrontEnd& soap, ServiceContext& context);
// "EditMsPass2" (uname, spass, newspass) and "StudentLogin" (uname, pass)
void addAccountMethods(SoapFrontEnd& soap, ServiceContext& context);
// "GetAllMessageListXml2" (userid, start, end)
void addMessageListMethod(SoapFrontEnd& soap, ServiceContext& context);
// "NewMasterSendMsg" (xml)
void addSendMessageMethod(SoapFrontEnd& soap, ServiceContext& context);
// "GetSRecordsByGidXml" (gid, start, end) and "GetNMTPecrentByGid" (gid)
void addStatisticsMethods(SoapFrontEnd& soap, ServiceContext& context);

// Adds a method whose handler works on the context. A handler whose store fails answers a SOAP
// fault rather than taking the service down.
using ContextHandler = MethodResult (*)(ServiceContext&, const MethodCall&);
void addContextMethod(SoapFrontEnd& soap, ServiceContext& context, const QString& path, const QString& name,
                      const QStringList& parameters, ContextHandler handler);

}  // namespace service
