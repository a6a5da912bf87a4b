/*
 * Turns the Server section of server.ini into a ServerSettings record and pushes it into the
 * session values and the process's connection settings. readServerSettings falls back key by key,
 * letting the file, web and update hosts inherit the service host, then checks each host so that
 * problem names the first unusable one. hostWithPort gives a host an explicit port, and hostUrl
 * and applyServerSettings build on it. applyServerSettings replaces the connection settings shared
 * by the process, so it runs before any transfer.
 */
#include "session/server_settings.h"

#include "session/session_data.h"
#include "http/connection_settings.h"
#include "http/host_address.h"
#include "net/error_log.h"
#include "platform/ini_file.h"

#include <QDir>

namespace session {
namespace {

constexpr int kBuffer = 1024;
const QString kDefaultHost = QStringLiteral("127.0.0.1");
const QString kDefaultNamespace = QStringLiteral("http://tempuri.org/");
// The proxy test signs in with a fixed account unless the installation names another.
const QString kDefaultProxyTestUser = QStringLiteral("岚舟");
const QString kDefaultProxyTestPassword = QStringLiteral("428");

QString value(const QString& path, const QString& key, const QString& fallback)
{
    const QString v = platform::readProfileString(QStringLiteral("Server"), key, QString(), kBuffer, path);
    // An empty entry counts as missing, so a key written with no value still takes the fallback.
    return v.isEmpty() ? fallback : v;
}

QString hostProblem(const QString& key, const QString& host)
{
    QString error;
    // A host that parses yields an empty string; otherwise the parser's error is wrapped together
    // with the key's name for display.
    if (http::parseHost(host, &error))
        return {};
    return QStringLiteral("server.ini 中的 %1 不可用：%2").arg(key, error);
}

}  // namespace

ServerSettings readServerSettings(const QString& programDirectory)
{
    const QString path = programDirectory + QLatin1String("server.ini");
    ServerSettings s;
    s.serviceHost = value(path, QStringLiteral("service_host"), kDefaultHost);
    // These are read after serviceHost, so the other three hosts default to whatever the service
    // host resolved to, whether from the file or from the default.
    s.fileHost = value(path, QStringLiteral("file_host"), s.serviceHost);
    s.webHost = value(path, QStringLiteral("web_host"), s.serviceHost);
    s.updateHost = value(path, QStringLiteral("update_host"), s.serviceHost);
    s.updateKey = value(path, QStringLiteral("update_key"), QString());
    // A relative ca_file is resolved against the program directory and cleaned, so caFile holds
    // either an absolute path or nothing.
    const QString caFile = value(path, QStringLiteral("ca_file"), QString()).trimmed();
    if (!caFile.isEmpty())
        s.caFile = QDir::cleanPath(QDir(programDirectory).absoluteFilePath(caFile));
    s.serviceNamespace = value(path, QStringLiteral("service_namespace"), kDefaultNamespace).trimmed();
    s.proxyTestUser = value(path, QStringLiteral("proxy_test_user"), kDefaultProxyTestUser);
    s.proxyTestPassword = value(path, QStringLiteral("proxy_test_password"), kDefaultProxyTestPassword);
    // The hosts are checked in this order and the loop stops at the first failure. Each pass
    // overwrites problem, so it ends up empty when all four parse and holds only the first failure
    // otherwise.
    for (const auto& [key, host] : {std::pair{"service_host", s.serviceHost}, std::pair{"file_host", s.fileHost},
                                    std::pair{"web_host", s.webHost}, std::pair{"update_host", s.updateHost}}) {
        s.problem = hostProblem(QLatin1String(key), host);
        if (!s.problem.isEmpty())
            break;
    }
    return s;
}

QString hostWithPort(const QString& host)
{
    // An unparsable host is returned unchanged; it is reported through hostProblem instead.
    const std::optional<http::HostAddress> address = http::parseHost(host);
    if (!address)
        return host;
    const QString withPort = address->hasPort
                                 ? address->authority
                                 : address->authority + QLatin1Char(':') + QString::number(http::defaultPort(address->scheme));
    return address->scheme == QLatin1String("https") ? QLatin1String("https://") + withPort : withPort;
}

QString hostUrl(const QString& host, const QString& path)
{
    return http::hostUrl(hostWithPort(host), path);
}

void applyServerSettings(SessionData& s, const ServerSettings& server)
{
    // Only the service gets a full URL; the other hosts are stored as host:port, and paths are
    // joined to them later.
    s.ServiceUrl = hostUrl(server.serviceHost, QStringLiteral("/MasterService.asmx"));
    s.FileHost = hostWithPort(server.fileHost);
    s.WebHost = hostWithPort(server.webHost);
    s.UpdateHost = hostWithPort(server.updateHost);
    s.UpdateKey = server.updateKey;

    http::ConnectionSettings connections;
    connections.caFile = server.caFile;
    connections.soapNamespace = server.serviceNamespace;
    const QString directory = s.ProgramDirectory;
    // The directory is captured by value, so the report does not depend on s still existing when a
    // connection refuses.
    connections.reportRefusal = [directory](const QString& reason, const QString& url) {
        WriteErrorLog(directory, QStringLiteral("安全连接被拒绝：%1（%2）\r\n").arg(reason, url));
    };
    http::setConnectionSettings(std::move(connections));
}

}  // namespace session
