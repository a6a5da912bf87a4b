#include "net/web_method.h"

#include <QUrl>

QString WebMethodUrl(const QString& serviceUrl, const WebMethodInfo& method)
{
    QUrl url(serviceUrl);
    url.setPath(QString::fromLatin1(method.path));
    return url.toString();
}

bool CallWebMethod(CSocketWebservice& client, const ServiceEndpoint& endpoint, const WebMethodInfo& method,
                   const QStringList& values, QString& reply, QString& error)
{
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
    for (int i = 0; i < method.parameterCount; ++i)
        pairs << QString::fromLatin1(method.parameters[size_t(i)]) << values[i];
    if (method.specialSignal)
        client.HaveSpecialSignal();
    if (!client.TestWebFun(reply, pairs.constData(), int(pairs.size()), QString::fromLatin1(method.name),
                           method.xmlReply)) {
        error = client.GetWebServiceLastError();
        return false;
    }
    return true;
}
