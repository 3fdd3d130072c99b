/*
 * Builds the address editor from four octet fields and three dot labels laid side by side, chains
 * each field to the next for Tab and automatic jumps, and re-emits any field's change as the whole
 * dotted address.
 */
#include "widgets/CMyIpAddrEdit.h"

#include "widgets/CMyIpPartLineEdit.h"

#include <QLabel>
#include <QRegularExpression>

CMyIpAddrEdit::CMyIpAddrEdit(QWidget *parent)
    : QWidget(parent)
{
    for (int i = 0; i < 4; ++i)
        m_parts[i] = new CMyIpPartLineEdit(this, i);
    for (QLabel *&dot : m_dots) {
        dot = new QLabel(QStringLiteral(" ."), this);
        dot->setAlignment(Qt::AlignCenter);
    }

    for (int i = 0; i < 3; ++i) {
        QWidget::setTabOrder(m_parts[i], m_parts[i + 1]);
        m_parts[i]->setNextEdit(m_parts[i + 1]);
    }

    for (CMyIpPartLineEdit *part : m_parts) {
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
        m_parts[i]->setText(octets[i]);
}

QString CMyIpAddrEdit::text() const
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(m_parts[0]->text(), m_parts[1]->text(), m_parts[2]->text(), m_parts[3]->text());
}

void CMyIpAddrEdit::onKeyPressLeftOrRight(int key, int index)
{
    if (index < 0 || index > 3)
        return;
    CMyIpPartLineEdit *part = m_parts[index];
    part->setFocus();
    // Coming from the right puts the cursor at the end of the field to the left; coming from the
    // left puts it at the start.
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
    // A quarter of the width per field, the rest to the last: at 203 px the fields start at 0, 50,
    // 100 and 150, the last 53 wide, and the 6 px dots lie across the joins at 47, 97 and 147,
    // above the fields, which were created first.
    const int q = w / 4;
    m_parts[0]->setGeometry(0, 0, q, h);
    m_parts[1]->setGeometry(q, 0, q, h);
    m_parts[2]->setGeometry(2 * q, 0, q, h);
    m_parts[3]->setGeometry(3 * q, 0, w - 3 * q, h);
    for (int i = 0; i < 3; ++i)
        m_dots[i]->setGeometry((i + 1) * q - 3, 1, 6, h - 2);
}
