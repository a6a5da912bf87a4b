#pragma once
// The web-service client: one SOAP call at a time, abandonable from another thread.
#include "http/quelm_socket.h"

#include <QString>

namespace http_detail {
class SoapResultSink;
}

class CSocketWebservice : public CQuelmSocket {
public:
    CSocketWebservice();

    // The service address and the proxy (kind 0: the proxy strings are ignored).
    bool SetURL(const QString& url, int useProxy, const QString& proxyAdd, const QString& proxyPort,
                const QString& proxyUser, const QString& proxyPassword);

    // Asks the service for compressed replies (the proxy test goes without).
    void HaveSpecialSignal();

    // Calls method with count strings read as (name, value) pairs. True: result holds the
    // reply's result text. False: GetWebServiceLastError() says why.
    bool TestWebFun(QString& result, const QString* parameters, int count, const QString& method, bool xmlReply);
    // The same for a method whose result is an XML document, handed to sink while it arrives
    // rather than collected. The reply may run to kMaxStreamedReply bytes; only what waits for
    // the rest of a token (the reader's and the sink's) counts against SetMaxReplySize().
    bool TestWebFunStreamed(const QString* parameters, int count, const QString& method,
                            http_detail::SoapResultSink& sink);

    // Any thread: abandons the call in progress, which then returns false.
    bool CloseConnect();

    const QString& GetWebServiceLastError() const { return GetSocketLastError(); }

    // The namespace of the methods; by default the process's configured one.
    void SetNamespace(const QString& ns) { namespace_ = ns; }
    void SetMaxReplySize(qint64 bytes) { maxReplySize_ = bytes; }

    // A streamed reply stops here: far beyond the largest window of messages a garden has
    // (100,000 messages come to about 52 MB), short of filling a disk or running for hours.
    static constexpr qint64 kMaxStreamedReply = qint64(1) << 30;

private:
    bool call(const QString* parameters, int count, const QString& method, bool xmlReply,
              http_detail::SoapResultSink& sink, qint64 streamLimit);

    QString url_;
    QString namespace_;
    qint64 maxReplySize_ = 32 * 1024 * 1024;
    bool compressedReplies_ = false;
};
