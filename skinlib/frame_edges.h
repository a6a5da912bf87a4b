#pragma once
// A painted frame's hit codes, what the sizing ones do (the edges they move, the pointer they
// show), and sizing a frameless window by them where the platform cannot. Shared by the skin
// library and the main window's own frame; all inline, so the library links nothing of ours.
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace quelm_skin {

enum HitCode : int {
    HTCLIENT = 1,
    HTCAPTION = 2,
    HTLEFT = 10,
    HTRIGHT = 11,
    HTTOP = 12,
    HTTOPLEFT = 13,
    HTTOPRIGHT = 14,
    HTBOTTOM = 15,
    HTBOTTOMLEFT = 16,
    HTBOTTOMRIGHT = 17,
    HTBORDER = 18,
};

inline bool isSizingCode(int code)
{
    return code >= HTLEFT && code <= HTBOTTOMRIGHT;
}

inline Qt::Edges edgesOf(int hit)
{
    switch (hit) {
    case HTLEFT: return Qt::LeftEdge;
    case HTRIGHT: return Qt::RightEdge;
    case HTTOP: return Qt::TopEdge;
    case HTBOTTOM: return Qt::BottomEdge;
    case HTTOPLEFT: return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT: return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT: return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
    }
}

// The pointer over a sizing code.
inline Qt::CursorShape sizingCursor(int hit)
{
    switch (hit) {
    case HTLEFT:
    case HTRIGHT: return Qt::SizeHorCursor;
    case HTTOP:
    case HTBOTTOM: return Qt::SizeVerCursor;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return Qt::SizeFDiagCursor;
    default: return Qt::SizeBDiagCursor;
    }
}

// A dragged window follows the pointer only while the pointer is inside the work area.
inline bool insideWorkArea(QPoint globalPoint)
{
    const QScreen* screen = QGuiApplication::screenAt(globalPoint);
    return screen && screen->availableGeometry().contains(globalPoint);
}

// Sizing a window by a border: the platform's own sizing where it offers one, otherwise the
// window follows the pointer here, never below its minimum size.
class EdgeSizing {
public:
    void start(QWidget* window, int hit, QPoint globalPoint)
    {
        window_ = window;
        edges_ = edgesOf(hit);
        if (QWindow* handle = window->windowHandle(); handle && handle->startSystemResize(edges_))
            return;
        active_ = true;
        start_ = window->geometry();
        press_ = globalPoint;
    }
    // True while the window follows the pointer here.
    bool active() const { return active_; }
    void stop() { active_ = false; }
    void follow(QPoint globalPoint) const
    {
        if (!active_)
            return;
        const QPoint d = globalPoint - press_;
        const QSize minimum = window_->minimumSize();
        QRect r = start_;
        if (edges_ & Qt::LeftEdge)
            r.setLeft(qMin(r.left() + d.x(), r.right() + 1 - minimum.width()));
        if (edges_ & Qt::RightEdge)
            r.setRight(r.right() + d.x());
        if (edges_ & Qt::TopEdge)
            r.setTop(qMin(r.top() + d.y(), r.bottom() + 1 - minimum.height()));
        if (edges_ & Qt::BottomEdge)
            r.setBottom(r.bottom() + d.y());
        window_->setGeometry(r);
    }

private:
    QWidget* window_ = nullptr;
    Qt::Edges edges_;
    QRect start_;
    QPoint press_;
    bool active_ = false;
};

}  // namespace quelm_skin
