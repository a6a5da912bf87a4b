#pragma once
// What every connection of the process shares: the extra certificate authorities an https host
// may be signed by, the web service's namespace and where certificate refusals are reported.
// Set once at start, before the first transfer; transfers read a copy.
#include <QString>
#include <functional>

namespace http {

struct ConnectionSettings {
    QString caFile;  // absolute path of a PEM bundle trusted besides the system's; empty: none
    QString soapNamespace = QStringLiteral("http://tempuri.org/");
    // Told about every refused https connection (the reason, then the address), e.g. for the error log.
    std::function<void(const QString& reason, const QString& url)> reportRefusal;
};

void setConnectionSettings(ConnectionSettings settings);
ConnectionSettings connectionSettings();

}  // namespace http
