#pragma once
// The usage bar chart drawn with the chart library: part of the web module.
#include "ui/web/chart_canvas.h"

#include <QChartView>

namespace web {

class UsageChartCanvas : public QChartView, public ChartCanvas {
    Q_OBJECT
public:
    explicit UsageChartCanvas(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    void draw(const stats::UsageChart& chart, Qt::Orientation orientation) override;
};

}  // namespace web
