#pragma once
// Page arithmetic shared by the list pages (25 a page) and the interaction history (20 a page).
#include <QString>

namespace messaging {

constexpr int kListPageSize = 25;
constexpr int kHistoryPageSize = 20;

// 0 pages for no rows.
int PageCount(long long rows, int pageSize);
// Below 1 becomes 1 when there is a page, else 0; beyond the last page becomes the last page.
int ClampPage(int page, int pageCount);
// Offset of the first row of a clamped page (page 0 reads from 0).
int PageOffset(int page, int pageSize);
// "第%d页/总%d页"
QString ListPageText(int page, int pageCount);
// "%d/%d"
QString HistoryPageText(int page, int pageCount);

// The paging buttons after a reload.
bool PreviousEnabled(int page);
bool NextEnabled(int page, int pageCount);
// "上一页" / "下一页" / the typed page; the reload clamps what these give.
int PreviousPage(int page);
int NextPage(int page);
// The integer value of the page box; text that is not a number gives 0.
int TypedPage(const QString& text);

}  // namespace messaging
