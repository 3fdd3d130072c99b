#pragma once
// A modal message box: a rounded panel with an icon, a text and up to three buttons, centred on
// the window it belongs to (kept on screen) and above it, while a cover dims that window. The
// four static functions are what the rest of the program calls; they return the index of the
// pressed button (0, 1 or 2). Enter presses the first button. Escape or a close request gives the
// cautious answer: a question's last button (No, Cancel), a message's first (OK), never an action
// such as "Accept the new key". A long text wraps, so the box fits on the screen.
#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QPointer>

class QAbstractButton;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QPushButton;

class CMessageBox : public QDialog {
    Q_OBJECT
public:
    CMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                QWidget *parent);
    ~CMessageBox() override;

    // An empty first text means "OK"; an empty second or third text means no such button.
    static int information(QWidget *parent, const QString &title, const QString &text,
                           const QString &button0 = QString(), const QString &button1 = QString(),
                           const QString &button2 = QString());
    static int warning(QWidget *parent, const QString &title, const QString &text,
                       const QString &button0 = QString(), const QString &button1 = QString(),
                       const QString &button2 = QString());
    static int critical(QWidget *parent, const QString &title, const QString &text,
                        const QString &button0 = QString(), const QString &button1 = QString(),
                        const QString &button2 = QString());
    static int question(QWidget *parent, const QString &title, const QString &text,
                        const QString &button0 = QString(), const QString &button1 = QString(),
                        const QString &button2 = QString());

    QPushButton *addButton(const QString &text);
    QAbstractButton *clickedButton() const { return m_clickedButton; }
    // The panel: the box's whole content.
    QFrame *frame() const { return pFrame; }
    // The dimming cover over the owner's window (null for a box without an owner).
    QWidget *cover() const { return m_cover; }

private slots:
    void _q_buttonClicked(QAbstractButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static int run(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                   const QString &text, const QString &button0, const QString &button1,
                   const QString &button2);
    void reject() override;

    QPointer<QWidget> m_owner;   // the window the box belongs to
    QPointer<QWidget> m_cover;
    QFrame *pFrame;
    QLabel *m_label;
    QLabel *m_iconLabel;
    QDialogButtonBox *m_buttonBox;
    QList<QAbstractButton *> customButtonList;
    QAbstractButton *m_clickedButton = nullptr;
    int m_escapeIndex = 0;   // the button Escape presses
};
