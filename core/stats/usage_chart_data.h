#pragma once
// The bars of the comparison chart beside the statistics table: one per class of the garden, or
// one per child of a class, on the measure the principal picks; the lowest are marked lagging.
#include "db/records.h"

#include <QList>
#include <QString>

namespace stats {

enum class UsageMeasure { Logins, Downloads, Uploads, Flowers, Photos, Videos, Messages, GrowthPercent };

// The measures that can be compared among classes (children add the growth-profile percentage).
QList<UsageMeasure> MeasuresFor(bool children);
QString MeasureTitle(UsageMeasure measure);

struct ChartBar {
    QString label;
    int value = 0;
    bool lagging = false;  // among the lowest, while not every bar is equal
};

struct UsageChart {
    QString title;
    QList<ChartBar> bars;  // in the table's order
    bool percent = false;  // values are whole percent (0 to 100)
};

UsageChart GardenChart(const QList<ClassInfo>& classes, UsageMeasure measure);
// GrowthPercent compares the children's completion; on the garden it is not offered.
UsageChart ClassChart(const ClassInfo& klass, UsageMeasure measure);

}  // namespace stats
