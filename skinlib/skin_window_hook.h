#pragma once
// Stands in for the window procedure a skinned window gets: it sees the window's events
// first, paints the frame and handles the frame's mouse work.
#include "skinlib/frame_edges.h"
#include "skinlib/quelm_skin.h"

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

class QMouseEvent;

namespace quelm_skin {

struct WindowStyle;

class SkinWindowHook : public QObject {
public:
    explicit SkinWindowHook(QWidget* window);

    void attach(SKIN_DLG_INFO& info);
    void detach();

    // The record of a skinned window, found from the window alone.
    static SKIN_DLG_INFO* recordOf(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mouseMove(SKIN_DLG_INFO& info, QMouseEvent* e);
    bool mousePress(SKIN_DLG_INFO& info, QMouseEvent* e);
    bool mouseRelease(SKIN_DLG_INFO& info, QMouseEvent* e);
    void nonClientLeave(SKIN_DLG_INFO& info);
    void paint(SKIN_DLG_INFO& info, const QRegion& region);
    void relayout(SKIN_DLG_INFO& info, bool reshape);
    void repaintFrame(SKIN_DLG_INFO& info);
    void updateCursor(SKIN_DLG_INFO& info, int hit, bool thickFrame);
    void act(int button, const WindowStyle& style);

    QPointer<QWidget> window_;
    Qt::WindowFlags savedFlags_;
    QMargins savedMargins_;
    QSize savedMinimum_;
    bool savedTracking_ = false;
    QRegion savedMask_;
    bool cursorSet_ = false;
    // sizing done here where the platform cannot size a frameless window itself
    EdgeSizing sizing_;
};

}  // namespace quelm_skin
