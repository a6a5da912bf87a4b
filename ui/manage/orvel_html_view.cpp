/*
 * Wraps a QWebEngineView around a COrvelHtmlPage on the shared profile, so script alerts and
 * confirms come back through showScriptMessage and appear as the program's message boxes under the
 * view's caption. At construction the view publishes its COrvelExternal object through a
 * QWebChannel and a bootstrap script injected into each new document, and filters its own and its
 * children's events to take dropped local files away from the page. Navigate records the site
 * before loading; a finished load sets hasDocument_ and emits documentComplete. Element edits and
 * page calls run as script through runScript, whose callbacks are dropped once the view is gone or
 * being destroyed.
 */
#include "ui/manage/orvel_html_view.h"

#include "ui/skinned/message_box.h"
#include "ui/manage/orvel_external.h"
#include "ui/manage/orvel_html_page.h"
#include "ui/manage/script_text.h"
#include "ui/web/take_place.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

const QString kNoSystemText = QStringLiteral("FormatMessage Netive Error");

// True as soon as one URL of the drag is a local file; drags of web links or plain text give false
// and are left to the page.
bool carriesFiles(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

// Connects the page to the channel and publishes the view's object as window.external.
QString externalBootstrap()
{
    // The channel's client library is read from Qt's resources; if it cannot be opened the
    // bootstrap is empty and pages never get window.external.
    QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!client.open(QIODevice::ReadOnly))
        return {};
    // The wrapper returns early when the page has no qt.webChannelTransport; the channel connects
    // asynchronously, so it fires 'externalready' on document for page code that must wait until
    // window.external is set.
    return QString::fromUtf8(client.readAll()) + QStringLiteral(
        "\n(function () {"
        "  if (typeof qt === 'undefined' || !qt.webChannelTransport) return;"
        "  new QWebChannel(qt.webChannelTransport, function (channel) {"
        "    window.external = channel.objects.external;"
        "    document.dispatchEvent(new Event('externalready'));"
        "  });"
        "})();");
}

}  // namespace

COrvelHtmlView::COrvelHtmlView(QWidget* parent)
    : QWebEngineView(parent), external_(new COrvelExternal(this)), channel_(nullptr)
{
    // The page reports script messages through this lambda, so every alert and confirm gets
    // captionFor's caption and the view's window as parent.
    auto* page = new COrvelHtmlPage(
        COrvelHtmlPage::sharedProfile(),
        [this](const QString& text, const QString& caption, unsigned style) {
            return showScriptMessage(text, caption, style);
        },
        this);
    setPage(page);
    // ActiveX and script actions were allowed without prompts; scripts are what the pages need
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    // The external object starts with the view's default caption; setMessageCaption keeps the two
    // equal afterwards.
    external_->setCaption(messageCaption_);
    offerExternalObject();
    // Routed through the virtual OnDocumentComplete; an override that skips the base leaves
    // hasDocument_ false and emits no documentComplete.
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) { OnDocumentComplete(ok); });
    setAcceptDrops(true);
    // The view filters its own drag events here; childEvent adds each child widget made later, and
    // all of them reach eventFilter.
    installEventFilter(this);
}

COrvelHtmlView::~COrvelHtmlView()
{
    // pending script results are delivered empty while the page goes; nobody may see them
    destroying_ = true;
    // The page is deleted here, before the base destructor runs and while destroying_ is already
    // true, so script results its teardown delivers are dropped in runScript.
    delete page();
}

void COrvelHtmlView::setMessageCaption(const QString& caption)
{
    messageCaption_ = caption;
    external_->setCaption(caption);
}

QString COrvelHtmlView::captionFor(const QString& requested) const
{
    // Only the browser's standard caption is replaced; any other caption a page asks for passes
    // through unchanged.
    return requested == COrvelHtmlPage::standardCaption() ? messageCaption_ : requested;
}

void COrvelHtmlView::setScrollBarsShown(bool shown)
{
    page()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, shown);
}

QMetaObject::Connection COrvelHtmlView::onDocumentComplete(QObject* context, std::function<void(bool)> handler)
{
    return connect(this, &COrvelHtmlView::documentComplete, context, std::move(handler));
}

void COrvelHtmlView::CreateInPlace(QWidget* placeholder)
{
    web::TakePlace(this, placeholder);
    show();
    OnInitialUpdate();
}

void COrvelHtmlView::Navigate(const QUrl& url)
{
    // The site is recorded before load, so the navigation request and any certificate check for
    // the new address are judged against it.
    static_cast<COrvelHtmlPage*>(page())->setSite(url);
    load(url);
}

void COrvelHtmlView::OnDocumentComplete(bool ok)
{
    hasDocument_ = true;
    emit documentComplete(ok);
}

void COrvelHtmlView::runScript(const QString& script, std::function<void(const QVariant&)> done)
{
    // The guard covers both the view already being deleted (the QPointer is null) and the
    // destructor running (destroying_); in either case done is never called.
    QPointer<COrvelHtmlView> self(this);
    page()->runJavaScript(script, [self, done = std::move(done)](const QVariant& result) {
        if (self && !self->destroying_ && done)
            done(result);
    });
}

void COrvelHtmlView::SetElementHtml(const QString& elementId, const QString& html, std::function<void(bool)> done)
{
    // With no completed document there is nothing to edit, so done(false) runs at once, before any
    // script.
    if (!hasDocument_) {
        if (done)
            done(false);
        return;
    }
    // Both arguments pass through JsStringLiteral and reach the script as string literals; the
    // lookup tries the id first, then the first element with that name.
    const QString script = QStringLiteral(
        "(function (name, html) {"
        "  var e = document.getElementById(name) || document.getElementsByName(name)[0];"
        "  if (!e) return false;"
        "  e.innerHTML = html;"
        "  return true;"
        "})(%1, %2)").arg(JsStringLiteral(elementId), JsStringLiteral(html));
    runScript(script, [done = std::move(done)](const QVariant& result) {
        if (done)
            done(result.toBool());
    });
}

void COrvelHtmlView::HideElement(const QString& elementId, std::function<void(bool)> done)
{
    const QString script = QStringLiteral(
        "(function (name) {"
        "  var e = document.getElementById(name) || document.getElementsByName(name)[0];"
        "  if (!e) return false;"
        "  e.style.display = 'none';"
        "  return true;"
        "})(%1)").arg(JsStringLiteral(elementId));
    runScript(script, [done = std::move(done)](const QVariant& result) {
        if (done)
            done(result.toBool());
    });
}

void COrvelHtmlView::CallPageScript(const QString& function, const QStringList& args,
                                    std::function<void(const QVariant&)> done)
{
    // Results are wrapped as {value} or {error} so a missing function or a thrown exception can be
    // told from a normal return; undefined becomes null so the value key is still present.
    const QString script = QStringLiteral(
        "(function (name, args) {"
        "  var f = window[name];"
        "  if (typeof f !== 'function') return { error: 'Unknown name: ' + name };"
        "  try {"
        "    var r = f.apply(window, args);"
        "    return { value: r === undefined ? null : r };"
        "  } catch (e) {"
        "    return { error: e && e.message ? String(e.message) : '' };"
        "  }"
        "})(%1, %2)").arg(JsStringLiteral(function), JsStringArray(args));
    runScript(script, [this, done = std::move(done)](const QVariant& result) {
        const QVariantMap answer = result.toMap();
        // No value key means failure: the page's error text, or kNoSystemText when it is empty, is
        // shown in a message box before done gets an invalid QVariant.
        if (!answer.contains(QStringLiteral("value"))) {
            const QString text = answer.value(QStringLiteral("error")).toString();
            platform::messageBox(text.isEmpty() ? kNoSystemText : text, platform::kAppCaption, platform::MB_OK, window());
            if (done)
                done(QVariant());
            return;
        }
        if (done)
            done(answer.value(QStringLiteral("value")));
    });
}

int COrvelHtmlView::showScriptMessage(const QString& text, const QString& requestedCaption, unsigned style)
{
    return platform::messageBox(text, captionFor(requestedCaption), style, window());
}

void COrvelHtmlView::offerExternalObject()
{
    // Registered as "external", the name the bootstrap reads from channel.objects.
    channel_ = new QWebChannel(this);
    channel_->registerObject(QStringLiteral("external"), external_);
    page()->setWebChannel(channel_);
    QWebEngineScript bootstrap;
    bootstrap.setName(QStringLiteral("orvel-external"));
    bootstrap.setSourceCode(externalBootstrap());
    // Injected at document creation, in the main world and the main frame only, so each new
    // top-level document sets up window.external again.
    bootstrap.setInjectionPoint(QWebEngineScript::DocumentCreation);
    bootstrap.setWorldId(QWebEngineScript::MainWorld);
    bootstrap.setRunsOnSubFrames(false);
    page()->scripts().insert(bootstrap);
}

void COrvelHtmlView::ShowOwnContextMenu(const QWebEngineContextMenuRequest&, const QPoint&)
{
}

void COrvelHtmlView::SendBrowserCommand(int command)
{
    // Commands other than kCommandCopy and kCommandDelete do nothing.
    if (command == kCommandCopy)
        page()->triggerAction(QWebEnginePage::Copy);
    else if (command == kCommandDelete)
        page()->runJavaScript(QStringLiteral("document.execCommand('delete')"));
}

void COrvelHtmlView::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted in every mode, so the event never passes to the parent widget, even when no menu is
    // shown.
    event->accept();
    const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
    switch (contextMenuMode_) {
    case NoContextMenu:
        return;
    case OwnContextMenu:
        if (request)
            ShowOwnContextMenu(*request, event->globalPos());
        return;
    // In this mode the standard menu appears only over selected text or an editable field.
    case BrowserMenuOverSelection:
        if (!request || (request->selectedText().isEmpty() && !request->isContentEditable()))
            return;
        break;
    // Any other mode value shows the browser's standard menu.
    default:
        break;
    }
    QMenu* menu = createStandardContextMenu();
    // The popup does not block; WA_DeleteOnClose frees the menu once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void COrvelHtmlView::childEvent(QChildEvent* event)
{
    // the widget that renders the page is made later and takes the drag and drop events
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    QWebEngineView::childEvent(event);
}

bool COrvelHtmlView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Drags without local files go on to the base filter, so text and link drops still reach
        // the page.
        if (!carriesFiles(drop->mimeData()))
            break;
        // a dropped file is taken here so that the page never navigates to it
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        // Returning true keeps the event from the rendering widget; accepting from DragEnter on
        // keeps the drag alive, so the final Drop also ends here.
        return true;
    }
    default:
        break;
    }
    return QWebEngineView::eventFilter(watched, event);
}
