#pragma once
// The client's way to its two view modules beside the program: the browser (libPondmere_web.so)
// and the chart (libPondmere_charts.so), each loaded at the first view asked of it, never before,
// so the login window starts without them. When a module is missing or broken, the views say so
// in place of the page or chart.
#include "ui/web/web_factory.h"

namespace web {

// A module's factory, loading it on the first call (UI thread only); null when it could not be
// loaded, with the reason in the matching problem().
const Factory* factory();
QString loadProblem();
const ChartFactory* chartFactory();
QString chartLoadProblem();

// Programs that link the pieces in (the tests) hand their factories over instead.
void installFactories(const Factory* linked, const ChartFactory* linkedCharts);

HtmlView* createHtmlView(QWidget* parent = nullptr);
HtmlView* createNoticeView(const QUrl& address);
ChartCanvas* createChartCanvas(QWidget* parent = nullptr);
QString standardCaption();

}  // namespace web
