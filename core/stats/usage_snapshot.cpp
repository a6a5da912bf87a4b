#include "core/stats/usage_snapshot.h"

#include "session/locks.h"

#include <mutex>

namespace stats {

UsageSnapshot TakeUsageSnapshot(UsageTarget target, int classIndex, UsageView view, UsageMeasure measure)
{
    std::lock_guard lock(session::StatisticsLock());
    UsageSnapshot snapshot;
    if (classIndex < 0 || classIndex >= target.classes.size()) {
        snapshot.table = BuildGardenTable(target.garden, target.classes, view);
        if (measure == UsageMeasure::GrowthPercent)
            measure = UsageMeasure::Logins;
        snapshot.chart = GardenChart(target.classes, measure);
        return snapshot;
    }
    const ClassInfo& klass = std::as_const(target.classes)[classIndex];
    snapshot.table = BuildClassTable(klass, view);
    snapshot.chart = ClassChart(klass, measure);
    snapshot.children = int(klass.babies.size());
    return snapshot;
}

}  // namespace stats
