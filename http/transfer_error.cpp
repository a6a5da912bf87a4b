/*
 * Turns the end of a curl transfer into a message for the user. describeTransferFailure first
 * looks at how the transfer ended: cancelled, stopped or timed out. Only for a completed transfer
 * does it go on to the curl code, checking specific codes first, then a refused proxy CONNECT,
 * then a 407 status, then broad groups, with curl's own text as the last resort. isTlsFailure and
 * the proxy and status helpers also serve callers elsewhere.
 */
#include "http/transfer_error.h"

#include "http/tls_trust.h"

namespace http_detail {
namespace {

// The detail is trimmed and added in full-width parentheses. For example, text "X" with detail "
// refused " gives "X（refused）", and a blank detail gives the text alone.
QString withDetail(const QString& text, const TransferOutcome& outcome)
{
    const QString detail = outcome.detail.trimmed();
    return detail.isEmpty() ? text : text + QStringLiteral("（") + detail + QStringLiteral("）");
}

QString describeProxyError(CURL* easy, const TransferOutcome& outcome)
{
    // Asks curl for the proxy's detailed error. A rejected user or missing authentication gets the
    // credentials message.
    long proxyError = CURLPX_OK;
    curl_easy_getinfo(easy, CURLINFO_PROXY_ERROR, &proxyError);
    if (proxyError == CURLPX_USER_REJECTED || proxyError == CURLPX_NO_AUTH)
        return QStringLiteral("代理服务器拒绝了用户名或密码");
    return withDetail(QStringLiteral("代理服务器出错"), outcome);
}

QString describeTlsFailure(CURL* easy, const TransferOutcome& outcome)
{
    // In the else branch the code is a real OpenSSL verification result.
    if (outcome.code == CURLE_PEER_FAILED_VERIFICATION) {
        long result = 0;
        curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &result);
        // the chain held but curl's name check after it did not: the result is still the
        // "not yet verified" value curl starts with
        const QString problem = result == 0 || result == 1 ? kNameMismatch : certificateProblem(result);
        return QStringLiteral("服务器证书验证失败：") + problem;
    }
    // A failed handshake is reported as the server not answering with HTTPS.
    if (outcome.code == CURLE_SSL_CONNECT_ERROR)
        return withDetail(QStringLiteral("无法与服务器建立安全连接（服务器没有以 HTTPS 应答）"), outcome);
    return withDetail(QStringLiteral("无法与服务器建立安全连接"), outcome);
}

}  // namespace

bool isTlsFailure(const TransferOutcome& outcome)
{
    // Only a completed transfer counts, so a timeout or cancellation during the handshake is not
    // reported as a TLS failure.
    if (outcome.end != TransferEnd::Completed)
        return false;
    switch (outcome.code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
        return true;
    default:
        return false;
    }
}

QString describeProxyRefusal(long status)
{
    // 401 and 407 both mean the credentials were refused. Any other status is a plain refusal.
    if (status == 401 || status == 407)
        return QStringLiteral("代理服务器要求身份验证：用户名或密码不正确（HTTP %1）").arg(status);
    return QStringLiteral("代理服务器拒绝建立连接（HTTP %1）").arg(status);
}

QString describeHttpStatus(long status)
{
    // A 407 on the final response also comes from a proxy.
    if (status == 407)
        return describeProxyRefusal(status);
    if (status == 404)
        return QStringLiteral("服务器上没有请求的地址（HTTP 404）");
    return QStringLiteral("服务器返回 HTTP %1 错误").arg(status);
}

QString describeTransferFailure(const TransferOutcome& outcome, CURL* easy, const TransferLimits& limits)
{
    switch (outcome.end) {
    case TransferEnd::Cancelled:
        return QStringLiteral("连接已被关闭");
    case TransferEnd::Stopped:
        return QStringLiteral("传输已停止");
    case TransferEnd::TotalTimeout:
        return QStringLiteral("服务器应答超时（超过 %1 毫秒）").arg(limits.totalMs);
    case TransferEnd::IdleTimeout:
        return QStringLiteral("服务器在 %1 毫秒内没有应答").arg(limits.idleMs);
    case TransferEnd::Completed:
        break;
    }
    // connectCode is the status of the proxy's CONNECT reply and stays 0 when no CONNECT was made.
    long connectCode = 0, status = 0;
    curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    switch (outcome.code) {
    case CURLE_OK:
        // A completed transfer with CURLE_OK has nothing to report, so the message is empty.
        return {};
    case CURLE_COULDNT_RESOLVE_PROXY:
        return withDetail(QStringLiteral("无法解析代理服务器地址"), outcome);
    case CURLE_COULDNT_RESOLVE_HOST:
        return withDetail(QStringLiteral("无法解析服务器地址"), outcome);
    case CURLE_COULDNT_CONNECT:
        return withDetail(QStringLiteral("无法连接服务器"), outcome);
    case CURLE_OPERATION_TIMEDOUT:
        return withDetail(QStringLiteral("连接服务器超时"), outcome);
    case CURLE_PROXY:
        return describeProxyError(easy, outcome);
    default:
        if (isTlsFailure(outcome))
            return describeTlsFailure(easy, outcome);
        break;
    }
    // Any CONNECT status of 300 or more means the proxy refused the tunnel. For example, 403 gives
    // "refused (HTTP 403)", and 407 gives the credentials message.
    if (connectCode >= 300)
        return describeProxyRefusal(connectCode);
    // a proxy that refuses may close the connection while the request is still going out
    if (status == 407)
        return describeProxyRefusal(status);
    switch (outcome.code) {
    // Errors that cut off sending or receiving are all reported as an interrupted, incomplete
    // reply.
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        return withDetail(QStringLiteral("连接中断，服务器的应答不完整"), outcome);
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return withDetail(QStringLiteral("服务器地址无效"), outcome);
    default:
        // Any other code is shown with curl's own description.
        return withDetail(QStringLiteral("网络错误：") + QString::fromUtf8(curl_easy_strerror(outcome.code)), outcome);
    }
}

}  // namespace http_detail
