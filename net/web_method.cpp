/*
 * Turns a method description and the caller's values into one call on the web service client. The
 * whole-reply and streamed variants share callWith, which checks the argument count, sets the
 * address and builds the arguments. Both variants report the client's last error when the call
 * fails.
 */
#include "net/web_method.h"

#include <QUrl>

QString WebMethodUrl(const QString& serviceUrl, const WebMethodInfo& method)
{
    QUrl url(serviceUrl);
    url.setPath(QString::fromLatin1(method.path));
    return url.toString();
}

namespace {

// Sets the call up as every call site does, then makes it with send(pairs).
template <typename Send>
bool callWith(CSocketWebservice& client, const ServiceEndpoint& endpoint, const WebMethodInfo& method,
              const QStringList& values, QString& error, Send&& send)
{
    // A wrong count fails before the connection is touched, and the message gives the method name,
    // the expected count and the given count.
    if (values.size() != method.parameterCount) {
        error = QStringLiteral("%1 需要 %2 个参数，给出了 %3 个")
                    .arg(QLatin1String(method.name))
                    .arg(method.parameterCount)
                    .arg(values.size());
        return false;
    }
    // a connection left from an earlier call on this object is not reused
    client.Close();
    client.SetURL(WebMethodUrl(endpoint.serviceUrl, method), endpoint.useProxy, endpoint.proxyAdd, endpoint.proxyPort,
                  endpoint.proxyUser, endpoint.proxyPassword);
    QStringList pairs;
    // Names and values alternate, e.g. uname, u, spass, p, lastupdatetime, t for NewMasterLogin,
    // so the count passed on is twice the parameter count.
    for (int i = 0; i < method.parameterCount; ++i)
        pairs << QString::fromLatin1(method.parameters[size_t(i)]) << values[i];
    if (method.specialSignal)
        client.HaveSpecialSignal();
    if (!send(pairs)) {
        error = client.GetWebServiceLastError();
        return false;
    }
    return true;
}

}  // namespace

bool CallWebMethod(CSocketWebservice& client, const ServiceEndpoint& endpoint, const WebMethodInfo& method,
                   const QStringList& values, QString& reply, QString& error)
{
    return callWith(client, endpoint, method, values, error, [&](const QStringList& pairs) {
        return client.TestWebFun(reply, pairs.constData(), int(pairs.size()), QString::fromLatin1(method.name),
                                 method.xmlReply);
    });
}

bool CallWebMethodStreamed(CSocketWebservice& client, const ServiceEndpoint& endpoint, const WebMethodInfo& method,
                           const QStringList& values, http_detail::SoapResultSink& sink, QString& error)
{
    return callWith(client, endpoint, method, values, error, [&](const QStringList& pairs) {
        return client.TestWebFunStreamed(pairs.constData(), int(pairs.size()), QString::fromLatin1(method.name), sink);
    });
}
