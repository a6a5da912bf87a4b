#pragma once
// What the web module offers: the one entry it exports hands out a factory of its views.
#include "ui/web/chart_canvas.h"
#include "ui/web/html_view.h"

class QWidget;

namespace web {

// Raised whenever this interface changes: a module of another build is refused, not called.
constexpr int kFactoryVersion = 1;

class Factory {
public:
    virtual HtmlView* createHtmlView(QWidget* parent) const = 0;
    // The notice page's view: its own small menu and the program's caption on script messages;
    // it opens address at its initial update.
    virtual HtmlView* createNoticeView(const QUrl& address) const = 0;
    virtual ChartCanvas* createChartCanvas(QWidget* parent) const = 0;
    // The caption the browser gives its own script message boxes.
    virtual QString standardCaption() const = 0;

protected:
    ~Factory() = default;
};

}  // namespace web

// The module's entry: its factory, or null when the module was built for another version of
// this interface.
#define PONDMERE_WEB_ENTRY "pondmere_web_factory"
extern "C" const web::Factory* pondmere_web_factory(int version);
