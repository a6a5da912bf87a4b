/*
 * Reads the Server section of server.ini into a ServerSettings, filling empty or absent keys with
 * defaults, and builds host:port strings and http URLs from a host. The service host is read first
 * because the file, web and update hosts fall back to it.
 */
#include "app/server_settings.h"

#include "platform/ini_file.h"

namespace app {
namespace {

constexpr int kBuffer = 1024;
const QString kDefaultHost = QStringLiteral("127.0.0.1");
// The proxy test signs in with a fixed account unless the installation names another.
const QString kDefaultProxyTestUser = QStringLiteral("岚舟");
const QString kDefaultProxyTestPassword = QStringLiteral("428");

QString value(const QString& path, const QString& key, const QString& fallback)
{
    const QString v = platform::readProfileString(QStringLiteral("Server"), key, QString(), kBuffer, path);
    // An empty value counts as absent, so a key written as blank still gets its fallback.
    return v.isEmpty() ? fallback : v;
}

}  // namespace

ServerSettings readServerSettings(const QString& programDirectory)
{
    const QString path = programDirectory + QLatin1String("server.ini");
    ServerSettings s;
    s.serviceHost = value(path, QStringLiteral("service_host"), kDefaultHost);
    s.fileHost = value(path, QStringLiteral("file_host"), s.serviceHost);
    s.webHost = value(path, QStringLiteral("web_host"), s.serviceHost);
    s.updateHost = value(path, QStringLiteral("update_host"), s.serviceHost);
    s.updateKey = value(path, QStringLiteral("update_key"), QString());
    s.proxyTestUser = value(path, QStringLiteral("proxy_test_user"), kDefaultProxyTestUser);
    s.proxyTestPassword = value(path, QStringLiteral("proxy_test_password"), kDefaultProxyTestPassword);
    return s;
}

QString hostWithPort(const QString& host)
{
    // an IPv6 literal keeps its brackets: "[::1]" or "[::1]:8080"
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    const int bracket = host.lastIndexOf(QLatin1Char(']'));
    // Only a colon after the last bracket counts as a port: "[::1]" gives colon 3 and bracket 4,
    // so ":80" is added; "[::1]:8080" gives 5 over 4 and is kept as it is.
    if (colon > bracket)
        return host;
    return host + QLatin1String(":80");
}

QString hostUrl(const QString& host, const QString& path)
{
    return QLatin1String("http://") + hostWithPort(host) + path;
}

}  // namespace app
