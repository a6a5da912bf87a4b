#include "ui/manage/web_addresses.h"

#include "app/shared_state.h"

namespace {

QUrl webHostRoot()
{
    return QUrl(QStringLiteral("http://") + app::state().WebHost + QLatin1Char('/'));
}

}  // namespace

QUrl WebPageUrl(const QString& pathAndQuery)
{
    return QUrl(QStringLiteral("http://") + app::state().WebHost + pathAndQuery);
}

bool IsOnWebHost(const QUrl& url)
{
    const QUrl root = webHostRoot();
    return url.isValid() && url.scheme() == QLatin1String("http") && !root.host().isEmpty() &&
           url.host() == root.host() && url.port(80) == root.port(80);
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
