#include "widgets/CMyIpAddrEdit.h"

#include "widgets/CMyIpPartLineEdit.h"

#include <QLabel>
#include <QRegularExpression>

CMyIpAddrEdit::CMyIpAddrEdit(QWidget *parent)
    : QWidget(parent)
{
    for (int i = 0; i < 4; ++i)
        pIpPart[i] = new CMyIpPartLineEdit(this, i);
    for (QLabel *&dot : pDotLabel) {
        dot = new QLabel(QStringLiteral(" ."), this);
        dot->setAlignment(Qt::AlignCenter);
    }

    for (int i = 0; i < 3; ++i) {
        QWidget::setTabOrder(pIpPart[i], pIpPart[i + 1]);
        pIpPart[i]->setNextEdit(pIpPart[i + 1]);
    }

    for (CMyIpPartLineEdit *part : pIpPart) {
        connect(part, &QLineEdit::textChanged, this, &CMyIpAddrEdit::textchangedslot);
        connect(part, &QLineEdit::textEdited, this, &CMyIpAddrEdit::texteditedslot);
        connect(part, &CMyIpPartLineEdit::keyPressLeftOrRight, this,
                &CMyIpAddrEdit::onKeyPressLeftOrRight);
    }
}

void CMyIpAddrEdit::setText(const QString &address)
{
    static const QRegularExpression pattern(QStringLiteral(
        "\\A((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\z"));
    QStringList octets;
    if (pattern.match(address).hasMatch())
        octets = address.split(QLatin1Char('.'));
    else
        octets = QStringList(4, QString());
    for (int i = 0; i < 4; ++i)
        pIpPart[i]->setText(octets[i]);
}

QString CMyIpAddrEdit::text() const
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(pIpPart[0]->text(), pIpPart[1]->text(), pIpPart[2]->text(), pIpPart[3]->text());
}

void CMyIpAddrEdit::onKeyPressLeftOrRight(int key, int index)
{
    if (index < 0 || index > 3)
        return;
    CMyIpPartLineEdit *part = pIpPart[index];
    part->setFocus();
    part->setCursorPosition(key == Qt::Key_Left ? int(part->text().size()) : 0);
}

void CMyIpAddrEdit::textchangedslot(const QString &)
{
    emit textchanged(text());
}

void CMyIpAddrEdit::texteditedslot(const QString &)
{
    emit textedited(text());
}

void CMyIpAddrEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    const int q = w / 4;
    pIpPart[0]->setGeometry(0, 0, q, h);
    pIpPart[1]->setGeometry(q, 0, q, h);
    pIpPart[2]->setGeometry(2 * q, 0, q, h);
    pIpPart[3]->setGeometry(3 * q, 0, w - 3 * q, h);
    for (int i = 0; i < 3; ++i)
        pDotLabel[i]->setGeometry((i + 1) * q - 3, 1, 6, h - 2);
}
