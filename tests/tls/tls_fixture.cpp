/*
 * Writes the test authority's certificate and four issued certificate-and-key pairs into a
 * temporary folder, and starts demo services with one of those pairs and a request log of their
 * own. The && chain stops at the first failed write and leaves isValid() false.
 */
#include "tls_fixture.h"

#include <QDir>
#include <QFile>

TlsFiles::TlsFiles()
{
    const QStringList local{QStringLiteral("127.0.0.1"), QStringLiteral("localhost")};
    const auto write = [this](const QString& name, const TestCertificateAuthority::Issued& issued) {
        return writeTestFile(certificateFile(name), issued.certificatePem) && writeTestFile(keyFile(name), issued.keyPem);
    };
    valid_ = dir_.isValid() && writeTestFile(caFile(), ca_.certificatePem()) && write(QStringLiteral("good"), ca_.issue(local))
             && write(QStringLiteral("otherName"), ca_.issue({QStringLiteral("other.example")}))
             && write(QStringLiteral("expired"), ca_.issue(local, -30, -1))
             && write(QStringLiteral("untrusted"), stranger_.issue(local));
}

bool TlsFiles::start(LoggedService& service, const QString& certificate, const QStringList& extra) const
{
    QStringList arguments = extra;
    if (!certificate.isEmpty())
        arguments << QStringLiteral("--tls-cert") << certificateFile(certificate) << QStringLiteral("--tls-key")
                  << keyFile(certificate);
    // started_ numbers the logs, so each service started by the same TlsFiles gets its own
    // requests-N.log.
    service.log = dir_.filePath(QStringLiteral("requests-%1.log").arg(++started_));
    arguments << QStringLiteral("--request-log") << service.log;
    if (!service.service.start({}, arguments)) {
        qWarning("%s", qPrintable(service.service.error()));
        return false;
    }
    return true;
}

QStringList LoggedService::requests() const
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Empty lines are skipped; a missing or unreadable log gives an empty list.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
