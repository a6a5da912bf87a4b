#include "ui/manage/web_addresses.h"

#include "session/session_data.h"
#include "http/host_address.h"

namespace {

QUrl webHostRoot()
{
    return WebPageUrl(QStringLiteral("/"));
}

}  // namespace

QUrl WebPageUrl(const QString& pathAndQuery)
{
    return QUrl(http::hostUrl(session::state().WebHost, pathAndQuery));
}

bool IsOnWebHost(const QUrl& url)
{
    const QUrl root = webHostRoot();
    const int port = http::defaultPort(root.scheme());
    return url.isValid() && url.scheme() == root.scheme() && !root.host().isEmpty() && url.host() == root.host() &&
           url.port(port) == root.port(port);
}

QUrl NoticePageUrl()
{
    return WebPageUrl(QStringLiteral("/notice/gardenmaster.aspx"));
}

QUrl DetailPageUrl(int rowId, int rowKind, int detailType, const QString& begin, const QString& end)
{
    return WebPageUrl(QStringLiteral("/notice/History.aspx?id=%1&t=%2&ct=%3&begin=%4&end=%5")
                          .arg(rowId)
                          .arg(rowKind)
                          .arg(detailType)
                          .arg(QString::fromLatin1(QUrl::toPercentEncoding(begin, ":")),
                               QString::fromLatin1(QUrl::toPercentEncoding(end, ":"))));
}

QUrl HistoryPageUrl(const QString& begin, const QString& end, int classId)
{
    return WebPageUrl(QStringLiteral("/notice/MessageHistory.aspx?id=0&t=2&ct=4&begin=%1&end=%2&gcid=%3")
                          .arg(QString::fromLatin1(QUrl::toPercentEncoding(begin, ":")),
                               QString::fromLatin1(QUrl::toPercentEncoding(end, ":")))
                          .arg(classId));
}
