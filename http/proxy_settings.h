#pragma once
// The proxy a connection goes through, as the proxy dialog stores it.
#include <QString>
#include <curl/curl.h>

enum ProxyKind {
    PROXY_NONE = 0,
    PROXY_HTTP_TUNNEL = 1,   // HTTP proxy, requests tunnelled with CONNECT
    PROXY_HTTP_FORWARD = 2,  // HTTP proxy forwarding plain requests
    PROXY_SOCKS5 = 3,
};

struct ProxySettings {
    int kind = PROXY_NONE;
    QString address;
    QString port;  // decimal text
    QString user;
    QString password;
};

namespace http_detail {

// Sets the proxy options of a prepared handle; kind 0 also keeps the environment's proxy
// variables out. False (with a reason) when a proxy is asked for but address or port is unusable.
bool applyProxy(CURL* easy, const ProxySettings& proxy, QString& error);

}  // namespace http_detail
