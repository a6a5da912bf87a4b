#include "ui/manage/usage_chart_view.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QSet>
#include <QValueAxis>
#include <algorithm>

namespace {

const QColor kBar(0, 140, 150);
const QColor kLagging(220, 50, 50);
const QColor kOutline(0, 100, 120);
constexpr int kPickerHeight = 24;
constexpr int kLaggingHeight = 20;
constexpr int kGap = 4;

// A category axis needs distinct names; two children may share one.
QStringList distinctLabels(const QList<stats::ChartBar>& bars)
{
    QStringList labels;
    QSet<QString> seen;
    for (const stats::ChartBar& bar : bars) {
        QString label = bar.label.isEmpty() ? QStringLiteral("?") : bar.label;
        for (int n = 2; seen.contains(label); ++n)
            label = QStringLiteral("%1 (%2)").arg(bar.label).arg(n);
        seen.insert(label);
        labels << label;
    }
    return labels;
}

QFont smallFont(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

CUsageChartView::CUsageChartView(QWidget* parent)
    : QWidget(parent), caption_(new QLabel(QStringLiteral("比较："), this)), measureBox_(new QComboBox(this)),
      view_(new QChartView(this)), lagging_(new QLabel(this))
{
    caption_->setFont(smallFont(13));
    lagging_->setFont(smallFont(12));
    lagging_->setStyleSheet(QStringLiteral("color: rgb(200,40,40);"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setFrameShape(QFrame::NoFrame);
    setComparingChildren(false);
    connect(measureBox_, &QComboBox::currentIndexChanged, this, [this] { emit measureChanged(); });
    showChart({});
}

void CUsageChartView::setComparingChildren(bool children)
{
    const QList<stats::UsageMeasure> measures = stats::MeasuresFor(children);
    const stats::UsageMeasure kept = measureBox_->count() ? measure() : stats::UsageMeasure::Logins;
    const QSignalBlocker block(measureBox_);
    measureBox_->clear();
    for (stats::UsageMeasure m : measures)
        measureBox_->addItem(stats::MeasureTitle(m), int(m));
    const int index = measureBox_->findData(int(kept));
    measureBox_->setCurrentIndex(index >= 0 ? index : 0);
}

stats::UsageMeasure CUsageChartView::measure() const
{
    return stats::UsageMeasure(measureBox_->currentData().toInt());
}

void CUsageChartView::setMeasure(stats::UsageMeasure measure)
{
    const int index = measureBox_->findData(int(measure));
    if (index >= 0)
        measureBox_->setCurrentIndex(index);
}

void CUsageChartView::setOrientation(Qt::Orientation orientation)
{
    if (orientation == orientation_)
        return;
    orientation_ = orientation;
    rebuild();
}

void CUsageChartView::showChart(const stats::UsageChart& chart)
{
    chart_ = chart;
    rebuild();
}

QString CUsageChartView::laggingText() const
{
    return lagging_->text();
}

void CUsageChartView::rebuild()
{
    auto* chart = new QChart;
    chart->setTitle(chart_.title);
    chart->setTitleFont(smallFont(13, true));
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);

    auto* set = new QBarSet(chart_.title);
    set->setColor(kBar);
    set->setBorderColor(kOutline);
    set->setSelectedColor(kLagging);
    set->setLabelColor(Qt::black);
    set->setLabelFont(smallFont(11));
    const bool horizontal = orientation_ == Qt::Horizontal;
    // a horizontal category axis counts from the bottom: reversed, the table's first row is on top
    QList<stats::ChartBar> bars = chart_.bars;
    if (horizontal)
        std::reverse(bars.begin(), bars.end());
    int highest = 0;
    QStringList lowest;
    for (int i = 0; i < bars.size(); ++i) {
        *set << bars[i].value;
        highest = std::max(highest, bars[i].value);
        if (bars[i].lagging)
            set->selectBar(i);
    }
    for (const stats::ChartBar& bar : chart_.bars)
        if (bar.lagging)
            lowest << bar.label;

    QAbstractBarSeries* series = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                            : static_cast<QAbstractBarSeries*>(new QBarSeries);
    series->append(set);
    series->setBarWidth(0.6);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(series);

    auto* names = new QBarCategoryAxis;
    names->append(distinctLabels(bars));
    names->setLabelsFont(smallFont(11));
    names->setGridLineVisible(false);
    auto* values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%d"));
    values->setLabelsFont(smallFont(10));
    values->setTickCount(5);
    if (chart_.percent) {
        values->setRange(0, 100);
        values->setTickCount(6);
    } else {
        values->setRange(0, std::max(4, highest + highest / 8 + 1));
        values->applyNiceNumbers();
    }
    chart->addAxis(names, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(names);
    series->attachAxis(values);

    QChart* old = view_->chart();
    view_->setChart(chart);
    delete old;

    if (chart_.bars.isEmpty())
        lagging_->setText(QStringLiteral("暂无数据"));
    else if (lowest.isEmpty())
        lagging_->setText(QStringLiteral("各项持平"));
    else
        lagging_->setText(QStringLiteral("最少：%1（%2）")
                              .arg(lowest.join(QStringLiteral("、")))
                              .arg(std::min_element(chart_.bars.cbegin(), chart_.bars.cend(),
                                                    [](const auto& a, const auto& b) { return a.value < b.value; })
                                       ->value));
    lagging_->setToolTip(lagging_->text());
}

void CUsageChartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void CUsageChartView::layOut()
{
    const int captionWidth = caption_->sizeHint().width();
    caption_->setGeometry(0, 0, captionWidth, kPickerHeight);
    measureBox_->setGeometry(captionWidth + kGap, 0, std::min(140, width() - captionWidth - kGap), kPickerHeight);
    view_->setGeometry(0, kPickerHeight + kGap, width(), height() - kPickerHeight - kLaggingHeight - 2 * kGap);
    lagging_->setGeometry(0, height() - kLaggingHeight, width(), kLaggingHeight);
}
