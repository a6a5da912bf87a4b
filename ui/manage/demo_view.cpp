/*
 * Sets up the notice page's browser view at its initial update and builds its right-click menu. A
 * new menu is made for each request and deleted when it closes. Copy and delete commands are sent
 * to the browser only when the page has a selection.
 */
#include "ui/manage/demo_view.h"

#include "ui/skinned/message_box.h"

#include <QMenu>
#include <QWebEngineContextMenuRequest>

CDemoView::CDemoView(QWidget* parent) : COrvelHtmlView(parent)
{
}

void CDemoView::OnInitialUpdate()
{
    setContextMenuMode(OwnContextMenu);
    Navigate(address_);
    setMessageCaption(platform::kAppCaption);
}

void CDemoView::ShowOwnContextMenu(const QWebEngineContextMenuRequest& request, const QPoint& globalPos)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!request.selectedText().isEmpty()) {
        // copy and delete act on the selection
        menu->addAction(QStringLiteral("复制"), this, [this] { SendBrowserCommand(kCommandCopy); });
        menu->addAction(QStringLiteral("删除"), this, [this] { SendBrowserCommand(kCommandDelete); });
    } else {
        menu->addAction(QStringLiteral("删除"));
    }
    menu->popup(globalPos);
}
