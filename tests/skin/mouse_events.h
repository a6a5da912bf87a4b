/*
 * Each helper builds one QMouseEvent and sends it synchronously, so the widget handles it before
 * the call returns and the real cursor plays no part. Press, release and hover take widget-local
 * points; dragTo takes a screen point, with the left button still reported held.
 */
#pragma once
// Mouse events with explicit screen positions, delivered straight to a widget.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

inline void sendMouseAt(QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPointF local = w->mapFromGlobal(QPointF(global));
    QMouseEvent e(type, local, local, QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void pressAt(QWidget* w, QPoint local)
{
    sendMouseAt(w, QEvent::MouseButtonPress, w->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton);
}

inline void releaseAt(QWidget* w, QPoint local)
{
    sendMouseAt(w, QEvent::MouseButtonRelease, w->mapToGlobal(local), Qt::LeftButton, Qt::NoButton);
}

inline void dragTo(QWidget* w, QPoint global)
{
    sendMouseAt(w, QEvent::MouseMove, global, Qt::NoButton, Qt::LeftButton);
}

inline void hoverAt(QWidget* w, QPoint local)
{
    sendMouseAt(w, QEvent::MouseMove, w->mapToGlobal(local), Qt::NoButton, Qt::NoButton);
}
