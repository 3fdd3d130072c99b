#pragma once
// The dark title bar of the frameless dialogs: a title and a close button.
#include <QFrame>

class QLabel;
class QToolButton;

class Titlebar : public QFrame {
    Q_OBJECT
public:
    explicit Titlebar(QWidget *parent = nullptr);

    QLabel *iconLabel() const { return pIconLabel; }
    QLabel *titleLabel() const { return pTitleLabel; }
    QToolButton *closeButton() const { return pCloseButton; }

private slots:
    void onClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Where the window was grabbed, when the window system offers no interactive move.
    bool bManualMove = false;
    QPoint ptGrab;
    QLabel *pIconLabel;
    QLabel *pTitleLabel;
    QToolButton *pCloseButton;
};

// The title bar that Dialog uses.
class C_Title : public Titlebar {
    Q_OBJECT
public:
    using Titlebar::Titlebar;
};
