#pragma once
// A modal message box that dims the window it belongs to and shows a rounded panel with an
// icon, a text and up to three buttons. The four static functions are what the rest of the
// program calls; they return the index of the pressed button (0, 1 or 2).
#include <QDialog>
#include <QList>
#include <QMessageBox>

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
    QFrame *frame() const { return pFrame; }

private slots:
    void _q_buttonClicked(QAbstractButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static int run(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                    const QString &text, const QString &button0, const QString &button1,
                    const QString &button2);
    void centreFrame();
    void reject() override;

    QFrame *pFrame;
    QLabel *m_label;
    QLabel *m_iconLabel;
    QDialogButtonBox *m_buttonBox;
    QList<QAbstractButton *> customButtonList;
    QAbstractButton *m_clickedButton = nullptr;
};
