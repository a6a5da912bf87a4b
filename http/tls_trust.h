#pragma once
// Certificate checks of https connections: the system's authorities plus the configured bundle,
// and the problem of a refused certificate in words.
#include <QByteArray>
#include <QList>
#include <QString>
#include <curl/curl.h>

namespace http {

// Reads a PEM bundle of certificates; false with a message naming the file when it is missing,
// unreadable, empty or holds no certificate.
bool readCaBundle(const QString& path, QList<QByteArray>& derCertificates, QString& error);

// Checks a certificate chain (DER, the server's certificate first) for host against the same
// trust as the transfers: empty when it holds, otherwise the problem in words.
QString verifyCertificateChain(const QList<QByteArray>& derChain, const QString& host);

}  // namespace http

namespace http_detail {

// Verification on (peer and name) and the configured bundle added to the system's authorities.
// configured holds the bundle for the transfer. False with the reason when the bundle cannot be
// used; no transfer may then run.
bool applyTrust(CURL* easy, QList<QByteArray>& configured, QString& error);

// The OpenSSL verification result in words ("证书不受信任", "证书已过期", ...).
QString certificateProblem(long verifyResult);
inline const QString kNameMismatch = QStringLiteral("证书与服务器名称不符");

}  // namespace http_detail
