#pragma once
// Geometry of the main window's painted frame, in window coordinates: borders, caption buttons,
// hit codes, the window's outline and where the pages go.
#include "skinlib/frame_edges.h"

#include <QPolygon>
#include <QRect>
#include <QSize>
#include <array>

namespace main_frame {

constexpr int kCaptionHeight = 60;
constexpr int kLeftBorder = 6;
constexpr int kRightBorder = 6;
constexpr int kBottomBorder = 20;
constexpr int kPageTop = 30;  // the page-button strip, in client coordinates
constexpr QSize kInitialSize{800, 530};
constexpr QSize kMinimumSize{600, 480};

// The frame's hit codes, as the skin library's frames have them.
using enum quelm_skin::HitCode;
using quelm_skin::isSizingCode;

int hitTest(QPoint windowPoint, QSize windowSize);

// The part of a maximised window that the system keeps outside the screen.
struct SystemFrame {
    int width = 0;
    int height = 0;
};
// A frameless window here has none: maximised, it fills the work area exactly.
SystemFrame systemFrame();

enum CaptionButton { Minimise, Maximise, Close, kCaptionButtons };
enum ButtonState { Normal = 0, Pressed = 1, Hover = 2 };

std::array<QRect, kCaptionButtons> captionButtonRects(int windowWidth, bool maximised, SystemFrame frame);
// Where a button in a state lies in "skin\DigitNUM.png".
QRect spriteSource(CaptionButton button, int state);

// The window's shape: a rectangle with its corners cut by two pixels.
QPolygon windowOutline(QSize windowSize);

QRect clientRect(QSize windowSize);
// A page's place in client coordinates, for a client area of the given size.
QRect pageRect(QSize clientSize, bool maximised, SystemFrame frame);
// The version line: x 5 to 120 over the bottom border.
QRect versionRect(QSize windowSize);

}  // namespace main_frame
