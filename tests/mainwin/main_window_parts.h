#pragma once
// The main window's parts as a test finds them from outside: children by object name, and the
// caption buttons by what is drawn where the window's frame rules put them.
#include "ui/controls/skin_button.h"
#include "ui/main/main_frame.h"
#include "ui/main/main_frame_picture.h"
#include "ui/main/my_status_bar.h"
#include "ui/object_names.h"

#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <array>

namespace main_window_parts {


// The page's widget once the window made it, else null.
inline QWidget* page(const QWidget& window, int page)
{
    return window.findChild<QWidget*>(QLatin1String(object_names::kPages[page]), Qt::FindDirectChildrenOnly);
}

inline CSkinButton* pageButton(const QWidget& window, int page)
{
    return window.findChild<CSkinButton*>(QLatin1String(object_names::kPageButtons[page]), Qt::FindDirectChildrenOnly);
}

// Null before the window set it up and after it shut down.
inline CMyStatusBar* statusLine(const QWidget& window)
{
    return window.findChild<CMyStatusBar*>(QStringLiteral("statusLine"), Qt::FindDirectChildrenOnly);
}

inline QDialog* updateWindow(const QWidget& window)
{
    return window.findChild<QDialog*>(QLatin1String(object_names::kUpdateWindow));
}

inline std::array<QRect, main_frame::kCaptionButtons> captionButtonRects(const QWidget& window)
{
    return main_frame::captionButtonRects(window.width(), window.isMaximized(), main_frame::systemFrame());
}

inline QPoint captionButtonCentre(const QWidget& window, main_frame::CaptionButton button)
{
    return captionButtonRects(window)[button].center();
}

// The state each caption button is drawn in, read from the window's pixels against the skin's
// pictures of every state; -1 where none (or more than one) matches, e.g. a button drawn elsewhere.
// Pixels the window's outline cuts off are left out.
inline std::array<int, main_frame::kCaptionButtons> drawnCaptionStates(QWidget& window,
                                                                       const QString& programDirectory,
                                                                       const QString& gardenName)
{
    using namespace main_frame;
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    MainFramePicture picture(programDirectory);
    picture.rebuild(window.size(), gardenName, window.devicePixelRatio());
    const auto rects = captionButtonRects(window);
    const QRegion visible = window.mask().isEmpty() ? QRegion(window.rect()) : window.mask();

    std::array<int, kCaptionButtons> drawn;
    drawn.fill(-1);
    for (int state : {Normal, Pressed, Hover}) {
        QImage expected = picture.frame().convertToFormat(QImage::Format_ARGB32);
        {
            QPainter painter(&expected);
            picture.paintCaptionButtons(painter, rects, {state, state, state});
        }
        for (int b = 0; b < kCaptionButtons; ++b) {
            bool same = true;
            const QRect r = rects[b];
            for (int y = r.top(); same && y <= r.bottom(); ++y)
                for (int x = r.left(); same && x <= r.right(); ++x)
                    same = !visible.contains(QPoint(x, y)) || shown.pixel(x, y) == expected.pixel(x, y);
            if (same)
                drawn[b] = drawn[b] == -1 ? state : -2;
        }
    }
    for (int& state : drawn)
        state = qMax(state, -1);
    return drawn;
}

}  // namespace main_window_parts
