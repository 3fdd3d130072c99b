/*
 * Turns left-button drags on the frame into step-by-step moves. A press records the start point,
 * each move while pressed emits the step since the last report, and a release ends the drag.
 */
#include "ui/CMoveWndHander.h"

#include <QMouseEvent>

CMoveWndHander::CMoveWndHander(QWidget *parent)
    : QFrame(parent)
{
}

void CMoveWndHander::beginDrag(const QPoint &globalPos)
{
    bPressed = true;
    ptLastOffset = QPoint(0, 0);
    ptPress = globalPos;
}

void CMoveWndHander::dragTo(const QPoint &globalPos)
{
    const QPoint offset = globalPos - ptPress;
    // Pressing at (100,100), then moving to (105,102) and (110,101), emits (5,2) and then (5,-1).
    const QPoint step = offset - ptLastOffset;
    ptLastOffset = offset;
    emit toMove(step.x(), step.y());
}

void CMoveWndHander::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        beginDrag(event->globalPosition().toPoint());
}

void CMoveWndHander::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        bPressed = false;
}

void CMoveWndHander::mouseMoveEvent(QMouseEvent *event)
{
    if (bPressed)
        dragTo(event->globalPosition().toPoint());
}
