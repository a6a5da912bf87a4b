#pragma once
// What the two modules offer: each exports one entry handing out a factory of its views. The
// browser (libPondmere_web.so) and the chart (libPondmere_charts.so) are apart, so that a page
// with a chart does not bring in the browser.
#include "ui/web/chart_canvas.h"
#include "ui/web/html_view.h"

class QWidget;

namespace web {

// Raised whenever these interfaces change: a module of another build is refused, not called.
constexpr int kFactoryVersion = 1;

class Factory {
public:
    virtual HtmlView* createHtmlView(QWidget* parent) const = 0;
    // The notice page's view: its own small menu and the program's caption on script messages;
    // it opens address at its initial update.
    virtual HtmlView* createNoticeView(const QUrl& address) const = 0;
    // The caption the browser gives its own script message boxes.
    virtual QString standardCaption() const = 0;

protected:
    ~Factory() = default;
};

class ChartFactory {
public:
    virtual ChartCanvas* createChartCanvas(QWidget* parent) const = 0;

protected:
    ~ChartFactory() = default;
};

}  // namespace web

// The modules' entries: their factory, or null when the module was built for another version of
// these interfaces.
#define PONDMERE_WEB_ENTRY "pondmere_web_factory"
#define PONDMERE_CHART_ENTRY "pondmere_chart_factory"
extern "C" const web::Factory* pondmere_web_factory(int version);
extern "C" const web::ChartFactory* pondmere_chart_factory(int version);
