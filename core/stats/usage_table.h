#pragma once
// The four statistics tables as texts, colours and links, built from the garden's records: the
// garden (one row per class) or one class (one row per child), each in the parents' or the
// teachers' view, with its total row first.
#include "core/stats/usage_range.h"
#include "db/records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace stats {

enum class UsageView { Parents, Teachers };

// What a row stands for: the garden total, a class (id = ClassId) or a child (id = BabyId).
enum UsageRowKind { GardenTotalRow = 0, ClassUsageRow = 1, ChildUsageRow = 2 };

struct UsageCell {
    QString text;
    bool link = false;
    bool red = false;
};

struct UsageRow {
    int id = 0;
    int kind = GardenTotalRow;
    QList<UsageCell> cells;
};

struct UsageTable {
    QStringList headings;
    QList<UsageRow> rows;
};

inline constexpr int kUsageColumnWidth = 80;

UsageTable BuildGardenTable(const UsageRecord& gardenTotal, const QList<ClassInfo>& classes, UsageView view);
UsageTable BuildClassTable(const ClassInfo& klass, UsageView view);

// The last-login text of a child: "未曾登录" (never), "今天", "昨天" or "%d天前".
QString LastLoginText(int days);

// The detail page a column's link opens: 0 parent downloads, 1 parent uploads, 2 photos,
// 3 videos, 4 messages; -1 for any other heading.
int DetailTypeOf(const QString& heading);

struct UsageDetailRequest {
    int rowId = 0;
    int rowKind = 0;
    int detailType = -1;
    UsageRange range;
};

// What a press or double click on a cell opens: only a link cell with something behind it
// (not "0", "0次" or "--") of a class or child row, under a heading that has a detail page.
std::optional<UsageDetailRequest> DetailRequestOf(const QString& heading, const UsageCell& cell, int rowId,
                                                  int rowKind, const UsageRange& range);

}  // namespace stats
