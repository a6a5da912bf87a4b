/*
 * Builds the UTF-8 SOAP 1.1 envelope for one call from name/value pairs. It reads a complete reply
 * body by feeding it in one piece to the streaming reply reader and collecting the result as text.
 */
#include "http/soap_envelope.h"

#include "http/soap_reply_reader.h"
#include "net/xml/xml_reader.h"

#include <limits>

namespace http_detail {

bool buildSoapRequest(const QString& ns, const QString& method, const QString* parameters, int count,
                      QByteArray& body, QString& error)
{
    if (!xml::isXmlName(method)) {
        error = QStringLiteral("方法名 \"%1\" 无效").arg(method);
        return false;
    }
    // Pairs are flat: count 4 means parameters[0] is a name, [1] its value, [2] a name and [3] its
    // value. An odd count would leave a name without a value.
    if (count < 0 || count % 2 != 0 || (count > 0 && !parameters)) {
        error = QStringLiteral("参数个数 %1 无效：参数须按名称、值成对给出").arg(count);
        return false;
    }
    QString escapedNs;
    // The escaped namespace is placed between double quotes, so any double quote in it is refused
    // outright.
    if (!xml::escapeXmlText(ns, escapedNs) || ns.contains(u'"')) {
        error = QStringLiteral("命名空间无效");
        return false;
    }
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>");
    // The method element declares the namespace as its default, so the parameter elements inside
    // it are in that namespace too.
    xml += u'<' + method + QStringLiteral(" xmlns=\"") + escapedNs + QStringLiteral("\">");
    QString value;
    for (int i = 0; i < count; i += 2) {
        const QString& name = parameters[i];
        if (!xml::isXmlName(name)) {
            error = QStringLiteral("参数名 \"%1\" 无效").arg(name);
            return false;
        }
        if (!xml::escapeXmlText(parameters[i + 1], value)) {
            error = QStringLiteral("参数 %1 含有不能放进 XML 的字符").arg(name);
            return false;
        }
        xml += u'<' + name + u'>' + value + QStringLiteral("</") + name + u'>';
    }
    xml += QStringLiteral("</") + method + QStringLiteral("></soap:Body></soap:Envelope>");
    body = xml.toUtf8();
    return true;
}

SoapReply readSoapReply(const QByteArray& body, const QString& method, bool xmlReply)
{
    SoapResultText text;
    // The body is already in memory, so the reader gets the largest hold limit and never refuses
    // it as too large.
    SoapReplyReader reader(method, xmlReply, text, std::numeric_limits<qint64>::max());
    reader.feed(body);
    SoapReply reply = reader.finish();
    // The result is taken only when the reply is ok; a fault or failure leaves it empty.
    if (reply.ok)
        reply.result = text.result();
    return reply;
}

}  // namespace http_detail
