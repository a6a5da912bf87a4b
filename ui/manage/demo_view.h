#pragma once
// The browser view of the notice page: opens its address at the initial update, shows its own
// small menu, and gives script messages the program's caption.
#include "ui/manage/orvel_html_view.h"

#include <QUrl>

class CDemoView : public COrvelHtmlView {
    Q_OBJECT
public:
    explicit CDemoView(QWidget* parent = nullptr);

    QUrl address() const { return address_; }
    void setAddress(const QUrl& address) { address_ = address; }

protected:
    void OnInitialUpdate() override;
    void ShowOwnContextMenu(const QWebEngineContextMenuRequest& request, const QPoint& globalPos) override;

private:
    QUrl address_;
};
