/*
 * Builds the comparison chart's bars from the garden's classes or one class's children, reading
 * the chosen measure out of each UsageRecord, and flags the lowest bars once the values differ.
 * GardenChart and ClassChart keep the input order, title the chart through MeasureTitle, and hand
 * the bars to markLagging. Only ClassChart handles GrowthPercent: it takes the value from each
 * child's tpecrent and sets the chart's percent flag.
 */
#include "core/stats/usage_chart_data.h"

#include <algorithm>

namespace stats {
namespace {

int countOf(const UsageRecord& usage, UsageMeasure measure)
{
    switch (measure) {
    case UsageMeasure::Logins: return usage.loginNum;
    case UsageMeasure::Downloads: return usage.downNum;
    case UsageMeasure::Uploads: return usage.sUpNum;
    case UsageMeasure::Flowers: return usage.flowerNum;
    case UsageMeasure::Photos: return usage.tUpJpgNum;
    case UsageMeasure::Videos: return usage.tUpFlvNum;
    case UsageMeasure::Messages: return usage.msgNum;
    // GrowthPercent is not a count in a UsageRecord, so it falls through to 0, which is what
    // GardenChart shows for it.
    case UsageMeasure::GrowthPercent: break;
    }
    return 0;
}

void markLagging(QList<ChartBar>& bars)
{
    if (bars.isEmpty())
        return;
    const auto [low, high] = std::minmax_element(bars.cbegin(), bars.cend(),
                                                 [](const ChartBar& a, const ChartBar& b) { return a.value < b.value; });
    // When all bars are equal, including a single bar, none is marked; otherwise every bar tied
    // for lowest is marked, so the values 3, 1, 1 mark the last two.
    if (low->value == high->value)
        return;
    const int lowest = low->value;
    for (ChartBar& bar : bars)
        bar.lagging = bar.value == lowest;
}

}  // namespace

QList<UsageMeasure> MeasuresFor(bool children)
{
    QList<UsageMeasure> measures = {UsageMeasure::Logins, UsageMeasure::Downloads, UsageMeasure::Uploads,
                                    UsageMeasure::Flowers, UsageMeasure::Photos, UsageMeasure::Videos,
                                    UsageMeasure::Messages};
    // GrowthPercent comes last and only for children, because GardenChart would show 0 for every
    // class.
    if (children)
        measures << UsageMeasure::GrowthPercent;
    return measures;
}

QString MeasureTitle(UsageMeasure measure)
{
    switch (measure) {
    case UsageMeasure::Logins: return QStringLiteral("家长登录");
    case UsageMeasure::Downloads: return QStringLiteral("家长下载");
    case UsageMeasure::Uploads: return QStringLiteral("家长上传");
    case UsageMeasure::Flowers: return QStringLiteral("得花数");
    case UsageMeasure::Photos: return QStringLiteral("照片");
    case UsageMeasure::Videos: return QStringLiteral("视频");
    case UsageMeasure::Messages: return QStringLiteral("消息");
    case UsageMeasure::GrowthPercent: return QStringLiteral("成长档案(%)");
    }
    return {};
}

UsageChart GardenChart(const QList<ClassInfo>& classes, UsageMeasure measure)
{
    UsageChart chart{QStringLiteral("各班%1").arg(MeasureTitle(measure)), {}};
    for (const ClassInfo& klass : classes)
        chart.bars << ChartBar{klass.ClassName, countOf(klass.usage, measure)};
    markLagging(chart.bars);
    return chart;
}

UsageChart ClassChart(const ClassInfo& klass, UsageMeasure measure)
{
    // The percent flag is set only for GrowthPercent, whose values are whole percent.
    UsageChart chart{QStringLiteral("%1 %2").arg(klass.ClassName, MeasureTitle(measure)), {},
                     measure == UsageMeasure::GrowthPercent};
    for (const BabyInfo& baby : klass.babies)
        chart.bars << ChartBar{baby.BabyName,
                               measure == UsageMeasure::GrowthPercent ? baby.tpecrent : countOf(baby.usage, measure)};
    markLagging(chart.bars);
    return chart;
}

}  // namespace stats
