#pragma once
// The modal detail window of the usage statistics: a detail page of the web host in a skinned
// frame, movable by any part outside the page.
#include "ui/skinned/skinned_dialog.h"

class WindowDrag;

namespace web {
class HtmlView;
}

class CWebDlg : public SkinnedDialog {
    Q_OBJECT
public:
    CWebDlg(const QString& programDirectory, const QString& webHost, QWidget* parent = nullptr);

    // rowKind 1 class, 2 child; detailType 0 parent downloads, 1 parent uploads, 2 photos,
    // 3 videos, 4 messages; dates as "%d-%s-%sT00:00:00". Set before the window is shown.
    void setDetail(int rowId, int rowKind, int detailType, const QString& beginDate, const QString& endDate);

    QUrl address() const;
    web::HtmlView* view() const { return view_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // after the frame's own handling: what it leaves of the presses outside the page drags
    bool event(QEvent* event) override;

private:
    QString webHost_;
    // before the view: the view's creation already sends this window events
    WindowDrag* drag_ = nullptr;
    web::HtmlView* view_;
    int rowId_ = 0;
    int rowKind_ = 0;
    int detailType_ = -1;
    QString beginDate_;
    QString endDate_;
    bool opened_ = false;
};
