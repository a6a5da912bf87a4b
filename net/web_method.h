#pragma once
// The web methods the client calls, and the calling pattern every call site follows.
#include "http/socket_webservice.h"

#include <QString>
#include <QStringList>
#include <array>

struct WebMethodInfo {
    const char* name;
    const char* path;  // on the service host, e.g. "/MasterService.asmx"
    std::array<const char*, 3> parameters;
    int parameterCount;
    bool xmlReply;       // the reply is an XML document; otherwise one value compared as text
    bool specialSignal;  // HaveSpecialSignal() before the call (all but the proxy test)
};

namespace WebMethods {
inline constexpr WebMethodInfo NewMasterLogin{
    "NewMasterLogin", "/MasterService.asmx", {"uname", "spass", "lastupdatetime"}, 3, true, true};
inline constexpr WebMethodInfo GetAllMessageListXml2{
    "GetAllMessageListXml2", "/MasterService.asmx", {"userid", "start", "end"}, 3, true, true};
inline constexpr WebMethodInfo NewMasterSendMsg{"NewMasterSendMsg", "/MasterService.asmx", {"xml"}, 1, false, true};
inline constexpr WebMethodInfo GetSRecordsByGidXml{
    "GetSRecordsByGidXml", "/MasterService.asmx", {"gid", "start", "end"}, 3, true, true};
inline constexpr WebMethodInfo GetNMTPecrentByGid{"GetNMTPecrentByGid", "/MasterService.asmx", {"gid"}, 1, true, true};
inline constexpr WebMethodInfo EditMsPass2{
    "EditMsPass2", "/MasterService.asmx", {"uname", "spass", "newspass"}, 3, false, true};
inline constexpr WebMethodInfo StudentLogin{"StudentLogin", "/StudentService.asmx", {"uname", "pass"}, 2, false, false};

inline constexpr std::array<const WebMethodInfo*, 7> All{&NewMasterLogin,      &GetAllMessageListXml2, &NewMasterSendMsg,
                                                         &GetSRecordsByGidXml, &GetNMTPecrentByGid,    &EditMsPass2,
                                                         &StudentLogin};
}  // namespace WebMethods

// Where and how the service is reached: ServiceUrl and the proxy values of the session.
struct ServiceEndpoint {
    QString serviceUrl;
    int useProxy = 0;
    QString proxyAdd;
    QString proxyPort;
    QString proxyUser;
    QString proxyPassword;
};

// The method's address: the service address with the method's path.
QString WebMethodUrl(const QString& serviceUrl, const WebMethodInfo& method);

// One call on client (which a window may hold to CloseConnect() it): sets the address, builds
// the (name, value) list from values in the method's order, calls. True: reply holds the
// result text. False: error holds the reason.
bool CallWebMethod(CSocketWebservice& client, const ServiceEndpoint& endpoint, const WebMethodInfo& method,
                   const QStringList& values, QString& reply, QString& error);

// The same for a method with an XML reply, its result handed to sink while it arrives.
bool CallWebMethodStreamed(CSocketWebservice& client, const ServiceEndpoint& endpoint, const WebMethodInfo& method,
                           const QStringList& values, http_detail::SoapResultSink& sink, QString& error);
