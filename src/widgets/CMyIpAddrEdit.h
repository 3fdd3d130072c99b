#pragma once
// An editor for one IPv4 address: four octet fields separated by dots that look like one line
// edit. Typing moves from octet to octet; "." and the arrow keys move between octets.
#include <QWidget>

class CMyIpPartLineEdit;
class QLabel;

class CMyIpAddrEdit : public QWidget {
    Q_OBJECT
public:
    explicit CMyIpAddrEdit(QWidget *parent = nullptr);

    // Shows a dotted address; anything that is not a complete address empties all four fields.
    void setText(const QString &address);
    // The four octet texts joined by "." (empty octets give, for example, "...").
    QString text() const;

    CMyIpPartLineEdit *part(int index) const { return m_parts[index]; }

signals:
    void textchanged(QString text);
    void textedited(QString text);

public slots:
    void onKeyPressLeftOrRight(int key, int index);

private slots:
    void textchangedslot(const QString &text);
    void texteditedslot(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CMyIpPartLineEdit *m_parts[4];
    QLabel *m_dots[3];
};
