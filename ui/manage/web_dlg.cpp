/*
 * Shows the detail page for the row given to setDetail. It is a fixed-size skinned dialog whose
 * contents rect is filled by an HTML view. The page is loaded only on the first show, so setDetail
 * must come before it. Resizes keep the view on contentsRect. Events reach the WindowDrag first,
 * which takes presses outside the view.
 */
#include "ui/manage/web_dlg.h"

#include "ui/manage/web_addresses.h"
#include "ui/skinned/window_drag.h"
#include "ui/web/web_module.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr int kCaptionHeight = 25;
}  // namespace

CWebDlg::CWebDlg(const QString& programDirectory, const QString& webHost, QWidget* parent)
    : SkinnedDialog(parent, Look{kCaptionHeight, 400, 300, 0, 0}, programDirectory),
      webHost_(webHost),
      view_(web::createHtmlView(this))
{
    // Only points outside the view's geometry start a drag, so presses on the page reach the page.
    drag_ = new WindowDrag(this, [this](QPoint p) { return !view_->widget()->geometry().contains(p); });
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    // the detail pages keep the browser's own menu and message look
    view_->setContextMenuMode(web::HtmlView::BrowserMenu);
    view_->setMessageCaption(web::standardCaption());
    resize(kWidth, kHeight);
    view_->widget()->setGeometry(contentsRect());
}

void CWebDlg::setDetail(int rowId, int rowKind, int detailType, const QString& beginDate, const QString& endDate)
{
    rowId_ = rowId;
    rowKind_ = rowKind;
    detailType_ = detailType;
    beginDate_ = beginDate;
    endDate_ = endDate;
}

QUrl CWebDlg::address() const
{
    return DetailPageUrl(webHost_, rowId_, rowKind_, detailType_, beginDate_, endDate_);
}

void CWebDlg::showEvent(QShowEvent* event)
{
    // opened_ makes the navigation and the centring happen once; later shows keep the page and the
    // position.
    if (!opened_) {
        opened_ = true;
        view_->Navigate(address());
        const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
        // Centres over the frame of the parent's top-level window, or on the screen's available
        // area when there is no parent.
        const QRect area = over ? over->frameGeometry() : screen()->availableGeometry();
        move(area.center() - rect().center());
    }
    SkinnedDialog::showEvent(event);
}

void CWebDlg::resizeEvent(QResizeEvent* event)
{
    SkinnedDialog::resizeEvent(event);
    view_->widget()->setGeometry(contentsRect());
}

// Whatever lies outside the page moves the window.
bool CWebDlg::event(QEvent* event)
{
    // drag_ is still null while the view is created in the initializer list, so those early events
    // go straight to the frame.
    return (drag_ && drag_->handle(event)) || SkinnedDialog::event(event);
}
