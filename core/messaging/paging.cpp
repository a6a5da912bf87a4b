/*
 * Page arithmetic: counts pages, clamps a requested page, turns it into a row offset and a label,
 * and steps or parses the page number; callers clamp after stepping.
 */
#include "core/messaging/paging.h"

namespace messaging {

int PageCount(long long rows, int pageSize)
{
    // Ceiling division: 51 rows at 25 a page give 50/25+1 = 3 pages; 50 rows give 2.
    return rows <= 0 ? 0 : int((rows - 1) / pageSize + 1);
}

int ClampPage(int page, int pageCount)
{
    if (page < 1)
        page = pageCount > 0 ? 1 : 0;
    if (page > pageCount)
        page = pageCount;
    return page;
}

int PageOffset(int page, int pageSize)
{
    return page > 0 ? (page - 1) * pageSize : 0;
}

QString ListPageText(int page, int pageCount)
{
    return QStringLiteral("第%1页/总%2页").arg(page).arg(pageCount);
}

QString HistoryPageText(int page, int pageCount)
{
    return QStringLiteral("%1/%2").arg(page).arg(pageCount);
}

bool PreviousEnabled(int page)
{
    return page > 1;
}

bool NextEnabled(int page, int pageCount)
{
    return pageCount > page;
}

int PreviousPage(int page)
{
    return page > 1 ? page - 1 : page;
}

int NextPage(int page)
{
    // Page 0, an empty list, stays 0, so Next on it changes nothing.
    return page > 0 ? page + 1 : page;
}

int TypedPage(const QString& text)
{
    // leading digits count, as a C integer conversion reads them
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    const int digitsStart = i;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
        ++i;
    if (i == digitsStart)
        return 0;
    bool ok = false;
    const long long value = t.left(i).toLongLong(&ok);
    if (!ok)
        return 0;
    // Values past the int range saturate at its ends rather than wrap; "12abc" reads 12, "abc"
    // gives 0.
    return int(qBound<long long>(-2147483647LL - 1, value, 2147483647LL));
}

}  // namespace messaging
