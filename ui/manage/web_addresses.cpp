/*
 * Turns the web-host setting into page addresses and tells whether an address belongs to that
 * host. Every page address is built by WebPageUrl through http::hostUrl. IsOnWebHost compares an
 * address against the host's root address with IsSameSite.
 */
#include "ui/manage/web_addresses.h"

#include "http/host_address.h"

QUrl WebPageUrl(const QString& webHost, const QString& pathAndQuery)
{
    return QUrl(http::hostUrl(webHost, pathAndQuery));
}

bool IsSameSite(const QUrl& site, const QUrl& url)
{
    // QUrl::port(port) returns the scheme's default when an address leaves its port out. So an
    // address with the port written out matches one without it when the two numbers are equal.
    const int port = http::defaultPort(site.scheme());
    // A site with an empty host matches nothing.
    return url.isValid() && url.scheme() == site.scheme() && !site.host().isEmpty() && url.host() == site.host() &&
           url.port(port) == site.port(port);
}

bool IsOnWebHost(const QString& webHost, const QUrl& url)
{
    return IsSameSite(WebPageUrl(webHost, QStringLiteral("/")), url);
}

QUrl NoticePageUrl(const QString& webHost)
{
    return WebPageUrl(webHost, QStringLiteral("/notice/gardenmaster.aspx"));
}

QUrl DetailPageUrl(const QString& webHost, int rowId, int rowKind, int detailType, const QString& begin,
                   const QString& end)
{
    // The integers fill %1 to %3 first. The dates go in last, in one multi-argument arg, so any
    // '%' their encoding adds is never taken as a placeholder by a later arg.
    return WebPageUrl(webHost, QStringLiteral("/notice/History.aspx?id=%1&t=%2&ct=%3&begin=%4&end=%5")
                          .arg(rowId)
                          .arg(rowKind)
                          .arg(detailType)
                          .arg(QString::fromLatin1(QUrl::toPercentEncoding(begin, ":")),
                               QString::fromLatin1(QUrl::toPercentEncoding(end, ":"))));
}

QUrl HistoryPageUrl(const QString& webHost, const QString& begin, const QString& end, int classId)
{
    return WebPageUrl(webHost, QStringLiteral("/notice/MessageHistory.aspx?id=0&t=2&ct=4&begin=%1&end=%2&gcid=%3")
                          .arg(QString::fromLatin1(QUrl::toPercentEncoding(begin, ":")),
                               QString::fromLatin1(QUrl::toPercentEncoding(end, ":")))
                          .arg(classId));
}
