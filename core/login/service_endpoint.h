#pragma once
// Where every call goes: the service address and the proxy values of the session.
#include "session/session_data.h"
#include "net/web_method.h"

namespace login {

inline ServiceEndpoint endpointOf(const session::SessionData& s)
{
    return ServiceEndpoint{s.ServiceUrl, s.UseProxy, s.ProxyAdd, s.ProxyPort, s.ProxyUser, s.ProxyPassword};
}

}  // namespace login
