#pragma once
// The bar chart beside the statistics table: the classes (or the children of the class shown)
// compared on the measure picked above it, the lowest bars drawn red.
#include "core/stats/usage_chart_data.h"
#include "ui/web/chart_canvas.h"

#include <QWidget>

class QComboBox;
class QLabel;

class CUsageChartView : public QWidget {
    Q_OBJECT
public:
    explicit CUsageChartView(QWidget* parent = nullptr);

    // Children offer the growth-profile percentage too; the picked measure stays where it can.
    void setComparingChildren(bool children);
    stats::UsageMeasure measure() const;
    void setMeasure(stats::UsageMeasure measure);

    // Bars laid along Qt::Horizontal (names on the left) or Qt::Vertical (names below).
    void setOrientation(Qt::Orientation orientation);
    void showChart(const stats::UsageChart& chart);

    QComboBox* measureBox() const { return measureBox_; }
    // The drawing; null until the chart was first shown.
    QWidget* chartView() const { return canvas_ ? canvas_->widget() : nullptr; }
    // The text under the chart naming the lagging bars.
    QString laggingText() const;

signals:
    void measureChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void layOut();

    QLabel* caption_;
    QComboBox* measureBox_;
    // the drawing, from the chart module; made when the chart is first shown, so a page that
    // keeps its chart hidden never loads the chart library
    web::ChartCanvas* canvas_ = nullptr;
    QLabel* lagging_;
    Qt::Orientation orientation_ = Qt::Horizontal;
    stats::UsageChart chart_;
};
