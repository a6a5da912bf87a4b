#pragma once
// Addresses of the pages on the web host (webHost: "host:port" or "https://host:port").
#include <QString>
#include <QUrl>

// The web host's address (in its scheme) + pathAndQuery.
QUrl WebPageUrl(const QString& webHost, const QString& pathAndQuery);

// Whether the address is a page on the web host, in its scheme and on its port.
bool IsOnWebHost(const QString& webHost, const QUrl& url);
// Whether url is on the same scheme, host and port as site.
bool IsSameSite(const QUrl& site, const QUrl& url);

QUrl NoticePageUrl(const QString& webHost);

// rowKind 1 class, 2 child; detailType 0 parent downloads, 1 parent uploads, 2 photos,
// 3 videos, 4 messages; begin and end as "%d-%s-%sT00:00:00".
QUrl DetailPageUrl(const QString& webHost, int rowId, int rowKind, int detailType, const QString& begin, const QString& end);

// begin and end are the query bounds of the date range.
QUrl HistoryPageUrl(const QString& webHost, const QString& begin, const QString& end, int classId);
