#include "ui/web/web_module.h"

#include "ui/web/unavailable_view.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QOpenGLContext>

// Qt's own setter of the context every window's context shares with (QtGui exports it).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace web {

namespace {

const QString kModuleName = QStringLiteral("libPondmere_web.so");

struct Loaded {
    const Factory* factory = nullptr;
    QString problem;
};

Loaded& loaded()
{
    static Loaded state;
    return state;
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

Loaded load()
{
    shareGraphicsContext();
    // from the program's own folder only, as the programs find their other libraries
    QLibrary library(QCoreApplication::applicationDirPath() + QLatin1Char('/') + kModuleName);
    // every symbol at once: a module that does not fit the program fails here, not mid-page
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load())
        return {nullptr, library.errorString()};
    using Entry = const Factory* (*)(int);
    const auto entry = reinterpret_cast<Entry>(library.resolve(PONDMERE_WEB_ENTRY));
    if (!entry)
        return {nullptr, library.errorString()};
    const Factory* factory = entry(kFactoryVersion);
    if (!factory)
        return {nullptr, QStringLiteral("%1 belongs to another version of the program").arg(kModuleName)};
    // stays loaded for the life of the process: its views and their classes live on
    return {factory, {}};
}

}  // namespace

void installFactory(const Factory* linked)
{
    loaded() = {linked, {}};
}

const Factory* factory()
{
    Loaded& state = loaded();
    if (!state.factory && state.problem.isEmpty()) {
        state = load();
        if (!state.factory)
            qWarning("web module not loaded: %s", qPrintable(state.problem));
    }
    return state.factory;
}

QString loadProblem()
{
    factory();
    return loaded().problem;
}

HtmlView* createHtmlView(QWidget* parent)
{
    if (const Factory* made = factory())
        return made->createHtmlView(parent);
    return new UnavailableView(loadProblem(), parent);
}

HtmlView* createNoticeView(const QUrl& address)
{
    if (const Factory* made = factory())
        return made->createNoticeView(address);
    return new UnavailableView(loadProblem(), nullptr);
}

ChartCanvas* createChartCanvas(QWidget* parent)
{
    if (const Factory* made = factory())
        return made->createChartCanvas(parent);
    return new UnavailableChart(loadProblem(), parent);
}

QString standardCaption()
{
    const Factory* made = factory();
    return made ? made->standardCaption() : QString();
}

}  // namespace web
