#pragma once
// What the statistics page shows at one moment, read from the garden's records.
#include "core/stats/usage_chart_data.h"
#include "core/stats/usage_reply.h"
#include "core/stats/usage_table.h"

namespace stats {

struct UsageSnapshot {
    UsageTable table;
    UsageChart chart;
    int children = -1;  // of the class shown; -1 for the garden
};

// classIndex -1 is the garden, otherwise the n-th of classes (out of range: the garden).
UsageSnapshot TakeUsageSnapshot(const UsageRecord& garden, const QList<ClassInfo>& classes, int classIndex,
                                UsageView view, UsageMeasure measure);

}  // namespace stats
