#include "ui/manage/notice_dlg.h"

#include "ui/manage/web_addresses.h"
#include "ui/web/web_module.h"

#include <QKeyEvent>

CNoticeDlg::CNoticeDlg(const QString& webHost, QWidget* parent, const QRect& rect) : QWidget(parent)
{
    setGeometry(rect);
    auto* placeholder = new QWidget(this);
    placeholder->setGeometry(rect.translated(-rect.topLeft()));
    view_ = web::createNoticeView(NoticePageUrl(webHost));
    view_->CreateInPlace(placeholder);
    // no scroll bars and no border, so the whole page shows: pushing the view past the page's
    // edges to hide them would cut the page's right-hand columns
    view_->setScrollBarsShown(false);
    placeView();
    setFocusProxy(view_->widget());
}

void CNoticeDlg::placeView()
{
    view_->widget()->setGeometry(rect());
}

void CNoticeDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeView();
}

// Keys the page leaves alone stop here, so Tab, Enter and Esc never reach an enclosing dialog.
void CNoticeDlg::keyPressEvent(QKeyEvent* event)
{
    event->accept();
}

void CNoticeDlg::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
}
