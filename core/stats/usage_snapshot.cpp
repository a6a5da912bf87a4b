/*
 * Picks the table, chart and child count for either the whole garden or one class, depending on
 * whether classIndex names an existing class.
 */
#include "core/stats/usage_snapshot.h"

namespace stats {

UsageSnapshot TakeUsageSnapshot(const UsageRecord& garden, const QList<ClassInfo>& classes, int classIndex,
                                UsageView view, UsageMeasure measure)
{
    UsageSnapshot snapshot;
    if (classIndex < 0 || classIndex >= classes.size()) {
        snapshot.table = BuildGardenTable(garden, classes, view);
        // The garden chart has no growth-percent measure, so that choice falls back to logins.
        if (measure == UsageMeasure::GrowthPercent)
            measure = UsageMeasure::Logins;
        snapshot.chart = GardenChart(classes, measure);
        return snapshot;
    }
    const ClassInfo& klass = classes[classIndex];
    snapshot.table = BuildClassTable(klass, view);
    snapshot.chart = ClassChart(klass, measure);
    snapshot.children = int(klass.babies.size());
    return snapshot;
}

}  // namespace stats
