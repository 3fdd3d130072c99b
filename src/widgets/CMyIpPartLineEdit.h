#pragma once
// One octet field of CMyIpAddrEdit.
#include <QLineEdit>

class CMyIpPartLineEdit : public QLineEdit {
    Q_OBJECT
public:
    CMyIpPartLineEdit(QWidget *parent, int partIndex);

    void setNextEdit(CMyIpPartLineEdit *next) { pNextEdit = next; }
    int partIndex() const { return nPartIndex; }

signals:
    // key: Qt::Key_Left or Qt::Key_Right; index: the field to go to.
    void keyPressLeftOrRight(int key, int index);

private slots:
    void text_edited(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void focusNext();

    CMyIpPartLineEdit *pNextEdit = nullptr;
    // Set when a full field moved the focus here by itself: the "." the user types next closes
    // the field just finished, not this one.
    bool m_arrivedByJump = false;
    int nPartIndex;
};
