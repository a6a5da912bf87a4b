#pragma once
// The hosts of server.ini and of the service's replies, and the one way an address is built from
// a host and a path. A host is "host", "host:port", "http://host[:port]" or "https://host[:port]";
// without a scheme it is plain http, as it always was.
#include <QString>
#include <optional>

namespace http {

struct HostAddress {
    QString scheme;     // "http" or "https"
    QString authority;  // "host" or "host:port" as written; an IPv6 literal keeps its brackets
    bool hasPort = false;
};

// nullopt with the reason in error for another scheme, a missing host, a path or user part, or a
// port that is no number from 1 to 65535.
std::optional<HostAddress> parseHost(const QString& text, QString* error = nullptr);

// scheme + "://" + authority + path. A host that does not parse keeps today's form ("http://" +
// host + path) and fails where the transfer reads the address.
QString hostUrl(const QString& host, const QString& path);

// A host the service hands out (a message's file host, the sign-in's file host) in the scheme of
// the configured host: once the configured host is https, the service cannot talk it down.
QString inSchemeOf(const QString& host, const QString& configuredHost);

int defaultPort(const QString& scheme);

}  // namespace http
