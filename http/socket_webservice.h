#pragma once
// The web-service client: one SOAP call at a time, abandonable from another thread.
#include "http/quelm_socket.h"

#include <QString>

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

    // Any thread: abandons the call in progress, which then returns false.
    bool CloseConnect();

    const QString& GetWebServiceLastError() const { return GetSocketLastError(); }

    // The namespace of the methods; by default the process's configured one.
    void SetNamespace(const QString& ns) { namespace_ = ns; }
    void SetMaxReplySize(qint64 bytes) { maxReplySize_ = bytes; }

private:
    QString url_;
    QString namespace_;
    qint64 maxReplySize_ = 32 * 1024 * 1024;
    bool compressedReplies_ = false;
};
