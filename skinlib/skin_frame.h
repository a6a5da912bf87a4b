#pragma once
// Geometry and pictures of the painted frame.
#include "skinlib/quelm_skin.h"

#include <QPolygon>
#include <QRect>

class QPainter;

namespace quelm_skin {

// Stands for the system's sizing-frame metrics, used to place the buttons of a maximized window.
constexpr int kSystemFrame = 4;
constexpr int kStripHeight = 24;

struct WindowStyle {
    bool minimizeBox = false;
    bool maximizeBox = false;
    bool thickFrame = false;
    bool maximized = false;
};

WindowStyle windowStyle(const QWidget* window);

QRect toQRect(const SKIN_RECT& r);
SKIN_RECT toSkinRect(const QRect& r);

// Destination rectangles for a window cx wide; a button whose box is missing gets an empty one.
void layoutButtons(SKIN_DLG_INFO& info, int cx, const WindowStyle& style);
// Source rectangles in the strip from the buttons' states (restore glyph when maximized).
void updateButtonSources(SKIN_DLG_INFO& info, bool maximized);

// A rectangle with 2-pixel diagonal corners, as the window's shape.
QPolygon windowShape(int cx, int cy);

// Fill, background picture and outline, into info.frame.
void buildFrame(SKIN_DLG_INFO& info, int cx, int cy);

// The frame plus the buttons the style shows.
void paintFrame(QPainter& painter, const SKIN_DLG_INFO& info, const WindowStyle& style);

}  // namespace quelm_skin
