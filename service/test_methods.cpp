/*
 * Registers three echo methods on one path of the SOAP front end, for testing a client's
 * transport: plain text, the three parameters in order, and text trickled out slowly.
 */
#include "service/test_methods.h"

namespace service {

void addTestMethods(SoapFrontEnd& soap, const QString& path)
{
    soap.addMethod(path, {QStringLiteral("Echo"), {QStringLiteral("text")},
                          [](const MethodCall& call) { return MethodResult::Value(call.value(QStringLiteral("text"))); }});
    soap.addMethod(path, {QStringLiteral("EchoParams"),
                          {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                          [](const MethodCall& call) {
                              QString xml = QStringLiteral("<params>");
                              // Names and values follow the declared order a, b, c. Each value is
                              // escaped but the name is inserted as is. replyEnvelope then escapes
                              // the whole document again as the result value, so the client
                              // receives it as text.
                              for (int i = 0; i < call.names().size(); ++i)
                                  xml += QStringLiteral("<p name=\"%1\">%2</p>")
                                             .arg(call.names()[i], escapeXml(call.values()[i]));
                              return MethodResult::Value(xml + QStringLiteral("</params>"));
                          }});
    soap.addMethod(path, {QStringLiteral("Slow"), {QStringLiteral("text"), QStringLiteral("ms")},
                          [](const MethodCall& call) {
                              MethodResult result = MethodResult::Value(call.value(QStringLiteral("text")));
                              // A non-numeric ms reads as 0, and the delay is held within 0 to
                              // 60000, so ms=90000 trickles over one minute.
                              result.trickleMs = qBound(0, call.value(QStringLiteral("ms")).toInt(), 60000);
                              return result;
                          }});
}

}  // namespace service
