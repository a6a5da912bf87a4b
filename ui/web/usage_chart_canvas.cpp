/*
 * Draws a usage chart as a single bar set in a chart view. Each draw builds a fresh chart with a
 * category axis of bar names and a value axis, then swaps it in for the previous chart. Lagging
 * bars are marked by selecting them, which paints them in the set's selected colour.
 */
#include "ui/web/usage_chart_canvas.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QSet>
#include <QValueAxis>
#include <algorithm>

namespace web {

namespace {

const QColor kBar(0, 140, 150);
const QColor kLagging(220, 50, 50);
const QColor kOutline(0, 100, 120);

// A category axis needs distinct names; two children may share one.
QStringList distinctLabels(const QList<stats::ChartBar>& bars)
{
    QStringList labels;
    QSet<QString> seen;
    for (const stats::ChartBar& bar : bars) {
        // A repeated name gets a count appended: three bars named "Ann" show as "Ann", "Ann (2)"
        // and "Ann (3)".
        QString label = bar.label.isEmpty() ? QStringLiteral("?") : bar.label;
        for (int n = 2; seen.contains(label); ++n)
            label = QStringLiteral("%1 (%2)").arg(bar.label).arg(n);
        seen.insert(label);
        labels << label;
    }
    return labels;
}

}  // namespace

UsageChartCanvas::UsageChartCanvas(QWidget* parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
}

void UsageChartCanvas::draw(const stats::UsageChart& shown, Qt::Orientation orientation)
{
    auto* chart = new QChart;
    chart->setTitle(shown.title);
    chart->setTitleFont(ChartFont(13, true));
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);

    auto* set = new QBarSet(shown.title);
    set->setColor(kBar);
    set->setBorderColor(kOutline);
    // The selected colour is the red of lagging bars, which selectBar marks below.
    set->setSelectedColor(kLagging);
    set->setLabelColor(Qt::black);
    set->setLabelFont(ChartFont(11));
    const bool horizontal = orientation == Qt::Horizontal;
    // a horizontal category axis counts from the bottom: reversed, the table's first row is on top
    QList<stats::ChartBar> bars = shown.bars;
    if (horizontal)
        std::reverse(bars.begin(), bars.end());
    int highest = 0;
    for (int i = 0; i < bars.size(); ++i) {
        *set << bars[i].value;
        highest = std::max(highest, bars[i].value);
        // Indices follow the possibly reversed list, so each selected bar is the one whose value
        // was just appended.
        if (bars[i].lagging)
            set->selectBar(i);
    }

    QAbstractBarSeries* series = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                            : static_cast<QAbstractBarSeries*>(new QBarSeries);
    series->append(set);
    series->setBarWidth(0.6);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(series);

    auto* names = new QBarCategoryAxis;
    names->append(distinctLabels(bars));
    names->setLabelsFont(ChartFont(11));
    names->setGridLineVisible(false);
    auto* values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%d"));
    values->setLabelsFont(ChartFont(10));
    values->setTickCount(5);
    if (shown.percent) {
        values->setRange(0, 100);
        values->setTickCount(6);
    } else {
        // For counts, the top of the range is the highest value plus an eighth plus one, and at
        // least 4. E.g. highest 40 gives 0 to 46 before applyNiceNumbers rounds it.
        values->setRange(0, std::max(4, highest + highest / 8 + 1));
        values->applyNiceNumbers();
    }
    // Names go to the left of horizontal bars and below vertical ones; values take the other edge.
    chart->addAxis(names, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(names);
    series->attachAxis(values);

    // setChart releases the previous chart without deleting it, so the old chart is deleted here
    // after the swap.
    QChart* old = this->chart();
    setChart(chart);
    delete old;
}

}  // namespace web
