/*
 * Holds what each transfer shares: the session and its handle, the time limits, the proxy, and the
 * last error and outcome. A subclass calls prepareTransfer, sets its own options on the returned
 * handle, then calls runTransfer and reads lastError_ and lastOutcome_.
 */
#include "http/quelm_socket.h"

#include "http/connection_settings.h"
#include "http/tls_trust.h"
#include "http/transfer_error.h"

CQuelmSocket::CQuelmSocket() = default;
CQuelmSocket::~CQuelmSocket() = default;

bool CQuelmSocket::Close()
{
    session_.reset();
    return true;
}

bool CQuelmSocket::SetTimeOut(int milliseconds, int flag)
{
    if (milliseconds < 0)
        return false;
    (flag == 0 ? limits_.idleMs : limits_.connectMs) = milliseconds;
    return true;
}

bool CQuelmSocket::SetTotalTimeOut(int milliseconds)
{
    if (milliseconds < 0)
        return false;
    limits_.totalMs = milliseconds;
    return true;
}

bool CQuelmSocket::setProxy(int useProxy, const QString& proxyAdd, const QString& proxyPort,
                            const QString& proxyUser, const QString& proxyPassword)
{
    proxy_ = ProxySettings{useProxy, proxyAdd, proxyPort, proxyUser, proxyPassword};
    return true;
}

CURL* CQuelmSocket::prepareTransfer(const QString& url)
{
    // The error is cleared first, so a message left from an earlier call is not read as this
    // call's.
    lastError_.clear();
    if (url.isEmpty()) {
        lastError_ = QStringLiteral("没有设置服务器地址");
        return nullptr;
    }
    CURL* easy = session_.prepare();
    if (!easy) {
        lastError_ = QStringLiteral("无法建立网络连接");
        return nullptr;
    }
    curl_easy_setopt(easy, CURLOPT_URL, url.toUtf8().constData());
    session_.setSecureOnly(url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive));
    // Trust is applied before the proxy; a refusal here is also passed on to the process's refusal
    // report.
    if (!http_detail::applyTrust(easy, trustedAuthorities_, lastError_)) {
        reportRefusal(url);
        return nullptr;
    }
    if (!http_detail::applyProxy(easy, proxy_, lastError_))
        return nullptr;
    // The address is kept so runTransfer can name it when it reports a TLS failure.
    url_ = url;
    return easy;
}

bool CQuelmSocket::runTransfer(const http_detail::CurlSession::Progress& progress)
{
    lastOutcome_ = session_.perform(limits_, progress);
    // An empty description means success, so the return value and lastError_ always agree.
    lastError_ = http_detail::describeTransferFailure(lastOutcome_, session_.handle(), limits_);
    if (http_detail::isTlsFailure(lastOutcome_))
        reportRefusal(url_);
    return lastError_.isEmpty();
}

void CQuelmSocket::reportRefusal(const QString& url) const
{
    const http::ConnectionSettings settings = http::connectionSettings();
    // The report is sent only when the process has installed a refusal handler.
    if (settings.reportRefusal)
        settings.reportRefusal(lastError_, url);
}
