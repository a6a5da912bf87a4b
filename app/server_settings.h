#pragma once
// server.ini in the program directory, section "Server": where the service, files, pages and
// updates live. Written by an installer (or the demo run command).
#include <QString>

namespace app {

struct ServerSettings {
    QString serviceHost;  // each "host" or "host:port"
    QString fileHost;
    QString webHost;
    QString updateHost;
    QString updateKey;
    QString proxyTestUser;
    QString proxyTestPassword;
};

ServerSettings readServerSettings(const QString& programDirectory);

// "host" → "host:80"; "host:port" stays.
QString hostWithPort(const QString& host);

// "http://" + host:port + path.
QString hostUrl(const QString& host, const QString& path);

}  // namespace app
