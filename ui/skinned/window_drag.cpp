/*
 * Moves a widget by left-button drags: attach installs the drag as the window's event filter, and
 * handle turns a press on a grip into begin, a move with the left button held into follow, and the
 * left release into end. begin records the window's position and the pointer's global point, and
 * follow shifts the window by how far the pointer has moved since then.
 */
#include "ui/skinned/window_drag.h"

#include <QMouseEvent>
#include <QWidget>

WindowDrag* WindowDrag::attach(QWidget* window, std::function<bool(QPoint)> grips, Constraint constraint)
{
    // The constructor parents the drag to the window, so the drag is deleted with it.
    auto* drag = new WindowDrag(window, std::move(grips), std::move(constraint));
    window->installEventFilter(drag);
    return drag;
}

WindowDrag::WindowDrag(QWidget* window, std::function<bool(QPoint)> grips, Constraint constraint)
    : QObject(window), window_(window), constraint_(std::move(constraint)), grips_(std::move(grips))
{
}

void WindowDrag::begin(QPoint global)
{
    // a child window being moved comes to the front of its siblings
    if (!window_->isWindow())
        window_->raise();
    active_ = true;
    startPosition_ = window_->pos();
    startGlobal_ = global;
}

void WindowDrag::follow(QPoint global)
{
    if (!active_)
        return;
    // E.g. window at (100,50) and pointer grabbed at (400,300); with the pointer now at (410,295),
    // the target is (110,45).
    const QPoint to = startPosition_ + (global - startGlobal_);
    if (!constraint_) {
        window_->move(to);
        return;
    }
    // When the constraint returns none, the window stays where it last was and the drag stays
    // active.
    if (const std::optional<QPoint> allowed = constraint_(to, global))
        window_->move(*allowed);
}

void WindowDrag::end(QPoint global)
{
    follow(global);
    active_ = false;
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event)
{
    return watched == window_ && handle(event);
}

bool WindowDrag::handle(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press with another button, or outside the grips, goes on to the window unhandled.
        if (mouse->button() != Qt::LeftButton || (grips_ && !grips_(mouse->position().toPoint())))
            return false;
        begin(mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A move without the left button is passed on, but the drag stays active until a left
        // release or cancel.
        if (!active_ || !(mouse->buttons() & Qt::LeftButton))
            return false;
        follow(mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!active_ || mouse->button() != Qt::LeftButton)
            return false;
        end(mouse->globalPosition().toPoint());
        return true;
    }
    default:
        return false;
    }
}
