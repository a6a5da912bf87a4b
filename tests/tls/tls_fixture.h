#pragma once
// What the https tests share: the test certificates on disk, a demo service serving one of them
// with a request log, and a program directory whose server.ini names the service over https.
#include "demo_service.h"
#include "test_certificates.h"

#include <QStringList>
#include <QTemporaryDir>

class TlsFiles {
public:
    // Certificates: "good" (127.0.0.1 and localhost, by the trusted authority), "otherName"
    // (other.example), "expired", and "untrusted" (by an authority no one trusts).
    TlsFiles();
    bool isValid() const { return valid_; }

    QString caFile() const { return dir_.filePath(QStringLiteral("ca.pem")); }
    QByteArray caPem() const { return ca_.certificatePem(); }
    QString certificateFile(const QString& name) const { return dir_.filePath(name + QStringLiteral(".pem")); }
    QString keyFile(const QString& name) const { return dir_.filePath(name + QStringLiteral(".key")); }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Starts service over https with the named certificate (plain http for an empty name),
    // logging the requests it answers.
    bool start(class LoggedService& service, const QString& certificate, const QStringList& extra = {}) const;

private:
    QTemporaryDir dir_;
    TestCertificateAuthority ca_{QStringLiteral("Pondmere test CA")};
    TestCertificateAuthority stranger_{QStringLiteral("Stranger CA")};
    bool valid_ = false;
    mutable int started_ = 0;
};

struct LoggedService {
    DemoService service;
    QString log;

    // "https://127.0.0.1:<port>"
    QString httpsHost() const { return QStringLiteral("https://") + service.host(); }
    // The requests the service answered, one "METHOD /path status" each.
    QStringList requests() const;
};
