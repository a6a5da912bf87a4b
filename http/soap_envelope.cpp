#include "http/soap_envelope.h"

#include "net/xml/xml_reader.h"

#include <QStringDecoder>
#include <QList>

namespace http_detail {
namespace {

constexpr int kMaxDepth = 256;
constexpr qsizetype kMaxReasonLength = 1000;

QString clipped(QString text)
{
    text = text.trimmed();
    if (text.size() > kMaxReasonLength)
        text = text.left(kMaxReasonLength) + QStringLiteral("…");
    return text;
}

SoapReply failure(const QString& reason)
{
    SoapReply reply;
    reply.reason = reason;
    return reply;
}

QString notSoap(const QString& detail)
{
    return QStringLiteral("服务器返回的内容不是有效的 SOAP 应答：") + detail;
}

}  // namespace

bool buildSoapRequest(const QString& ns, const QString& method, const QString* parameters, int count,
                      QByteArray& body, QString& error)
{
    if (!xml::isXmlName(method)) {
        error = QStringLiteral("方法名 \"%1\" 无效").arg(method);
        return false;
    }
    if (count < 0 || count % 2 != 0 || (count > 0 && !parameters)) {
        error = QStringLiteral("参数个数 %1 无效：参数须按名称、值成对给出").arg(count);
        return false;
    }
    QString escapedNs;
    if (!xml::escapeXmlText(ns, escapedNs) || ns.contains(u'"')) {
        error = QStringLiteral("命名空间无效");
        return false;
    }
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>");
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
    if (body.trimmed().isEmpty())
        return failure(QStringLiteral("服务器没有返回内容"));
    QByteArrayView bytes(body);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return failure(QStringLiteral("服务器返回的内容不是有效的 UTF-8 文本"));

    const QString resultName = method + QStringLiteral("Result");
    xml::XmlReader reader(text);
    QList<QStringView> open;  // names of the open elements
    bool sawRoot = false, inBody = false, sawBody = false, sawResponse = false, fault = false;
    QString faultCode, faultString;
    // the result element: where its content starts, and whether it holds elements
    qsizetype resultStart = -1;
    bool resultHasElements = false, resultDone = false;
    QString resultText, piece;
    QString* faultField = nullptr;

    while (true) {
        const xml::XmlReader::Token token = reader.next();
        if (token == xml::XmlReader::Error)
            return failure(notSoap(reader.error()));
        if (token == xml::XmlReader::End)
            break;
        const int depth = int(open.size());
        switch (token) {
        case xml::XmlReader::StartTag:
        case xml::XmlReader::EmptyTag: {
            if (depth == 0) {
                if (sawRoot)
                    return failure(notSoap(QStringLiteral("文档有多个根元素")));
                sawRoot = true;
                if (reader.localName() != u"Envelope")
                    return failure(notSoap(QStringLiteral("根元素是 %1").arg(reader.name().toString())));
            } else if (depth == 1 && reader.localName() == u"Body") {
                sawBody = true;
                inBody = token == xml::XmlReader::StartTag;
            } else if (depth == 2 && inBody && !sawResponse) {
                sawResponse = true;
                fault = reader.localName() == u"Fault";
            } else if (depth == 3 && inBody && fault) {
                const QStringView field = reader.localName();
                faultField = field == u"faultstring" || field == u"Reason" ? &faultString
                           : field == u"faultcode" || field == u"Code"    ? &faultCode
                                                                          : nullptr;
            } else if (depth == 3 && inBody && !fault && resultStart < 0 && reader.localName() == resultName) {
                resultStart = reader.tokenEnd();
                resultDone = token == xml::XmlReader::EmptyTag;
            } else if (resultStart >= 0 && !resultDone) {
                resultHasElements = true;
            }
            if (token == xml::XmlReader::StartTag) {
                if (open.size() >= kMaxDepth)
                    return failure(notSoap(QStringLiteral("元素嵌套过深")));
                open.append(reader.name());
            }
            break;
        }
        case xml::XmlReader::EndTag: {
            if (open.isEmpty() || open.last() != reader.name())
                return failure(notSoap(QStringLiteral("结束标记 %1 不匹配").arg(reader.name().toString())));
            open.removeLast();
            const int closedDepth = int(open.size());
            if (closedDepth == 1 && inBody)
                inBody = false;
            if (closedDepth == 3 && resultStart >= 0 && !resultDone) {
                resultDone = true;
                if (resultHasElements)
                    resultText = text.mid(resultStart, reader.tokenBegin() - resultStart);
            }
            if (closedDepth == 3)
                faultField = nullptr;
            break;
        }
        case xml::XmlReader::Text:
        case xml::XmlReader::CData: {
            if (depth == 0) {
                if (!reader.content().trimmed().isEmpty())
                    return failure(notSoap(QStringLiteral("根元素之外有文本")));
                break;
            }
            const bool inResult = resultStart >= 0 && !resultDone && depth == 4;
            const bool inFault = fault && faultField && depth >= 4;
            if (!inResult && !inFault)
                break;
            if (token == xml::XmlReader::CData)
                piece = reader.content().toString();
            else if (!xml::decodeXmlText(reader.content(), piece))
                return failure(notSoap(QStringLiteral("文本中有无效的实体引用")));
            (inResult ? resultText : *faultField) += piece;
            break;
        }
        default:
            break;
        }
    }
    if (!sawRoot)
        return failure(notSoap(QStringLiteral("没有根元素")));
    if (!open.isEmpty())
        return failure(notSoap(QStringLiteral("应答不完整")));
    if (!sawBody)
        return failure(notSoap(QStringLiteral("没有 Body 元素")));
    if (fault) {
        SoapReply reply;
        reply.fault = true;
        const QString text = clipped(faultString.isEmpty() ? faultCode : faultString);
        reply.reason = QStringLiteral("服务器返回错误：") + (text.isEmpty() ? QStringLiteral("SOAP Fault") : text);
        return reply;
    }
    if (!sawResponse)
        return failure(notSoap(QStringLiteral("Body 中没有方法的应答")));
    if (resultHasElements && !xmlReply)
        return failure(QStringLiteral("服务器返回的不是单个值"));
    SoapReply reply;
    reply.ok = true;
    reply.result = resultText;
    return reply;
}

}  // namespace http_detail
