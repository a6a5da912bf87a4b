#include "ui/manage/notice_dlg.h"

#include "ui/manage/demo_view.h"
#include "ui/manage/web_addresses.h"

#include <QKeyEvent>

namespace {
// the view overhangs the page on every side: its border and scroll bars lie outside
constexpr int kOverhangOrigin = -4;
constexpr int kOverhangGrowth = 104;
}  // namespace

CNoticeDlg::CNoticeDlg(QWidget* parent, const QRect& rect) : QWidget(parent)
{
    setGeometry(rect);
    auto* placeholder = new QWidget(this);
    placeholder->setGeometry(rect.translated(-rect.topLeft()));
    view_ = new CDemoView;
    view_->setAddress(NoticePageUrl());
    view_->CreateInPlace(placeholder);
    placeView();
    setFocusProxy(view_);
}

void CNoticeDlg::placeView()
{
    view_->setGeometry(kOverhangOrigin, kOverhangOrigin, width() + kOverhangGrowth, height() + kOverhangGrowth);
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
