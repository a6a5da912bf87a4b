#include "http/socket_webservice.h"

#include "http/connection_settings.h"
#include "http/reply_sink.h"
#include "http/soap_envelope.h"
#include "http/transfer_error.h"

namespace {

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void add(const QByteArray& line) { list = curl_slist_append(list, line.constData()); }
};

}  // namespace

CSocketWebservice::CSocketWebservice()
{
    limits_.connectMs = 15000;
    limits_.idleMs = 30000;
    limits_.totalMs = 120000;
}

bool CSocketWebservice::SetURL(const QString& url, int useProxy, const QString& proxyAdd, const QString& proxyPort,
                               const QString& proxyUser, const QString& proxyPassword)
{
    url_ = url;
    return setProxy(useProxy, proxyAdd, proxyPort, proxyUser, proxyPassword);
}

void CSocketWebservice::HaveSpecialSignal()
{
    compressedReplies_ = true;
}

bool CSocketWebservice::CloseConnect()
{
    return session_.cancel();
}

bool CSocketWebservice::TestWebFun(QString& result, const QString* parameters, int count, const QString& method,
                                   bool xmlReply)
{
    QByteArray body;
    QString error;
    const QString ns = namespace_.isEmpty() ? http::connectionSettings().soapNamespace : namespace_;
    if (!http_detail::buildSoapRequest(ns, method, parameters, count, body, error)) {
        lastError_ = error;
        return false;
    }
    CURL* easy = prepareTransfer(url_);
    if (!easy)
        return false;

    HeaderList headers;
    headers.add("Content-Type: text/xml; charset=utf-8");
    headers.add("SOAPAction: \"" + (ns + method).toUtf8() + '"');
    headers.add("Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData());
    // gzip and deflate only: a server compressing a large reply with brotli at its default
    // (highest) quality takes many seconds per megabyte, longer than the reply takes to send
    if (compressedReplies_)
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    http_detail::ReplySink sink;
    sink.limit = maxReplySize_;
    sink.attach(easy);

    const bool transferred = runTransfer();
    if (sink.overflow || lastOutcome_.code == CURLE_FILESIZE_EXCEEDED) {
        lastError_ = QStringLiteral("服务器返回的内容过大（超过 %1 字节）").arg(maxReplySize_);
        return false;
    }
    if (!transferred)
        return false;

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    const http_detail::SoapReply reply = http_detail::readSoapReply(sink.data, method, xmlReply);
    if (status < 200 || status > 299) {
        lastError_ = reply.fault ? reply.reason : http_detail::describeHttpStatus(status);
        return false;
    }
    if (!reply.ok) {
        lastError_ = reply.reason;
        return false;
    }
    result = reply.result;
    return true;
}
