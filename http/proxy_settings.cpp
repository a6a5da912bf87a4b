/*
 * Turns the stored proxy settings into libcurl options for one handle. It checks the kind, address
 * and port first, so an unusable entry fails with a reason before any option is set.
 */
#include "http/proxy_settings.h"

namespace http_detail {

bool applyProxy(CURL* easy, const ProxySettings& proxy, QString& error)
{
    if (proxy.kind == PROXY_NONE) {
        // An empty proxy string makes libcurl ignore the proxy environment variables for this
        // handle.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        return true;
    }
    if (proxy.kind < PROXY_HTTP_TUNNEL || proxy.kind > PROXY_SOCKS5) {
        error = QStringLiteral("未知的代理类型 %1").arg(proxy.kind);
        return false;
    }
    // the type comes from the kind alone: a scheme typed into the address must not change it
    QString host = proxy.address.trimmed();
    const qsizetype scheme = host.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        host = host.mid(scheme + 3);
    while (host.endsWith(u'/'))
        host.chop(1);
    // What remains must be a bare host; a path, a user part or a space makes it invalid.
    if (host.isEmpty() || host.contains(u'/') || host.contains(u'@') || host.contains(u' ')) {
        error = QStringLiteral("代理服务器地址 \"%1\" 无效").arg(proxy.address);
        return false;
    }
    bool ok = false;
    const uint port = proxy.port.trimmed().toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        error = QStringLiteral("代理服务器端口 \"%1\" 无效").arg(proxy.port);
        return false;
    }
    // A bare IPv6 address gets brackets, so "::1" becomes "[::1]" and its colons are not read as a
    // port.
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']';
    curl_easy_setopt(easy, CURLOPT_PROXY, host.toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_PROXYPORT, long(port));
    // The SOCKS5 HOSTNAME type has the proxy resolve names. Both HTTP kinds use the HTTP type and
    // differ only in the tunnel flag.
    curl_easy_setopt(easy, CURLOPT_PROXYTYPE,
                     long(proxy.kind == PROXY_SOCKS5 ? CURLPROXY_SOCKS5_HOSTNAME : CURLPROXY_HTTP));
    curl_easy_setopt(easy, CURLOPT_HTTPPROXYTUNNEL, long(proxy.kind == PROXY_HTTP_TUNNEL));
    if (!proxy.user.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxy.user.toUtf8().constData());
        curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxy.password.toUtf8().constData());
        curl_easy_setopt(easy, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
    }
    return true;
}

}  // namespace http_detail
