#include "ui/Tolvane.h"

#include "devices/LeftWidget.h"
#include "ui/CMyMainTop.h"

#include <QHBoxLayout>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

Tolvane::Tolvane(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint);
    menuBar()->hide();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    setCentralWidget(central);

    pMainTop = new CMyMainTop(this);
    pMainTop->setFixedHeight(45);
    layout->addWidget(pMainTop);
    pMainTop->loadPage();
    connect(pMainTop, &CMoveWndHander::toMove, this, &Tolvane::onHanderMove, Qt::DirectConnection);

    auto *panelFrame = new QFrame(central);
    panelFrame->setObjectName(QStringLiteral("panelFrame"));
    auto *panelLayout = new QHBoxLayout(panelFrame);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    layout->addWidget(panelFrame);
    createPanels(panelLayout);

    resize(800, 500);
}

// The device panel, then the network panel, both children of the main window, left to right.
// Until the network panel exists, an empty placeholder of its size holds its place.
void Tolvane::createPanels(QHBoxLayout *panelLayout)
{
    pLeftWidget = new LeftWidget(this);
    panelLayout->addWidget(pLeftWidget);

    pNetParamWidget = new QWidget(this);
    pNetParamWidget->setObjectName(QStringLiteral("netParamWidget"));
    pNetParamWidget->setFixedWidth(300);
    pNetParamWidget->setAutoFillBackground(true);
    QPalette palette = pNetParamWidget->palette();
    palette.setColor(QPalette::Window, QColor(220, 220, 220));
    pNetParamWidget->setPalette(palette);
    panelLayout->addWidget(pNetParamWidget);

    // Wiring of the two panels goes here once they exist (selection, log-in, update, password).
}

void Tolvane::onHanderMove(int ndx, int ndy)
{
    if (windowState() & Qt::WindowMaximized)
        return;
    move(pos() + QPoint(ndx, ndy));
}

void Tolvane::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setBrush(Qt::transparent);
    painter.setPen(QColor(105, 105, 105));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    QMainWindow::paintEvent(event);
}
