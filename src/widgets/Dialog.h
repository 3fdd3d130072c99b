#pragma once
// Base of every dialog: frameless, a dark title bar with a close button over the dialog's
// own content, and a grey 1-pixel border. Each time it opens it is centred on the window it
// belongs to and kept on screen.
#include <QDialog>

class C_Title;
class QFrame;
class QVBoxLayout;

class Dialog : public QDialog {
    Q_OBJECT
public:
    Dialog(QWidget *parent, const QString &title);

    // Appends the dialog's content below the title bar; a derived dialog adds exactly one.
    void addContent(QFrame *content);

    C_Title *titleBar() const { return pTitle; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    C_Title *pTitle;
    QVBoxLayout *pLayout;
};
