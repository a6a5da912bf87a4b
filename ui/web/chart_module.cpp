// The chart module's one entry: the usage chart drawn with the chart library.
#include "ui/web/usage_chart_canvas.h"
#include "ui/web/web_factory.h"

namespace {

class ChartModuleFactory final : public web::ChartFactory {
public:
    web::ChartCanvas* createChartCanvas(QWidget* parent) const override { return new web::UsageChartCanvas(parent); }
};

}  // namespace

extern "C" Q_DECL_EXPORT const web::ChartFactory* pondmere_chart_factory(int version)
{
    static const ChartModuleFactory factory;
    return version == web::kFactoryVersion ? &factory : nullptr;
}
