#pragma once
// server.ini in the program directory, section "Server": where the service, files, pages and
// updates live. Written by an installer (or the demo run command).
#include <QString>

namespace session {

struct SessionData;

struct ServerSettings {
    QString serviceHost;  // each "host", "host:port", "http://host[:port]" or "https://host[:port]"
    QString fileHost;
    QString webHost;
    QString updateHost;
    QString updateKey;
    QString caFile;  // PEM bundle trusted besides the system's; absolute, or empty for none
    QString serviceNamespace;
    QString proxyTestUser;
    QString proxyTestPassword;
    QString problem;  // a host value that cannot be used, in words; empty when all are usable
};

ServerSettings readServerSettings(const QString& programDirectory);

// "host" → "host:80", "https://host" → "https://host:443"; an explicit port stays; an http://
// scheme is dropped since plain hosts are http.
QString hostWithPort(const QString& host);

// The address of path on host, with the host's scheme and port (http and 80 when none is given).
QString hostUrl(const QString& host, const QString& path);

// Puts the hosts into the session values and the certificate authorities, the namespace and the
// refusal report into every connection of the process. Call before the first transfer.
void applyServerSettings(SessionData& s, const ServerSettings& server);

}  // namespace session
