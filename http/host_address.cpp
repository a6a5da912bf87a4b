/*
 * Parses a host setting into scheme and authority, and builds addresses from it. parseHost strips
 * an optional http or https scheme in any case and one trailing slash. checkAuthority then accepts
 * only a host with an optional port, bracketed IPv6 included. Error texts quote the input as
 * given. hostUrl and inSchemeOf fall back to the text as given when it does not parse.
 */
#include "http/host_address.h"

namespace http {
namespace {

const QString kHttp = QStringLiteral("http");
const QString kHttps = QStringLiteral("https");

// Writes the text only when the caller asked for it, and returns false so callers can return the
// call directly.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// "host", "host:port", "[v6]" or "[v6]:port"; sets hasPort.
bool checkAuthority(const QString& text, const QString& authority, bool& hasPort, QString* error)
{
    if (authority.isEmpty())
        return fail(error, QStringLiteral("地址 \"%1\" 没有主机名").arg(text));
    for (const QChar c : authority) {
        // Any user, path, query, fragment, backslash or whitespace refuses the whole authority.
        if (c == u'/' || c == u'@' || c == u'?' || c == u'#' || c == u'\\' || c.isSpace())
            return fail(error, QStringLiteral("地址 \"%1\" 只能是主机名和端口").arg(text));
    }
    QString name = authority;
    QString port;
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        // Rejects both "[]" and a bracket that never closes (indexOf gives -1); "[::1]" closes at
        // 4 and passes.
        if (close < 2)
            return fail(error, QStringLiteral("地址 \"%1\" 的 IPv6 地址无效").arg(text));
        name = authority.left(close + 1);
        const QString rest = authority.mid(close + 1);
        // After the closing bracket only ":port" may follow, so "[::1]x" fails.
        if (!rest.isEmpty() && !rest.startsWith(u':'))
            return fail(error, QStringLiteral("地址 \"%1\" 的 IPv6 地址无效").arg(text));
        if (!rest.isEmpty())
            port = rest.mid(1);
        hasPort = !rest.isEmpty();
    } else {
        const qsizetype colon = authority.indexOf(u':');
        // A second colon outside brackets means an unbracketed IPv6 literal such as "::1".
        if (colon >= 0 && authority.indexOf(u':', colon + 1) >= 0)
            return fail(error, QStringLiteral("地址 \"%1\" 的 IPv6 地址要写在 [ ] 中").arg(text));
        hasPort = colon >= 0;
        if (hasPort) {
            name = authority.left(colon);
            port = authority.mid(colon + 1);
        }
    }
    if (name.isEmpty())
        return fail(error, QStringLiteral("地址 \"%1\" 没有主机名").arg(text));
    if (hasPort) {
        bool ok = false;
        const uint number = port.toUInt(&ok);
        // toUInt accepts a leading plus, so "host:+80" is refused separately. An empty port, as in
        // "host:", fails toUInt.
        if (!ok || number == 0 || number > 65535 || port.startsWith(u'+'))
            return fail(error, QStringLiteral("地址 \"%1\" 的端口无效").arg(text));
    }
    return true;
}

}  // namespace

std::optional<HostAddress> parseHost(const QString& text, QString* error)
{
    // Surrounding spaces go. The scheme is lowercased below, but the authority keeps its case.
    QString rest = text.trimmed();
    HostAddress address{kHttp, QString(), false};
    const qsizetype separator = rest.indexOf(QLatin1String("://"));
    if (separator >= 0) {
        const QString scheme = rest.left(separator).toLower();
        if (scheme != kHttp && scheme != kHttps) {
            fail(error, QStringLiteral("地址 \"%1\" 的协议不受支持：只能是 http:// 或 https://").arg(text));
            return std::nullopt;
        }
        address.scheme = scheme;
        rest = rest.mid(separator + 3);
    }
    // Only one slash is removed, so "host//" still fails as a path.
    if (rest.endsWith(u'/'))
        rest.chop(1);
    if (!checkAuthority(text, rest, address.hasPort, error))
        return std::nullopt;
    address.authority = rest;
    return address;
}

QString hostUrl(const QString& host, const QString& path)
{
    const std::optional<HostAddress> address = parseHost(host);
    if (!address)
        return kHttp + QLatin1String("://") + host + path;
    return address->scheme + QLatin1String("://") + address->authority + path;
}

QString inSchemeOf(const QString& host, const QString& configuredHost)
{
    const std::optional<HostAddress> configured = parseHost(configuredHost);
    // Only an https configured host changes anything; an http or unparsable one returns the host
    // untouched.
    if (!configured || configured->scheme != kHttps)
        return host;
    const std::optional<HostAddress> given = parseHost(host);
    if (!given)
        return host;  // left to fail where it is used
    return kHttps + QLatin1String("://") + given->authority;
}

int defaultPort(const QString& scheme)
{
    // Any scheme other than https gets 80.
    return scheme == kHttps ? 443 : 80;
}

}  // namespace http
