/*
 * Stacks a measure picker on top, the chart canvas below it and a red summary line at the bottom.
 * The picker's items depend on whether children are compared. Changing the pick only emits
 * measureChanged, and new data arrives only through showChart. showChart and setOrientation store
 * their state and call rebuild, which redraws the canvas if it exists and always rewrites the
 * summary. The canvas is created on the first show and then drawn from the stored chart, so a
 * chart given earlier is not lost.
 */
#include "ui/manage/usage_chart_view.h"

#include "ui/web/web_module.h"

#include <QComboBox>
#include <QLabel>
#include <algorithm>

namespace {

constexpr int kPickerHeight = 24;
constexpr int kLaggingHeight = 20;
constexpr int kGap = 4;

}  // namespace

CUsageChartView::CUsageChartView(QWidget* parent)
    : QWidget(parent), caption_(new QLabel(QStringLiteral("比较："), this)), measureBox_(new QComboBox(this)),
      lagging_(new QLabel(this))
{
    caption_->setFont(web::ChartFont(13));
    lagging_->setFont(web::ChartFont(12));
    lagging_->setStyleSheet(QStringLiteral("color: rgb(200,40,40);"));
    // The picker is filled before its signal is connected, so this first fill emits nothing.
    setComparingChildren(false);
    connect(measureBox_, &QComboBox::currentIndexChanged, this, [this] { emit measureChanged(); });
    // Sets the "no data" summary; no canvas exists yet, so nothing is drawn.
    showChart({});
}

void CUsageChartView::setComparingChildren(bool children)
{
    const QList<stats::UsageMeasure> measures = stats::MeasuresFor(children);
    // An empty box has no current data, so the first fill falls back to Logins.
    const stats::UsageMeasure kept = measureBox_->count() ? measure() : stats::UsageMeasure::Logins;
    // Clearing and refilling would change the current index several times. The blocker keeps
    // measureChanged silent, even when the kept measure is missing and the first item is taken
    // instead.
    const QSignalBlocker block(measureBox_);
    measureBox_->clear();
    for (stats::UsageMeasure m : measures)
        measureBox_->addItem(stats::MeasureTitle(m), int(m));
    const int index = measureBox_->findData(int(kept));
    // If the kept measure is not offered in the new list, index 0 is picked.
    measureBox_->setCurrentIndex(index >= 0 ? index : 0);
}

stats::UsageMeasure CUsageChartView::measure() const
{
    // The enum goes back and forth as the item's int data; an empty box yields 0.
    return stats::UsageMeasure(measureBox_->currentData().toInt());
}

void CUsageChartView::setMeasure(stats::UsageMeasure measure)
{
    const int index = measureBox_->findData(int(measure));
    // Measures the box does not offer are ignored and the pick stays. A real index change emits
    // measureChanged.
    if (index >= 0)
        measureBox_->setCurrentIndex(index);
}

void CUsageChartView::setOrientation(Qt::Orientation orientation)
{
    // An unchanged orientation skips the redraw.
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
    if (canvas_)
        canvas_->draw(chart_, orientation_);
    QStringList lowest;
    // Collects the labels of every bar flagged lagging. The figure in parentheses is the minimum
    // value over all bars, found by min_element. Example: A=5 (lagging) and B=9 give "最少：A（5）".
    for (const stats::ChartBar& bar : chart_.bars)
        if (bar.lagging)
            lowest << bar.label;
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
    // The tooltip repeats the full text, since the label's width is fixed by layOut.
    lagging_->setToolTip(lagging_->text());
}

void CUsageChartView::showEvent(QShowEvent* event)
{
    // The canvas is made once; later shows only pass the event on.
    if (!canvas_) {
        canvas_ = web::createChartCanvas(this);
        canvas_->widget()->show();
        layOut();
        // rebuild skipped drawing while there was no canvas, so the stored chart is drawn now.
        canvas_->draw(chart_, orientation_);
    }
    QWidget::showEvent(event);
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
    // The picker is at most 140 wide. Example: caption 40 and width 300 give min(140, 256) = 140,
    // at x 44.
    measureBox_->setGeometry(captionWidth + kGap, 0, std::min(140, width() - captionWidth - kGap), kPickerHeight);
    if (canvas_)
        canvas_->widget()->setGeometry(0, kPickerHeight + kGap, width(), height() - kPickerHeight - kLaggingHeight - 2 * kGap);
    lagging_->setGeometry(0, height() - kLaggingHeight, width(), kLaggingHeight);
}
