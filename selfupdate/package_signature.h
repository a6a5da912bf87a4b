#pragma once
// Ed25519 signatures of update packages. The signature of a package is published beside it, at the
// package's address + ".sig", as 128 hexadecimal digits (surrounding white space is ignored). The
// public key of server.ini's update_key is 64 hexadecimal digits.
#include <QByteArray>
#include <QString>

namespace selfupdate {

inline const QString kSignatureSuffix = QStringLiteral(".sig");

struct SigningKey {
    QString privateKeyHex;  // the 32-byte seed
    QString publicKeyHex;
};

SigningKey generateSigningKey();

// Empty when the key is no valid Ed25519 private key.
QByteArray signBytes(const QByteArray& data, const QString& privateKeyHex);
bool verifyBytes(const QByteArray& data, const QByteArray& signature, const QString& publicKeyHex);

// Writes packageFile + ".sig" in the published form.
bool signPackageFile(const QString& packageFile, const QString& privateKeyHex);
// False for a missing or malformed signature file, a bad key, or a signature that does not match.
bool verifyPackageFile(const QString& packageFile, const QString& signatureFile, const QString& publicKeyHex);

}  // namespace selfupdate
