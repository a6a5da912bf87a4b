#pragma once
// Certificates made at test time: a certificate authority and the server certificates it signs,
// written as PEM files.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class TestCertificateAuthority {
public:
    explicit TestCertificateAuthority(const QString& commonName);
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    QByteArray certificatePem() const;

    struct Issued {
        QByteArray certificatePem;  // the server's certificate, then the authority's
        QByteArray keyPem;
    };
    // A server certificate for the names (DNS names and IP addresses), valid from validFromDays
    // to validToDays around now (negative: in the past).
    Issued issue(const QStringList& names, int validFromDays = -1, int validToDays = 30) const;

private:
    struct Keys;
    std::unique_ptr<Keys> keys_;
};

// Writes contents to path (folders made); false when it cannot.
bool writeTestFile(const QString& path, const QByteArray& contents);
