#pragma once
// A frame that reports left-button drags on it as window moves: toMove carries the movement
// since the previous report, so the reports of one drag sum to the whole mouse movement.
#include <QFrame>
#include <QPoint>

class CMoveWndHander : public QFrame {
    Q_OBJECT
public:
    explicit CMoveWndHander(QWidget *parent = nullptr);

signals:
    void toMove(int ndx, int ndy);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

    void beginDrag(const QPoint &globalPos);
    void dragTo(const QPoint &globalPos);

    bool bPressed = false;
    QPoint ptPress;
    QPoint ptLastOffset;
};
