/*
 * Turns a widget into a frameless window with a painted frame, and does the frame's mouse work
 * itself. It installs itself as an event filter on that window. attach saves the window's flags,
 * margins, minimum size, mouse tracking and mask, and stores the address of the caller's
 * SKIN_DLG_INFO record in a dynamic property; detach puts all of these back. While the property
 * holds a record, eventFilter sends mouse events to hit testing, which drives caption-button
 * states, caption dragging, edge sizing and cursors. Size and state changes go to relayout, which
 * rebuilds the frame image and mask, and paint draws that frame into the ring outside
 * contentsRect. The record must outlive the attachment, since only its address is kept.
 */
#include "skinlib/skin_window_hook.h"

#include "skinlib/skin_frame.h"
#include "skinlib/skin_hit_test.h"
#include "ui/controls/skin_image.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace quelm_skin {
namespace {

// Dynamic property that holds the record's address. attach sets it, detach clears it, and recordOf
// and eventFilter read it, so a window without it is ignored.
constexpr char kRecordProperty[] = "skinDlgInfo";

// There are no themed frames to ask about on this platform.
bool themeActive()
{
    return false;
}

void setState(SKIN_BUTTON* button, int state)
{
    // Null is tolerated, so callers can reset whatever activeButton holds without checking it
    // first.
    if (button)
        button->state = state;
}

}  // namespace

// Only remembers the window; nothing about it changes until attach.
SkinWindowHook::SkinWindowHook(QWidget* window) : window_(window) {}

SKIN_DLG_INFO* SkinWindowHook::recordOf(const QWidget* window)
{
    // Gives null for a null window and for a window that was never attached or has been detached,
    // because detach stores an empty QVariant whose void* value is null.
    return window ? static_cast<SKIN_DLG_INFO*>(window->property(kRecordProperty).value<void*>()) : nullptr;
}

void SkinWindowHook::attach(SKIN_DLG_INFO& info)
{
    QWidget* w = window_;
    // These five values are exactly what detach restores, so they must be read before any of them
    // is changed below.
    savedFlags_ = w->windowFlags();
    savedMargins_ = w->contentsMargins();
    savedMinimum_ = w->minimumSize();
    savedTracking_ = w->hasMouseTracking();
    savedMask_ = w->mask();

    w->setProperty(kRecordProperty, QVariant::fromValue<void*>(&info));
    // setWindowFlags hides a visible widget, so visibility is read first and the window is shown
    // again at the end.
    const bool visible = w->isVisible();
    w->setWindowFlags(savedFlags_ | Qt::FramelessWindowHint);
    info.themeActive = themeActive();
    // The right margin also uses leftBorder. For example, leftBorder 4, captionHeight 24,
    // topBorder 4 and bottomBorder 4 inset the contents by 4, 28, 4 and 4, which leaves the
    // non-client ring for the frame.
    w->setContentsMargins(info.leftBorder, info.captionHeight + info.topBorder, info.leftBorder, info.bottomBorder);
    w->setMinimumSize(info.minWidth, info.minHeight);
    // Tracking delivers MouseMove with no button held, which hover states and sizing cursors need.
    w->setMouseTracking(true);
    w->installEventFilter(this);
    // A window with no size yet is laid out later, when a Resize event or paint finds the painted
    // size or frame image out of date.
    if (!w->size().isEmpty())
        relayout(info, true);
    if (visible)
        w->show();
}

void SkinWindowHook::detach()
{
    QWidget* w = window_;
    // window_ is a QPointer, so it is null once the window is destroyed, and then there is nothing
    // to restore.
    if (!w)
        return;
    // The filter and the record are removed first, so events raised while restoring flags and
    // margins no longer reach the skin handlers.
    w->removeEventFilter(this);
    w->setProperty(kRecordProperty, QVariant());
    const bool visible = w->isVisible();
    w->setWindowFlags(savedFlags_);
    w->setContentsMargins(savedMargins_);
    w->setMinimumSize(savedMinimum_);
    w->setMouseTracking(savedTracking_);
    // An empty saved mask means the window had none, so the mask is cleared rather than set to an
    // empty region.
    if (savedMask_.isEmpty())
        w->clearMask();
    else
        w->setMask(savedMask_);
    // The cursor is reset only when the hook set one, so a cursor the caller set is left alone.
    if (cursorSet_)
        w->unsetCursor();
    if (visible)
        w->show();
}

bool SkinWindowHook::eventFilter(QObject* watched, QEvent* event)
{
    // Events for other objects, and any event after detach, pass through untouched.
    SKIN_DLG_INFO* info = watched == window_ ? recordOf(window_) : nullptr;
    if (!info)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        return mouseMove(*info, static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Only the left button is handled. Other buttons return false and reach the widget as
        // usual.
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
            && mousePress(*info, static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
            && mouseRelease(*info, static_cast<QMouseEvent*>(event));
    case QEvent::Leave:
        nonClientLeave(*info);
        return false;
    case QEvent::Resize:
        // The size is compared with the one recorded at the last reshape. For example, after
        // relayout records 800x600, a Resize that still reports 800x600 does nothing.
        if (window_->width() != info->paintedWidth || window_->height() != info->paintedHeight)
            relayout(*info, true);
        return false;
    case QEvent::WindowStateChange:
        // Maximizing or restoring always reshapes, because button layout and button images depend
        // on the maximized flag.
        relayout(*info, true);
        return false;
    case QEvent::Paint:
        // Returning false lets the widget still paint its own contents after the frame.
        paint(*info, static_cast<QPaintEvent*>(event)->region());
        return false;
    default:
        return false;
    }
}

bool SkinWindowHook::mouseMove(SKIN_DLG_INFO& info, QMouseEvent* e)
{
    // Sizing and dragging use global coordinates, because the window moves under the pointer and
    // local positions would shift with it.
    const QPoint global = e->globalPosition().toPoint();
    // An edge sizing in progress takes every move until the release.
    if (sizing_.active()) {
        sizing_.follow(global);
        return true;
    }
    // The window moves by the pointer's change since the last anchor, and the anchor then follows
    // the pointer. For example, anchor (100,50) and pointer (110,55) move the window by (10,5),
    // and the new anchor is (110,55). Moves without the left button, or outside the work area, are
    // skipped, but dragging stays on until the release.
    if (info.dragging) {
        if ((e->buttons() & Qt::LeftButton) && insideWorkArea(global)) {
            window_->move(window_->pos() + (global - QPoint(info.dragX, info.dragY)));
            info.dragX = global.x();
            info.dragY = global.y();
        }
        return false;
    }
    const WindowStyle style = windowStyle(window_);
    // Hit testing and button lookup work in coordinates relative to clientOrigin.
    const QPoint client = e->position().toPoint() - clientOrigin(info);
    const int hit = hitTest(info, client, style.thickFrame);
    if (hit == HTCLIENT) {
        // the pointer has left the frame for the client area
        if (info.trackingLeave)
            nonClientLeave(info);
        // The cursor is still updated here, so a sizing cursor set over a border is dropped inside
        // the client area.
        updateCursor(info, hit, style.thickFrame);
        return false;
    }
    // Marks the pointer as over the frame, so a later Leave or client-area move resets the active
    // button.
    info.trackingLeave = 1;
    updateCursor(info, hit, style.thickFrame);
    const int index = buttonAt(info, client);
    SKIN_BUTTON* over = index >= 0 ? &info.buttons->buttons[index] : nullptr;
    SKIN_BUTTON*& active = info.activeButton;
    // With no button held, the button under the pointer turns hot and any other active button
    // turns normal. With the left button held over a different button, the old active button is
    // only reset, so dragging a press onto another button does not light it. Off every button, the
    // active button is reset.
    if (over && !(e->buttons() & Qt::LeftButton)) {
        if (over->state != SKIN_STATE_HOT) {
            if (active != over)
                setState(active, SKIN_STATE_NORMAL);
            over->state = SKIN_STATE_HOT;
            active = over;
        }
    } else if (over) {
        if (active && active != over) {
            active->state = SKIN_STATE_NORMAL;
            active = nullptr;
        }
    } else if (active) {
        active->state = SKIN_STATE_NORMAL;
        active = nullptr;
    }
    // Button images and the frame repaint are refreshed on every move over the frame, even when no
    // state changed.
    updateButtonSources(info, style.maximized);
    repaintFrame(info);
    return false;
}

bool SkinWindowHook::mousePress(SKIN_DLG_INFO& info, QMouseEvent* e)
{
    const WindowStyle style = windowStyle(window_);
    const QPoint client = e->position().toPoint() - clientOrigin(info);
    const int hit = hitTest(info, client, style.thickFrame);
    // Client-area presses are left to the widget.
    if (hit == HTCLIENT)
        return false;
    if (hit == HTCAPTION) {
        const int index = buttonAt(info, client);
        // A press on a caption button marks it pressed and repaints the frame. Pressing the
        // caption elsewhere starts a drag.
        if (index >= 0) {
            SKIN_BUTTON* button = &info.buttons->buttons[index];
            if (button->state != SKIN_STATE_PRESSED) {
                button->state = SKIN_STATE_PRESSED;
                if (info.activeButton && info.activeButton != button) {
                    info.activeButton->state = SKIN_STATE_NORMAL;
                    info.activeButton = button;
                }
            }
            updateButtonSources(info, style.maximized);
            repaintFrame(info);
        } else if (!info.dragging && !style.maximized) {
            const QPoint global = e->globalPosition().toPoint();
            info.dragging = 1;
            info.dragX = global.x();
            info.dragY = global.y();
        }
        // Caption presses activate the window and are consumed.
        window_->activateWindow();
        return true;
    }
    // Sizing needs both a thick frame and an edge or corner code. Other non-client presses are
    // still consumed.
    if (style.thickFrame && isSizingCode(hit))
        sizing_.start(window_, hit, e->globalPosition().toPoint());
    return true;
}

bool SkinWindowHook::mouseRelease(SKIN_DLG_INFO& info, QMouseEvent* e)
{
    // A release first ends edge sizing, then ends a drag, and only after that considers buttons.
    if (sizing_.active()) {
        sizing_.stop();
        return true;
    }
    if (info.dragging) {
        info.dragging = 0;
        return false;
    }
    const WindowStyle style = windowStyle(window_);
    const int index = buttonAt(info, e->position().toPoint() - clientOrigin(info));
    // Releasing off every button cancels the press or hover of the active button without acting.
    if (index < 0) {
        if (info.activeButton) {
            info.activeButton->state = SKIN_STATE_NORMAL;
            info.activeButton = nullptr;
            updateButtonSources(info, style.maximized);
            repaintFrame(info);
        }
        return false;
    }
    SKIN_BUTTON* button = &info.buttons->buttons[index];
    // Only a button whose state is not normal acts on release. A press that began elsewhere leaves
    // the button normal.
    if (button->state == SKIN_STATE_NORMAL)
        return false;
    button->state = SKIN_STATE_HOT;
    info.activeButton = button;
    updateButtonSources(info, style.maximized);
    repaintFrame(info);
    // The action comes after the hot state and repaint request, because close may remove the
    // window.
    act(index, style);
    return false;
}

void SkinWindowHook::act(int button, const WindowStyle& style)
{
    // The lambdas hold a QPointer, so a queued call finds null if the window has gone in the
    // meantime.
    QPointer<QWidget> w = window_;
    // Button indexes 0, 1 and 2 mean minimize, maximize or restore, and close. Minimize and
    // maximize act only when the style has that box.
    if (button == 0 && style.minimizeBox) {
        w->showMinimized();
    } else if (button == 1 && style.maximizeBox) {
        const bool restore = style.maximized;
        // Maximize and close are queued, so they run after this release handler and the filter
        // have returned rather than while they still use the window.
        QMetaObject::invokeMethod(w, [w, restore] {
            if (w)
                restore ? w->showNormal() : w->showMaximized();
        }, Qt::QueuedConnection);
    } else if (button == 2) {
        QMetaObject::invokeMethod(w, [w] {
            if (w)
                w->close();
        }, Qt::QueuedConnection);
    }
}

void SkinWindowHook::nonClientLeave(SKIN_DLG_INFO& info)
{
    // The flag is cleared even when no button is active, so the next frame move sets it again.
    info.trackingLeave = 0;
    if (!info.activeButton)
        return;
    info.activeButton->state = SKIN_STATE_NORMAL;
    info.activeButton = nullptr;
    updateButtonSources(info, window_->isMaximized());
    repaintFrame(info);
}

void SkinWindowHook::updateCursor(SKIN_DLG_INFO& info, int hit, bool thickFrame)
{
    // With themeActive set, nothing is done. Otherwise work happens only over a sizing code, on
    // the first call, or when a cursor set earlier must be removed. firstCursor is then cleared,
    // so that first pass runs once.
    if (info.themeActive || !(isSizingCode(hit) || info.firstCursor || cursorSet_))
        return;
    info.firstCursor = 0;
    // A sizing cursor appears only with a thick frame. Any other hit removes a cursor the hook
    // set.
    if (thickFrame && isSizingCode(hit)) {
        window_->setCursor(sizingCursor(hit));
        cursorSet_ = true;
    } else if (cursorSet_) {
        window_->unsetCursor();
        cursorSet_ = false;
    }
    repaintFrame(info);
}

void SkinWindowHook::relayout(SKIN_DLG_INFO& info, bool reshape)
{
    // Buttons are laid out from the window width. With reshape set, the size compared in Resize is
    // recorded, themeActive is refreshed and the mask is replaced. paint calls this without
    // reshape, which only rebuilds buttons and the frame image.
    const WindowStyle style = windowStyle(window_);
    const int cx = window_->width(), cy = window_->height();
    layoutButtons(info, cx, style);
    updateButtonSources(info, style.maximized);
    if (reshape) {
        info.paintedWidth = cx;
        info.paintedHeight = cy;
        info.themeActive = themeActive();
        window_->setMask(QRegion(windowShape(cx, cy)));
    }
    buildFrame(info, cx, cy);
    repaintFrame(info);
}

void SkinWindowHook::repaintFrame(SKIN_DLG_INFO& info)
{
    Q_UNUSED(info);
    // The record is not needed. Only the ring outside contentsRect is invalidated, so the client
    // area is not repainted.
    window_->update(QRegion(window_->rect()) - window_->contentsRect());
}

void SkinWindowHook::paint(SKIN_DLG_INFO& info, const QRegion& region)
{
    // Paints that only touch the client area return here without drawing.
    const QRegion nonClient = (QRegion(window_->rect()) - window_->contentsRect()) & region;
    if (nonClient.isEmpty())
        return;
    // The frame image is rebuilt when it is missing, its size differs from the window's, or its
    // device pixel ratio differs, for example after a move to a screen with another ratio. The
    // mask and recorded size are left as they are.
    if (!info.frame || skinImageSize(*info.frame) != window_->size() ||
        info.frame->devicePixelRatio() != window_->devicePixelRatio())
        relayout(info, false);
    QPainter painter(window_);
    // Clipping keeps the frame drawing out of the client area and out of parts not asked to
    // repaint.
    painter.setClipRegion(nonClient);
    paintFrame(painter, info, windowStyle(window_));
}

}  // namespace quelm_skin
