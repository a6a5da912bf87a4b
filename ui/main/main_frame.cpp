/*
 * Computes the geometry of the main window's self-painted frame from the window size alone. It
 * covers which frame part a point hits, where the caption buttons sit and which sprite cell draws
 * each of them, the window's outline, and where the client area, pages and version line go.
 */
#include "ui/main/main_frame.h"

namespace main_frame {

// Checks the left band, right band, top, bottom and caption, in that order. The left band is
// kLeftBorder wide, but the right band is only 3 pixels, as are the top and bottom bands. For an
// 800 by 530 window, (799, 1) gives HTTOPRIGHT, (400, 527) gives HTBOTTOM and (400, 40) gives
// HTCAPTION.
int hitTest(QPoint p, QSize size)
{
    const int w = size.width(), h = size.height();
    if (p.x() < kLeftBorder)
        return p.y() < 3 ? HTTOPLEFT : p.y() > h - 4 ? HTBOTTOMLEFT : HTLEFT;
    if (p.x() > w - 4)
        return p.y() < 3 ? HTTOPRIGHT : p.y() > h - 4 ? HTBOTTOMRIGHT : HTRIGHT;
    if (p.y() < 3)
        return HTTOP;
    if (p.y() > h - 4)
        return HTBOTTOM;
    if (p.y() < kCaptionHeight)
        return HTCAPTION;
    return HTCLIENT;
}

SystemFrame systemFrame()
{
    return {};
}

std::array<QRect, kCaptionButtons> captionButtonRects(int w, bool maximised, SystemFrame frame)
{
    // Takes exclusive right and bottom edges, because QRect's two-corner form is inclusive.
    auto box = [](int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); };
    std::array<QRect, kCaptionButtons> rects;
    // In a normal window the buttons are 28, 28 and 26 pixels wide and 24 high, starting at y 2.
    // For width 800 they span x 717 to 744, 745 to 772 and 773 to 798.
    if (!maximised) {
        rects[Minimise] = box(w - 83, 2, w - 55, 26);
        rects[Maximise] = box(w - 55, 2, w - 27, 26);
        rects[Close] = box(w - 27, 2, w - 1, 26);
    } else {
        const int f = frame.width, g = frame.height;
        rects[Minimise] = box(w - f - 82, g, w - f - 54, g + 24);
        rects[Maximise] = box(w - f - 54, g, w - f - 26, g + 24);
        rects[Close] = box(w - f - 26, g, w - f, g + 24);
    }
    return rects;
}

// The sprite row holds three states for each button. Minimise cells sit at x 0, 28 and 56,
// maximise cells at 84, 112 and 140, and 26-pixel close cells start at 168, so a hovered close
// button (state 2) comes from x 220.
QRect spriteSource(CaptionButton button, int state)
{
    switch (button) {
    case Minimise: return QRect(state * 28, 0, 28, 24);
    case Maximise: return QRect((state + 3) * 28, 0, 28, 24);
    default: return QRect(168 + state * 26, 0, 26, 24);
    }
}

QPolygon windowOutline(QSize size)
{
    const int w = size.width(), h = size.height();
    return QPolygon({{0, 2}, {2, 0}, {w - 2, 0}, {w, 2}, {w, h - 2}, {w - 2, h}, {2, h}, {0, h - 2}});
}

// For an 800 by 530 window this gives x 6, y 60, 788 by 450.
QRect clientRect(QSize size)
{
    return QRect(QPoint(kLeftBorder, kCaptionHeight), size).adjusted(0, 0, -kLeftBorder - kRightBorder,
                                                                      -kCaptionHeight - kBottomBorder);
}

QRect pageRect(QSize client, bool maximised, SystemFrame frame)
{
    QRect page(0, kPageTop, client.width(), client.height() - kPageTop);
    if (maximised) {
        page.translate(-(frame.width - kLeftBorder), 0);
        page.setWidth(page.width() + 2 * frame.width - kLeftBorder - kRightBorder);
        page.setHeight(page.height() - frame.height);
    }
    return page;
}

QRect versionRect(QSize size)
{
    return QRect(5, size.height() - kBottomBorder, 120 - 5, kBottomBorder);
}

}  // namespace main_frame
