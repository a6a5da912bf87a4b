#pragma once
// The SOAP 1.1 request envelope of one web-method call and the reading of its reply.
#include <QByteArray>
#include <QString>

namespace http_detail {

// Parameters are (name, value) pairs in order; an empty value is still sent. False (with the
// reason in error) for a name that is no XML name or a value XML cannot carry.
bool buildSoapRequest(const QString& ns, const QString& method, const QString* parameters, int count,
                      QByteArray& body, QString& error);

struct SoapReply {
    bool ok = false;
    bool fault = false;  // a SOAP fault; reason holds its text
    QString result;
    QString reason;
};

// Reads the <methodResult> of a reply body (UTF-8). A missing result element reads as an
// empty value. With xmlReply the result may also hold inline markup, returned as written.
SoapReply readSoapReply(const QByteArray& body, const QString& method, bool xmlReply);

}  // namespace http_detail
