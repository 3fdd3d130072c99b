#pragma once
// The dark title bar of the frameless dialogs: a title and a close button.
#include <QFrame>

class QLabel;
class QToolButton;

class Titlebar : public QFrame {
    Q_OBJECT
public:
    explicit Titlebar(QWidget *parent = nullptr);

    QLabel *iconLabel() const { return m_iconLabel; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QToolButton *closeButton() const { return m_closeButton; }

private slots:
    void onClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Where the window was grabbed, when the window system offers no interactive move.
    bool m_manualMove = false;
    QPoint m_grabOffset;
    QLabel *m_iconLabel;
    QLabel *m_titleLabel;
    QToolButton *m_closeButton;
};

// The title bar that Dialog uses.
class C_Title : public Titlebar {
    Q_OBJECT
public:
    using Titlebar::Titlebar;
};
