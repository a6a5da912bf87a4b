/*
 * Computes the painted frame's geometry and draws it. windowStyle reads the buttons and the sizing
 * mode from the window's flags. layoutButtons and updateButtonSources store the three buttons'
 * window and strip rectangles. buildFrame renders the fill, the background and the outline once
 * into info.frame, and paintFrame draws that image plus the visible buttons on each paint.
 * paintFrame only reads what the others stored, so they run after a resize or a state change and
 * before painting.
 */
#include "skinlib/skin_frame.h"

#include "ui/controls/skin_image.h"

#include <QPainter>
#include <QWidget>

namespace quelm_skin {

WindowStyle windowStyle(const QWidget* window)
{
    const Qt::WindowFlags flags = window->windowFlags();
    WindowStyle style;
    style.minimizeBox = flags.testFlag(Qt::WindowMinimizeButtonHint);
    style.maximizeBox = flags.testFlag(Qt::WindowMaximizeButtonHint);
    // Only the fixed-size dialog hint removes edge sizing; every other window gets the thick
    // frame.
    style.thickFrame = !flags.testFlag(Qt::MSWindowsFixedSizeDialogHint);
    style.maximized = window->isMaximized();
    return style;
}

QRect toQRect(const SKIN_RECT& r)
{
    // SKIN_RECT's right and bottom edges are exclusive, while QRect's are inclusive: {0,0,28,24}
    // becomes the QRect from (0,0) to (27,23), which is 28 by 24.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

SKIN_RECT toSkinRect(const QRect& r)
{
    // This is the inverse of toQRect: adding the width and height restores the exclusive edges.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void layoutButtons(SKIN_DLG_INFO& info, int cx, const WindowStyle& style)
{
    SKIN_BUTTON* b = info.buttons->buttons;
    const auto place = [](SKIN_BUTTON& button, int l, int t, int r, int bottom) { button.destination = {l, t, r, bottom}; };
    // Minimize and maximize are cleared first, so a missing box leaves no stale rectangle; close
    // is placed in both layouts.
    b[0].destination = b[1].destination = SKIN_RECT{};
    if (!style.maximized) {
        // The normal layout uses 28-pixel slots from the right, 2 pixels in. For cx 400, close
        // spans x 372–398, maximize 344–372 and minimize 316–344, each from y 2 to 26.
        place(b[2], cx - 28, 2, cx - 2, 26);
        if (style.maximizeBox) {
            place(b[1], cx - 56, 2, cx - 28, 26);
            if (style.minimizeBox)
                place(b[0], cx - 84, 2, cx - 56, 26);
        } else if (style.minimizeBox) {
            // Without a maximize box, the minimize button moves into that button's slot.
            place(b[0], cx - 56, 2, cx - 28, 26);
        }
        return;
    }
    // The maximized layout is inset by kSystemFrame on both axes: close is 26 wide, the others 28
    // wide, and all are 24 high.
    const int f = kSystemFrame, g = kSystemFrame;
    place(b[2], cx - f - 26, g, cx - f, g + 24);
    if (style.maximizeBox) {
        place(b[1], cx - f - 54, g, cx - f - 26, g + 24);
        if (style.minimizeBox)
            place(b[0], cx - f - 82, g, cx - f - 54, g + 24);
    } else if (style.minimizeBox) {
        place(b[0], cx - f - 54, g, cx - f - 26, g + 24);
    }
}

void updateButtonSources(SKIN_DLG_INFO& info, bool maximized)
{
    SKIN_BUTTON* b = info.buttons->buttons;
    // Every source is kStripHeight tall from the strip's top, and each state step moves one glyph
    // width to the right.
    const auto source = [](SKIN_BUTTON& button, int x, int width) { button.source = {x, 0, x + width, kStripHeight}; };
    source(b[0], b[0].state * 28, 28);
    // The strip holds minimize at x 0, restore at 84, maximize at 168 and close at 252 with
    // 26-wide glyphs. For example, a hot close (state 1) reads x 278–304.
    source(b[1], (maximized ? 84 : 168) + b[1].state * 28, 28);
    source(b[2], 252 + b[2].state * 26, 26);
}

QPolygon windowShape(int cx, int cy)
{
    // Eight points that cut 2 pixels diagonally off each corner, running clockwise from the top of
    // the left edge.
    return QPolygon({{0, 2}, {2, 0}, {cx - 2, 0}, {cx, 2}, {cx, cy - 2}, {cx - 2, cy}, {2, cy}, {0, cy - 2}});
}

void buildFrame(SKIN_DLG_INFO& info, int cx, int cy)
{
    // The old frame is dropped first, so a non-positive size or a failed allocation leaves
    // info.frame null and paintFrame draws only the buttons.
    delete info.frame;
    info.frame = nullptr;
    if (cx <= 0 || cy <= 0)
        return;
    const qreal ratio = info.window ? info.window->devicePixelRatio() : 1.0;
    auto* frame = new QImage(deviceCanvas(QSize(cx, cy), ratio));
    if (frame->isNull()) {
        delete frame;
        return;
    }
    QPainter p(frame);
    const std::uint32_t c = info.fillColour;
    // Red is the low byte of fillColour, so the default 0x00FF0000 gives blue.
    const QColor fill(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    // The fill goes in bands of at most 100 rows; the last band is cut to the remaining height.
    for (int y = 0; y < cy; y += 100)
        p.fillRect(0, y, cx, qMin(100, cy - y), fill);
    if (info.background && !info.background->isNull())
        p.drawImage(0, 0, *info.background);
    // The outline runs along the inside of the window's shape.
    p.setPen(QColor(0, 100, 120));
    p.setBrush(Qt::NoBrush);
    // Shrinking the shape by one pixel keeps the right and bottom lines of the one-pixel pen
    // inside the image.
    p.drawPolygon(windowShape(cx - 1, cy - 1));
    info.frame = frame;
}

void paintFrame(QPainter& painter, const SKIN_DLG_INFO& info, const WindowStyle& style)
{
    if (info.frame)
        painter.drawImage(0, 0, *info.frame);
    const QImage* strip = info.buttons->strip;
    // Without a loaded strip, only the frame is drawn.
    if (!strip || strip->isNull())
        return;
    const SKIN_BUTTON* b = info.buttons->buttons;
    // Close is always drawn; the other two are drawn only when the style has their box and the
    // layout gave them a non-empty rectangle.
    const bool shown[3] = {style.minimizeBox, style.maximizeBox, true};
    for (int i = 0; i < 3; ++i) {
        if (shown[i] && b[i].destination.right > b[i].destination.left)
            painter.drawImage(toQRect(b[i].destination), *strip, skinSourceRect(*strip, toQRect(b[i].source)));
    }
}

}  // namespace quelm_skin
