#include "ui/web/web_module.h"

#include "ui/web/unavailable_view.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QOpenGLContext>

// Qt's own setter of the context every window's context shares with (QtGui exports it).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace web {

namespace {

const QString kWebModule = QStringLiteral("libPondmere_web.so");
const QString kChartModule = QStringLiteral("libPondmere_charts.so");

template <typename Made>
struct Module {
    const Made* factory = nullptr;
    QString problem;
    bool tried = false;
};

Module<Factory>& webModule()
{
    static Module<Factory> module;
    return module;
}

Module<ChartFactory>& chartModule()
{
    static Module<ChartFactory> module;
    return module;
}

// The browser shares the windows' graphics context. Qt would make that context at start-up when
// asked to; made here instead, only the program that shows a page pays for the graphics driver.
void shareGraphicsContext()
{
    if (QOpenGLContext::globalShareContext() || !qGuiApp)
        return;
    auto* context = new QOpenGLContext(qGuiApp);
    if (!context->create()) {
        delete context;  // no graphics: the browser draws in software, as it would have
        return;
    }
    QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
    qt_gl_set_global_share_context(context);
}

template <typename Made>
const Made* load(Module<Made>& module, const QString& fileName, const char* entryName)
{
    if (module.tried)
        return module.factory;
    module.tried = true;
    // from the program's own folder only, as the programs find their other libraries
    QLibrary library(QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName);
    // every symbol at once: a module that does not fit the program fails here, not mid-page
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    using Entry = const Made* (*)(int);
    if (!library.load()) {
        module.problem = library.errorString();
    } else if (const auto entry = reinterpret_cast<Entry>(library.resolve(entryName)); !entry) {
        module.problem = library.errorString();
    } else if (!(module.factory = entry(kFactoryVersion))) {
        module.problem = QStringLiteral("%1 belongs to another version of the program").arg(fileName);
    }
    // a loaded module stays for the life of the process: its views and their classes live on
    if (!module.factory)
        qWarning("web module not loaded: %s", qPrintable(module.problem));
    return module.factory;
}

}  // namespace

void installFactories(const Factory* linked, const ChartFactory* linkedCharts)
{
    webModule() = {linked, {}, true};
    chartModule() = {linkedCharts, {}, true};
}

const Factory* factory()
{
    if (!webModule().tried)
        shareGraphicsContext();
    return load(webModule(), kWebModule, PONDMERE_WEB_ENTRY);
}

QString loadProblem()
{
    factory();
    return webModule().problem;
}

const ChartFactory* chartFactory()
{
    return load(chartModule(), kChartModule, PONDMERE_CHART_ENTRY);
}

QString chartLoadProblem()
{
    chartFactory();
    return chartModule().problem;
}

HtmlView* createHtmlView(QWidget* parent)
{
    if (const Factory* made = factory())
        return made->createHtmlView(parent);
    return new UnavailableView(UnavailableText(kWebModule, loadProblem()), parent);
}

HtmlView* createNoticeView(const QUrl& address)
{
    if (const Factory* made = factory())
        return made->createNoticeView(address);
    return new UnavailableView(UnavailableText(kWebModule, loadProblem()), nullptr);
}

ChartCanvas* createChartCanvas(QWidget* parent)
{
    if (const ChartFactory* made = chartFactory())
        return made->createChartCanvas(parent);
    return new UnavailableChart(UnavailableText(kChartModule, chartLoadProblem()), parent);
}

QString standardCaption()
{
    const Factory* made = factory();
    return made ? made->standardCaption() : QString();
}

}  // namespace web
