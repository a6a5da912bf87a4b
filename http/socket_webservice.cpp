/*
 * Sends one SOAP request over a curl transfer and reads the reply as it arrives, with a
 * SoapReplyReader that passes the result on to a SoapResultSink. call() builds the request body,
 * prepares the transfer, sets the headers and POST fields, and connects a ReplySink whose consume
 * callback feeds the reader. It then runs the transfer and checks four things in order: the size
 * limits, the transfer's failure, the HTTP status and the reader's verdict. TestWebFun collects
 * the result into a SoapResultText and caps the whole reply at maxReplySize_. TestWebFunStreamed
 * passes the caller's sink on and allows up to kMaxStreamedReply.
 */
#include "http/socket_webservice.h"

#include "http/connection_settings.h"
#include "http/reply_sink.h"
#include "http/soap_envelope.h"
#include "http/soap_reply_reader.h"
#include "http/transfer_error.h"

namespace {

// Frees the header list when call() returns, which is after runTransfer, so curl still has the
// headers for the whole transfer.
struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void add(const QByteArray& line) { list = curl_slist_append(list, line.constData()); }
};

}  // namespace

CSocketWebservice::CSocketWebservice()
{
    // Time limits in milliseconds: 15 s to connect, 30 s without data, 2 min for the whole call.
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
    http_detail::SoapResultText text;
    // Here the reply limit is both the reader's hold limit and the cap on the whole body.
    if (!call(parameters, count, method, xmlReply, text, maxReplySize_))
        return false;
    result = text.result();
    return true;
}

bool CSocketWebservice::TestWebFunStreamed(const QString* parameters, int count, const QString& method,
                                           http_detail::SoapResultSink& sink)
{
    // A streamed result is always read as XML.
    return call(parameters, count, method, true, sink, kMaxStreamedReply);
}

bool CSocketWebservice::call(const QString* parameters, int count, const QString& method, bool xmlReply,
                             http_detail::SoapResultSink& sink, qint64 streamLimit)
{
    QByteArray body;
    QString error;
    // An empty per-object namespace falls back to the process's configured one.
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
    // The action is the namespace and the method joined with nothing between them, in double
    // quotes.
    headers.add("SOAPAction: \"" + (ns + method).toUtf8() + '"');
    // An empty Expect header stops curl from sending "Expect: 100-continue" with the POST and
    // waiting for the server's go-ahead.
    headers.add("Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // curl does not copy POSTFIELDS, so body must outlive the transfer. As a local it lives until
    // call() returns. The explicit size keeps curl from measuring the body with strlen.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData());
    // gzip and deflate only: a server compressing a large reply with brotli at its default
    // (highest) quality takes many seconds per megabyte, longer than the reply takes to send
    if (compressedReplies_)
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    // In both modes the hold limit is maxReplySize_. Only the cap on total bytes, streamLimit,
    // differs.
    http_detail::SoapReplyReader reader(method, xmlReply, sink, maxReplySize_);
    http_detail::ReplySink received;
    received.limit = streamLimit;
    // Passes feed's verdict back, so false tells ReplySink that the reader is done with the reply
    // or holds too much.
    received.consume = [&reader](QByteArrayView bytes) { return reader.feed(bytes); };
    received.attach(easy);

    const bool transferred = runTransfer();
    const bool heldTooMuch = reader.tooLarge();
    // The size is checked before the transfer's result, so a reply that is stopped for being too
    // large is reported as too large rather than as a broken transfer.
    if (heldTooMuch || received.overflow || lastOutcome_.code == CURLE_FILESIZE_EXCEEDED) {
        // Names maxReplySize_ when the reader's held text overflowed, and the total-byte cap
        // otherwise.
        lastError_ = QStringLiteral("服务器返回的内容过大（超过 %1 字节）").arg(heldTooMuch ? maxReplySize_ : streamLimit);
        return false;
    }
    if (!transferred)
        return false;

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // finish() runs even for a non-2xx status, so a SOAP fault sent with an error status still
    // supplies its reason.
    const http_detail::SoapReply reply = reader.finish();
    if (status < 200 || status > 299) {
        lastError_ = reply.fault ? reply.reason : http_detail::describeHttpStatus(status);
        return false;
    }
    if (!reply.ok) {
        lastError_ = reply.reason;
        return false;
    }
    return true;
}
