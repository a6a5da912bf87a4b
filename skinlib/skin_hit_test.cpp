/*
 * Sorts client-relative points of a skinned window into hit codes and finds the caption button
 * under a point. Both convert to window coordinates by adding clientOrigin, which is the left
 * border across and the caption plus the top border down.
 */
#include "skinlib/skin_hit_test.h"

#include "skinlib/skin_frame.h"

namespace quelm_skin {
namespace {

int rawHitTest(const SKIN_DLG_INFO& info, QPoint clientPoint)
{
    const int cx = info.paintedWidth, cy = info.paintedHeight;
    const QPoint w = clientPoint + clientOrigin(info);
    // Right and bottom are tested in window coordinates against the painted size, using a 4-pixel
    // band; the top uses 3 pixels.
    const bool nearRight = w.x() >= cx - 4;
    const bool nearBottom = w.y() >= cy - 4;
    const bool inTop = w.y() < 3;
    if (clientPoint.x() < 0)
        return nearBottom ? HTBOTTOMLEFT : inTop ? HTTOPLEFT : HTLEFT;
    // Example with the default borders: client point (10,-5) is window point (14,29). That is not
    // within the top 3 rows, and in a 400-wide window it is not near the right, so the result is
    // HTCAPTION.
    if (clientPoint.y() < 0) {
        if (nearRight)
            return inTop ? HTTOPRIGHT : HTRIGHT;
        return inTop ? HTTOP : HTCAPTION;
    }
    if (nearRight)
        return nearBottom ? HTBOTTOMRIGHT : HTRIGHT;
    return nearBottom ? HTBOTTOM : HTCLIENT;
}

}  // namespace

QPoint clientOrigin(const SKIN_DLG_INFO& info)
{
    return QPoint(info.leftBorder, info.captionHeight + info.topBorder);
}

int hitTest(const SKIN_DLG_INFO& info, QPoint clientPoint, bool thickFrame)
{
    const int code = rawHitTest(info, clientPoint);
    // Without a thick frame, every sizing code becomes HTBORDER, while caption and client codes
    // pass through unchanged.
    return isSizingCode(code) && !thickFrame ? HTBORDER : code;
}

int buttonAt(const SKIN_DLG_INFO& info, QPoint clientPoint)
{
    const QPoint w = clientPoint + clientOrigin(info);
    for (int i = 0; i < 3; ++i) {
        const SKIN_BUTTON& b = info.buttons->buttons[i];
        // The first match wins, checked in the order minimize, maximize, close; empty destinations
        // match no point.
        if (b.state != SKIN_STATE_HIDDEN && toQRect(b.destination).contains(w))
            return i;
    }
    return -1;
}

}  // namespace quelm_skin
