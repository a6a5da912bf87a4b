#include "ui/manage/notice_dlg.h"

#include "ui/manage/demo_view.h"
#include "ui/manage/web_addresses.h"

#include <QKeyEvent>
#include <QWebEngineSettings>

CNoticeDlg::CNoticeDlg(QWidget* parent, const QRect& rect) : QWidget(parent)
{
    setGeometry(rect);
    auto* placeholder = new QWidget(this);
    placeholder->setGeometry(rect.translated(-rect.topLeft()));
    view_ = new CDemoView;
    view_->setAddress(NoticePageUrl());
    view_->CreateInPlace(placeholder);
    // no scroll bars and no border, so the whole page shows: pushing the view past the page's
    // edges to hide them would cut the page's right-hand columns
    view_->page()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    placeView();
    setFocusProxy(view_);
}

void CNoticeDlg::placeView()
{
    view_->setGeometry(rect());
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
