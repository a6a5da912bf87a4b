#pragma once
// The connection base of the web-service client, the download and the upload.
#include "http/curl_session.h"
#include "http/proxy_settings.h"

#include <QByteArray>
#include <QList>
#include <QString>

class CQuelmSocket {
public:
    CQuelmSocket();
    virtual ~CQuelmSocket();
    CQuelmSocket(const CQuelmSocket&) = delete;
    CQuelmSocket& operator=(const CQuelmSocket&) = delete;

    // Any thread: abandons a running call and drops the connection. A later call on the same
    // object sets its address again first.
    bool Close();

    // flag 0: the longest wait for the peer while no byte moves; any other flag: the connect
    // time-out. 0 ms turns the wait limit off. False for a negative value.
    bool SetTimeOut(int milliseconds, int flag);
    // The limit for a whole call; 0 turns it off.
    bool SetTotalTimeOut(int milliseconds);

    const QString& GetSocketLastError() const { return lastError_; }

protected:
    // Prepares the handle with the address and the proxy; false with the reason set.
    CURL* prepareTransfer(const QString& url);
    // Runs the prepared transfer; false with the reason set when it got no complete reply.
    bool runTransfer(const http_detail::CurlSession::Progress& progress = {});
    bool setProxy(int useProxy, const QString& proxyAdd, const QString& proxyPort, const QString& proxyUser,
                  const QString& proxyPassword);

    // Tells the process's refusal report why a secure connection was refused.
    void reportRefusal(const QString& url) const;

    http_detail::CurlSession session_;
    http_detail::TransferLimits limits_;
    http_detail::TransferOutcome lastOutcome_;
    ProxySettings proxy_;
    QString lastError_;

private:
    QList<QByteArray> trustedAuthorities_;  // the configured bundle, read for each transfer
    QString url_;
};
