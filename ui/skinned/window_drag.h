#pragma once
// Moving a window (or a child window inside its parent) by dragging a part of it, as a caption
// would: the one place the windows share this. The window keeps the point it was grabbed at
// under the pointer; a constraint may hold it back or refuse the move.
#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>

class QWidget;

class WindowDrag : public QObject {
public:
    // Where the window may go for the pointer at global: the position to take, or none to stay.
    using Constraint = std::function<std::optional<QPoint>(QPoint position, QPoint global)>;

    // Drags window by the points grips accepts (window coordinates; without grips, every point),
    // watching the window's events from here.
    static WindowDrag* attach(QWidget* window, std::function<bool(QPoint)> grips = {}, Constraint constraint = {});

    // For a window that hands its mouse events over itself (handle), or sorts its presses itself
    // (begin, follow, end).
    explicit WindowDrag(QWidget* window, std::function<bool(QPoint)> grips = {}, Constraint constraint = {});

    // A mouse event of the window: true when it was part of a drag.
    bool handle(QEvent* event);

    void begin(QPoint global);
    void follow(QPoint global);
    // Follows to the release point, then ends.
    void end(QPoint global);
    void cancel() { active_ = false; }
    bool active() const { return active_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    Constraint constraint_;
    std::function<bool(QPoint)> grips_;
    bool active_ = false;
    QPoint startPosition_;
    QPoint startGlobal_;
};
