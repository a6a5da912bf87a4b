#pragma once
// The drawing of a usage bar chart, made by the web module (the chart library comes with it).
#include "core/stats/usage_chart_data.h"

#include <QFont>

class QWidget;

namespace web {

// The charts' small print.
inline QFont ChartFont(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

class ChartCanvas {
public:
    virtual ~ChartCanvas() = default;
    // The drawing itself, to place and parent; deleting it deletes the canvas.
    virtual QWidget* widget() = 0;
    // Bars laid along Qt::Horizontal (names on the left, the first bar on top) or Qt::Vertical
    // (names below); the lagging bars drawn red.
    virtual void draw(const stats::UsageChart& chart, Qt::Orientation orientation) = 0;
};

}  // namespace web
