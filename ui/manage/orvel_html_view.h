#pragma once
// The program's browser view: decides what a page may do inside the client (context menu,
// script messages, dropped files, where it may navigate) and offers the page operations the
// windows script it with. Pages reach the view's external object as window.external.
#include "ui/web/html_view.h"

#include <QWebEngineView>

class COrvelExternal;
class QWebChannel;
class QWebEngineContextMenuRequest;

class COrvelHtmlView : public QWebEngineView, public web::HtmlView {
    Q_OBJECT
public:
    // Commands a menu sends to the page.
    static constexpr int kCommandCopy = 15;
    static constexpr int kCommandDelete = 17;

    explicit COrvelHtmlView(QWidget* parent = nullptr);
    ~COrvelHtmlView() override;

    QWidget* widget() override { return this; }

    int contextMenuMode() const override { return contextMenuMode_; }
    void setContextMenuMode(int mode) override { contextMenuMode_ = mode; }

    QString messageCaption() const override { return messageCaption_; }
    void setMessageCaption(const QString& caption) override;
    void setScrollBarsShown(bool shown) override;
    // The caption a script message box gets: the browser's standard caption becomes the view's.
    QString captionFor(const QString& requested) const;

    // Takes the placeholder's place (its parent, geometry and layout slot), deletes it, shows
    // itself and runs the initial update.
    void CreateInPlace(QWidget* placeholder) override;

    void Navigate(const QUrl& url) override;
    // Whether a document has completed since the view was made.
    bool hasDocument() const override { return hasDocument_; }

    // Sets the inner HTML of the first element with that id or name; done(false) when there is
    // no document or no such element.
    void SetElementHtml(const QString& elementId, const QString& html, std::function<void(bool)> done) override;
    // Hides the element (display none); done(false) when it is not there.
    void HideElement(const QString& elementId, std::function<void(bool)> done = {}) override;
    // Calls a function of the page with string arguments; done gets its result, or an invalid
    // value after a message box when the function is missing or fails.
    void CallPageScript(const QString& function, const QStringList& args,
                        std::function<void(const QVariant&)> done = {}) override;
    QMetaObject::Connection onDocumentComplete(QObject* context, std::function<void(bool)> handler) override;

    COrvelExternal* externalObject() const { return external_; }

signals:
    // After every completed navigation, successful or not.
    void documentComplete(bool ok);

protected:
    // Runs once the view has taken its place; the place to open the first page.
    virtual void OnInitialUpdate() {}
    virtual void OnDocumentComplete(bool ok);
    // Mode 1: the view's own menu at the pointer. Views without one show nothing.
    virtual void ShowOwnContextMenu(const QWebEngineContextMenuRequest& request, const QPoint& globalPos);
    // What a menu command does to the page.
    void SendBrowserCommand(int command);

    void contextMenuEvent(QContextMenuEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs script in the page; done never runs once the view is being destroyed.
    void runScript(const QString& script, std::function<void(const QVariant&)> done);
    int showScriptMessage(const QString& text, const QString& requestedCaption, unsigned style);
    void offerExternalObject();

    int contextMenuMode_ = OwnContextMenu;
    QString messageCaption_ = QStringLiteral("ORVEL HTMLVIEW");
    bool hasDocument_ = false;
    bool destroying_ = false;
    COrvelExternal* external_;
    QWebChannel* channel_;
};
