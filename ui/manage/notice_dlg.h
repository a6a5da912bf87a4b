#pragma once
// The page "公告管理" of the main window: the notice management page of the web host, shown
// without its border and scroll bars, keys going straight to the page.
#include <QWidget>

namespace web {
class HtmlView;
}

class CNoticeDlg : public QWidget {
    Q_OBJECT
public:
    // Opens the notice page once, now.
    CNoticeDlg(const QString& webHost, QWidget* parent, const QRect& rect);

    web::HtmlView* view() const { return view_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void placeView();

    web::HtmlView* view_ = nullptr;
};
