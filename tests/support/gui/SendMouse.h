#pragma once
// For widget tests: a mouse event at a global screen position, as the window system sends it.
// (QTest's mouse functions take widget positions, which shift while a drag moves the window.)
#include <QApplication>
#include <QMouseEvent>

inline void sendMouse(QWidget *target, QEvent::Type type, const QPoint &global,
                      Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, target->mapFromGlobal(QPointF(global)), QPointF(global), button,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}
