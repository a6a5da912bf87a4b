/*
 * Serves SOAP methods over HTTP POST. addMethod fills a path → name → method table, mount routes
 * one POST handler per path, and handle parses each body against its path's table, runs the method
 * and writes the reply envelope. Parsing enters the envelope's Body, picks a known method element
 * and collects its parameters in the method's declared order. After the call, the FaultInjector
 * may replace the reply with an injected fault, broken XML, HTML, invalid UTF-8 or a fixed answer.
 * mount routes only the paths present when it runs, so a path first added later gets no route.
 */
#include "service/soap_front_end.h"

#include "net/xml/xml_document.h"
#include "service/reply_writer.h"

namespace service {
namespace {

// Envelope prefixes tried in this order. A request whose envelope uses any other prefix is
// rejected as having no Body.
const QStringList kEnvelopePrefixes = {QStringLiteral("soap"), QStringLiteral("soapenv"), QStringLiteral("s"),
                                       QStringLiteral("SOAP-ENV")};

const char* const kEnvelopeOpen =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
    "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>";
const char* const kEnvelopeClose = "</soap:Body></soap:Envelope>";

// method stays null when the body is unreadable or names no known method. error can be set while
// method is non-null when a parameter is missing, so handle still has the method's name for
// SOAPAction and fault injection.
struct ParsedRequest {
    QString error;
    const WebMethod* method = nullptr;
    QStringList values;
};

// Finds the Body of the envelope, whichever usual prefix it carries, and enters it.
bool enterBody(CXmlDocument& doc)
{
    // Once an Envelope with a prefix is found the search ends there: a missing Body returns false
    // without trying the other prefixes.
    for (const QString& prefix : kEnvelopePrefixes) {
        if (doc.FindElement(prefix + QStringLiteral(":Envelope"))) {
            if (!doc.FindChild(prefix + QStringLiteral(":Body")))
                return false;
            doc.EnterChild();
            return true;
        }
    }
    return false;
}

ParsedRequest parseRequest(const std::string& body, const std::map<QString, WebMethod>& methods)
{
    ParsedRequest parsed;
    CXmlDocument doc(QString::fromUtf8(body));
    if (!doc.WellFormed()) {
        parsed.error = QStringLiteral("Server was unable to read request. ") + doc.Message();
        return parsed;
    }
    if (!enterBody(doc)) {
        parsed.error = QStringLiteral("Server was unable to read request: no SOAP envelope with a Body.");
        return parsed;
    }
    // Methods are tried in name order (std::map order), so when the Body holds elements of two
    // known methods, the alphabetically first name is taken.
    for (const auto& [name, method] : methods) {
        doc.RestartChildren();
        if (doc.FindChild(name)) {
            parsed.method = &method;
            break;
        }
    }
    if (!parsed.method) {
        parsed.error = QStringLiteral("Server did not recognize the method of the request.");
        return parsed;
    }
    doc.EnterChild();
    // Values are appended in the declared parameter order, so values[i] always belongs to
    // parameters[i]. Elements the method does not declare are never read.
    for (const QString& parameter : parsed.method->parameters) {
        doc.RestartChildren();
        if (!doc.FindChild(parameter)) {
            parsed.error = QStringLiteral("Parameter '%1' of %2 is missing.").arg(parameter, parsed.method->name);
            return parsed;
        }
        parsed.values.append(doc.ChildText());
    }
    return parsed;
}

}  // namespace

// Quotes are left as they are, so the result suits element content but not attribute values. A
// carriage return becomes &#xD; so that the reader's XML line-end normalisation keeps it rather
// than turning it into a line feed.
QString escapeXml(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'\r': out += QStringLiteral("&#xD;"); break;
        default: out += c;
        }
    }
    return out;
}

SoapFrontEnd::SoapFrontEnd(FaultInjector& faults, QString ns) : faults_(faults), namespace_(std::move(ns)) {}

void SoapFrontEnd::addMethod(const QString& path, WebMethod method)
{
    // The name is copied before method is moved into the map. A second method with the same name
    // on the same path replaces the first.
    const QString name = method.name;
    services_[path][name] = std::move(method);
}

void SoapFrontEnd::mount(httplib::Server& server)
{
    for (const auto& entry : services_) {
        const QString path = entry.first;
        // The handler captures this, so the front end must outlive the server's request handling.
        server.Post(path.toStdString(), [this, path](const httplib::Request& request, httplib::Response& response) {
            handle(path, request, response);
        });
    }
}

// A fault ignores method and puts the escaped fault string in soap:Fault. A value is wrapped in
// method + "Response" (carrying the namespace) and method + "Result"; for example, Echo gives
// EchoResponse and EchoResult.
std::string SoapFrontEnd::replyEnvelope(const QString& method, const MethodResult& result) const
{
    QString xml;
    if (result.fault) {
        xml = QStringLiteral("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>") +
              escapeXml(result.faultString) + QStringLiteral("</faultstring><detail /></soap:Fault>");
    } else {
        xml = u'<' + method + QStringLiteral("Response xmlns=\"") + namespace_ + QStringLiteral("\"><") + method +
              QStringLiteral("Result>") + escapeXml(result.value) + QStringLiteral("</") + method +
              QStringLiteral("Result></") + method + QStringLiteral("Response>");
    }
    return kEnvelopeOpen + xml.toStdString() + kEnvelopeClose;
}

void SoapFrontEnd::handle(const QString& path, const httplib::Request& request, httplib::Response& response)
{
    // Only paths that mount took from services_ reach here, so the lookup finds that path's table.
    const ParsedRequest parsed = parseRequest(request.body, services_[path]);
    // An unreadable body or unknown method gets a 500 fault here, before the injector is asked, so
    // injected faults never apply to such requests.
    if (!parsed.method) {
        writeReply(response, Reply{500, "text/xml; charset=utf-8", replyEnvelope({}, MethodResult::Fault(parsed.error))},
                   nullptr);
        return;
    }
    const QString name = parsed.method->name;
    const std::string action = request.get_header_value("SOAPAction");
    const std::string expected = '"' + (namespace_ + name).toStdString() + '"';
    MethodResult result;
    if (!action.empty() && action != expected && action != expected.substr(1, expected.size() - 2))
        result = MethodResult::Fault(QStringLiteral("Server did not recognize the value of HTTP Header SOAPAction: ") +
                                     QString::fromStdString(action));
    else if (!parsed.error.isEmpty())
        result = MethodResult::Fault(parsed.error);
    else
        result = parsed.method->handler(MethodCall(parsed.method->parameters, parsed.values));

    // The plan is asked for after the handler has run, so the handler's work is already done even
    // when its reply is then replaced.
    const std::optional<FaultPlan> plan = faults_.take(name);
    const FaultMode mode = plan ? plan->mode : FaultMode::None;
    // The status follows the result (500 for a fault, 200 otherwise). The result's trickle time
    // carries into every mode, injected ones included.
    Reply reply{result.fault ? 500 : 200, "text/xml; charset=utf-8", {}, result.trickleMs};
    switch (mode) {
    case FaultMode::Fault:
    case FaultMode::Fault200:
        // Fault and Fault200 send the same envelope and differ only in status.
        reply.status = mode == FaultMode::Fault ? 500 : 200;
        reply.body = replyEnvelope(name, MethodResult::Fault(QStringLiteral("Injected fault of %1").arg(name)));
        break;
    case FaultMode::BadXml:
        // The body uses an undefined entity and closes its elements out of order, so an XML reader
        // must reject it; the status stays as the result set it.
        reply.body = "<?xml version=\"1.0\"?><soap:Envelope><soap:Body><" + name.toStdString() + "Response><" +
                     name.toStdString() + "Result>&bogus;</soap:Body></" + name.toStdString() + "Response>";
        break;
    case FaultMode::NotSoap:
        reply.body = "<html><body><p>This is not a SOAP reply.</p></body></html>";
        break;
    case FaultMode::NotUtf8:
        reply.body = replyEnvelope(name, MethodResult::Value(QStringLiteral("@@")));
        // The envelope is built with a placeholder value, and the placeholder is then swapped for
        // a byte pair that is not valid UTF-8. The rest of the envelope stays as built.
        reply.body.replace(reply.body.find("@@"), 2, "\xC3\x28");
        break;
    case FaultMode::Answer:
        reply.status = 200;
        // Answer always replies 200 with the planned text as the value, whatever the method
        // returned.
        reply.body = replyEnvelope(name, MethodResult::Value(plan->answer));
        break;
    default:
        reply.body = replyEnvelope(name, result);
    }
    writeReply(response, std::move(reply), plan ? &*plan : nullptr);
}

}  // namespace service
