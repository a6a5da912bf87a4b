#pragma once
// The client's way to the web module (libPondmere_web.so beside the program): loaded at the first
// view asked for, never before, so the login window starts without the web engine. When the
// module is missing or broken, the views say so in place of the page.
#include "ui/web/web_factory.h"

namespace web {

// The module's factory, loading it on the first call (UI thread only); null when it could not be
// loaded, with the reason in loadProblem().
const Factory* factory();
QString loadProblem();

// Programs that link the web pieces in (the tests) hand their factory over instead.
void installFactory(const Factory* linked);

HtmlView* createHtmlView(QWidget* parent = nullptr);
HtmlView* createNoticeView(const QUrl& address);
ChartCanvas* createChartCanvas(QWidget* parent = nullptr);
QString standardCaption();

}  // namespace web
