/*
 * Drives the demo service the way the application does. callService sends one web method through
 * the application's socket client and records success, the reply text and the last error.
 * replyDocument parses that reply only when the call succeeded. httpGet and httpPost fetch raw
 * HTTP answers by blocking in a local event loop. dayBound and sampleArguments build the time
 * bounds and start arguments that the tests pass to the service.
 */
#include "service_client.h"

#include "http/socket_webservice.h"


ServiceCall callService(const DemoService& service, const QString& method, const QStringList& params, bool xmlReply,
                        const QString& path)
{
    CSocketWebservice client;
    client.SetURL(service.url(path), 0, {}, {}, {}, {});
    // Each call is bounded by a 30-second total timeout.
    client.SetTotalTimeOut(30000);
    client.HaveSpecialSignal();
    ServiceCall call;
    // params alternate name and value, so its size is twice the number of arguments; call.result
    // is passed for the reply text.
    call.ok = client.TestWebFun(call.result, params.constData(), int(params.size()), method, xmlReply);
    // error is recorded whatever ok is, so callers can print it when a call fails.
    call.error = client.GetWebServiceLastError();
    return call;
}

CXmlDocument replyDocument(const ServiceCall& call)
{
    // A failed call gives a default document, so its error text is never parsed as a reply.
    return call.ok ? CXmlDocument(call.result) : CXmlDocument();
}

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

HttpAnswer finish(QNetworkReply* reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The timer ends the wait after 30 seconds even with no answer; the status attribute then
    // converts to 0. Checking isFinished first avoids waiting out the timeout on a reply that had
    // already finished.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    HttpAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    reply->deleteLater();
    return answer;
}

}  // namespace

HttpAnswer httpGet(const QString& url)
{
    // Each request gets its own manager, which lives only until finish returns.
    QNetworkAccessManager manager;
    return finish(manager.get(QNetworkRequest(QUrl(url))));
}

HttpAnswer httpPost(const QString& url, const QByteArray& body, const QByteArray& contentType)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    return finish(manager.post(request, body));
}

QString dayBound(int daysFromToday)
{
    // Midnight of the date daysFromToday away, in ISO form with a T separator; 1 gives tomorrow's
    // midnight, so a window ending there covers all of today.
    return QDate::currentDate().addDays(daysFromToday).toString(Qt::ISODate) + QStringLiteral("T00:00:00");
}

QStringList sampleArguments(int classes, int childrenPerClass, int messages)
{
    // Flag and value pairs: (3, 4, 20) gives --sample --sample-classes 3 --sample-children 4
    // --sample-messages 20.
    return {QStringLiteral("--sample"), QStringLiteral("--sample-classes"), QString::number(classes),
            QStringLiteral("--sample-children"), QString::number(childrenPerClass), QStringLiteral("--sample-messages"),
            QString::number(messages)};
}
