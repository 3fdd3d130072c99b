/*
 * Builds a frameless dialog whose vertical layout has no margins or spacing: a C_Title bar with
 * the title, then each frame passed to addContent in call order, all inside a one-pixel grey
 * border.
 */
#include "widgets/Dialog.h"

#include "widgets/OwnerPlacement.h"
#include "widgets/Titlebar.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

Dialog::Dialog(QWidget *parent, const QString &title)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);

    pTitle = new C_Title(this);
    pTitle->titleLabel()->setText(title);
    pLayout->addWidget(pTitle);
}

void Dialog::addContent(QFrame *content)
{
    pLayout->addWidget(content);
}

void Dialog::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setBrush(Qt::transparent);
    painter.setPen(QColor(105, 105, 105));
    // Shrunk by one pixel so the right and bottom edges of the outline fall inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    QWidget::paintEvent(event);
}

void Dialog::showEvent(QShowEvent *event)
{
    // Before the window is mapped: a window manager keeps the position, and Qt knows it.
    placeOnOwner(this, parentWidget());
    QDialog::showEvent(event);
}
