#pragma once
// A page of the web host inside a window, as the windows see it. The browser behind it lives in
// the web module, which the client loads only once a page needs it, so this header names nothing
// of the web engine.
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>

class QObject;
class QWidget;

namespace web {

class HtmlView {
public:
    // 0 no menu; 1 the view's own menu; 2 the browser's menu only over a selection or an
    // editable field; anything else the browser's menu everywhere.
    enum ContextMenuMode : int { NoContextMenu = 0, OwnContextMenu = 1, BrowserMenuOverSelection = 2, BrowserMenu = 3 };

    virtual ~HtmlView() = default;

    // The view itself, to place, show and parent; deleting it deletes the view.
    virtual QWidget* widget() = 0;

    virtual int contextMenuMode() const = 0;
    virtual void setContextMenuMode(int mode) = 0;
    virtual QString messageCaption() const = 0;
    virtual void setMessageCaption(const QString& caption) = 0;
    virtual void setScrollBarsShown(bool shown) = 0;

    // Takes the placeholder's place (its parent, geometry and layout slot), deletes it, shows
    // itself and runs the initial update.
    virtual void CreateInPlace(QWidget* placeholder) = 0;
    virtual void Navigate(const QUrl& url) = 0;
    // Whether a document has completed since the view was made.
    virtual bool hasDocument() const = 0;

    // Sets the inner HTML of the first element with that id or name; done(false) when there is
    // no document or no such element.
    virtual void SetElementHtml(const QString& elementId, const QString& html, std::function<void(bool)> done) = 0;
    // Hides the element (display none); done(false) when it is not there.
    virtual void HideElement(const QString& elementId, std::function<void(bool)> done = {}) = 0;
    // Calls a function of the page with string arguments; done gets its result, or an invalid
    // value after a message box when the function is missing or fails.
    virtual void CallPageScript(const QString& function, const QStringList& args,
                                std::function<void(const QVariant&)> done = {}) = 0;

    // handler(ok) after every completed navigation, successful or not, while context lives.
    virtual QMetaObject::Connection onDocumentComplete(QObject* context, std::function<void(bool)> handler) = 0;
};

}  // namespace web
